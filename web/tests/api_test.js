// The page's JavaScript: the interface over the WebAssembly module against clearsky-batch on
// the same records, the sun's times against the native library's, and the page's own
// arithmetic (numbers read and written, totals, sunrise and sunset) against values worked out
// by hand.
//
//   SITE_DIR=build-web/site CLEARSKY_BATCH=build/clearsky-batch CLEARSKY_BIN=build/clearsky \
//     CLEARSKY_STUDY=build/web/equality_study node --test api_test.js
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");

const site = path.resolve(process.env.SITE_DIR || "build-web/site");
if (!fs.existsSync(path.join(site, "clearsky-wasm.js"))) {
  throw new Error(`${site}/clearsky-wasm.js: not built; make web builds it`);
}
const Clearsky = require(path.join(site, "clearsky-api.js"));
const Day = require(path.join(site, "day.js"));
const f = Math.fround;

// clearsky-batch's table for the CSV `text`, as rows of cells by column name.
function batch(options, text) {
  const out = execFileSync(process.env.CLEARSKY_BATCH, options, { input: text }).toString();
  const [header, ...rows] = out.trimEnd().split("\n");
  const names = header.split(",");
  return rows.map((r) => Object.fromEntries(r.split(",").map((c, k) => [names[k], c])));
}

// Every result of `out` written as the table program writes it, against its table. Without
// the geometry's or the plane's columns the table writes no zenith angle for a record that is
// not modelled; with them, every value that is known.
function assertSameAsBatch(calc, out, rows, zGiven) {
  assert.equal(out.count, rows.length);
  const geometry = rows.length > 0 && ("azimuth" in rows[0] || "aoi" in rows[0]);
  for (let i = 0; i < rows.length; i++) {
    const written = geometry || out.status[i] === Clearsky.OK;
    for (const name of calc.resultFields) {
      if (!(name in rows[i]) || (name === "z" && zGiven)) continue;
      assert.equal(written ? Day.formatFixed(out[name][i], 6) : "", rows[i][name], `row ${i} ${name}`);
    }
    assert.equal(out.statusText(i), rows[i].status, `row ${i} status`);
  }
}

test("the interface gives the table program's values", async (t) => {
  const calc = await Clearsky.load();

  await t.test("zenith angles given, every status", () => {
    const z = ["0", "30", "60", "89.9", "90.5", "-1", "nan", "45", "45"];
    const beta = ["0.1", "0.1", "0.2", "0.05", "0.1", "0.1", "0.1", "-0.1", "1.5"];
    const out = calc.evaluate({ latitude: 10, altitude: 500 },
      { z: z.map((v) => (v === "nan" ? NaN : Day.parseFloat32(v))), beta: beta.map(Day.parseFloat32), w: 1.5, uo: 0.32 });
    const csv = "z,beta\n" + z.map((v, i) => v + "," + beta[i]).join("\n") + "\n";
    const rows = batch(["--latitude", "10", "--altitude", "500", "--set", "w=1.5", "--set", "uo=0.32"], csv);
    assertSameAsBatch(calc, out, rows, true);
    assert.deepEqual([...out.status], [0, 0, 0, 0, 2, 3, 3, 1, 0]);
    assert.equal(out.reasons[7], "beta -0.100000 below 0");
  });

  await t.test("dates with a clock offset per record, water from humidity, AOD at 500 nm", () => {
    const times = [[2026, 1, 15, 10.5, 5.5, "2026-01-15T10:30+05:30"],
      [2026, 7, 2, 13, -3, "2026-07-02T13:00-03:00"], [2025, 12, 31, 23.75, 0, "2025-12-31T23:45Z"],
      [2026, 3, 20, 12, null, "2026-03-20T12:00"]];
    const aod = ["0.2", "-0.1", "0.05", "0.3"], temp = ["25", "10", "80", "-5"];
    const col = (k) => times.map((r) => r[k]);
    const out = calc.evaluate({ latitude: -23.5, longitude: 46.6, altitude: 760, zone: -3, sun: "date",
      water: "temperature_humidity", turbidity: "aod500" },
    { year: col(0), month: col(1), day: col(2), hour: col(3), offset: col(4).map((o) => (o === null ? NaN : o)),
      aod: aod.map(Day.parseFloat32), t: temp.map(Day.parseFloat32), rh: 60 });
    const csv = "time,aod500,t\n" + times.map((r, i) => `${r[5]},${aod[i]},${temp[i]}`).join("\n") + "\n";
    const rows = batch(["--latitude", "-23.5", "--longitude", "46.6", "--altitude", "760", "--zone", "-3",
      "--set", "rh=60"], csv);
    assertSameAsBatch(calc, out, rows);
    assert.deepEqual([...out.status], [0, 1, 1, 0]);
  });

  await t.test("a day at 15-minute steps in universal time, horizontal and on a plane", () => {
    const cases = [ // the run's plane, and the table program's options for it
      [{}, []],
      [{ plane: { tilt: 35, azimuth: 160 }, transposition: "perez" },
        ["--tilt", "35", "--surface-azimuth", "160", "--transposition", "perez"]],
    ];
    for (const [plane, options] of cases) {
      const run = Object.assign({ latitude: 52.2, longitude: 0.12, utc: true, turbidity: "aod550" }, plane);
      const out = calc.day(run, { year: 2026, month: 9, day: 1, stepMinutes: 15, aod: f(0.12), w: f(2.1), p: 0 });
      const fields = calc.resultFields.filter((_, k) => calc.resultGroups[k] !== "plane" || run.plane);
      const csv = Day.csv(out, { year: 2026, month: 9, day: 1 }, 0, fields);
      const input = "time\n" + csv.trimEnd().split("\n").slice(1).map((l) => l.split(",")[0]).join("\n") + "\n";
      const expected = execFileSync(process.env.CLEARSKY_BATCH, ["--latitude", "52.2", "--longitude", "0.12",
        "--set", "aod550=0.12", "--set", "w=2.1", "--geometry", ...options], { input }).toString();
      assert.equal(csv, expected, options.join(" "));
      assert.equal(out.count, 96);
    }
  });

  await t.test("a tilted plane by each sky model, with the sun's geometry", () => {
    // Morning, noon, a sun behind the plane, night, and a rejected record.
    const hours = ["07:10", "12:00", "18:40", "23:00", "12:00"], beta = ["0.1", "0.05", "0.2", "0.1", "-0.1"];
    const hour = hours.map((h) => Number(h.slice(0, 2)) + Number(h.slice(3)) / 60);
    for (const sky of ["isotropic", "haydavies", "perez"]) {
      const run = { latitude: 36.84, longitude: -2.46, altitude: 20, zone: 2, sun: "date",
        plane: { tilt: f(40.5), azimuth: 120 }, transposition: sky };
      const out = calc.evaluate(run, { year: 2026, month: 6, day: 21, hour: Float32Array.from(hour),
        beta: beta.map(Day.parseFloat32), w: 1.5, rog: 0.3 });
      const csv = "time,beta\n" + hours.map((h, i) => `2026-06-21T${h},${beta[i]}`).join("\n") + "\n";
      const rows = batch(["--latitude", "36.84", "--longitude", "-2.46", "--altitude", "20", "--zone", "2",
        "--set", "w=1.5", "--set", "rog=0.3", "--tilt", "40.5", "--surface-azimuth", "120",
        "--transposition", sky, "--geometry"], csv);
      assertSameAsBatch(calc, out, rows);
      assert.deepEqual([...out.status], [0, 0, 0, 2, 1], sky);
      assert.ok(out.aoi[2] > 90 && out.poa_direct[2] === 0 && out.poa_sky_diffuse[2] > 0, "the sun behind the plane");
      assert.ok(out.poa_global[1] > 0 && Number.isNaN(out.poa_global[3]) && out.aoi[3] > 90, sky);
    }
  });

  await t.test("an invalid plane gives the table program's status", () => {
    const cases = [[200, 180, "200", "180"], [30, NaN, "30", "nan"], [-1, 400, "-1", "400"]];
    for (const [tilt, azimuth, tiltText, azimuthText] of cases) {
      const out = calc.evaluate({ sun: "date", plane: { tilt, azimuth } }, { hour: 12, beta: 0.1, w: 1 });
      const rows = batch(["--set", "w=1", "--geometry"],
        `time,beta,tilt,surface_azimuth\n2008-01-01T12:00,0.1,${tiltText},${azimuthText}\n`);
      assertSameAsBatch(calc, out, rows);
      assert.equal(out.status[0], Clearsky.INVALID_PLANE);
      assert.match(out.statusText(0), /^invalid plane: surface (tilt|azimuth) /);
    }
  });

  await t.test("the console's report of the same records", () => {
    // Each record as the console asks for it with every value typed: z, uo, beta, alfa1,
    // alfa2, pi01, pi02, w, p, rog.
    const records = [["30", "0.3", "0.1", "1.3", "1.3", "0.95", "0.9", "1.5", "1013.25", "0.2"],
      ["75.5", "0.45", "0.35", "0.8", "1.6", "0.88", "0.8", "3.2", "870", "0.45"]];
    const fields = ["z", "uo", "beta", "alfa1", "alfa2", "pi01", "pi02", "w", "p", "rog"];
    const columns = Object.fromEntries(fields.map((f, k) => [f, records.map((r) => Day.parseFloat32(r[k]))]));
    const out = calc.evaluate({}, columns);
    const answers = "0\n0\n0\n0\n0\n0.0002\ny\n" + records.map((r) => r.join(" ")).join("\ny\n") + "\nn\n";
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "clearsky-console-"));
    let report;
    try {
      report = execFileSync(path.resolve(process.env.CLEARSKY_BIN), [], { input: answers, cwd: dir }).toString("latin1");
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
    // The report's value lines, in the order of the results: z, then the ten quantities.
    const values = [...report.matchAll(/^[A-Za-z0-9 ]+: +(-?[0-9.]+)/gm)].map((m) => m[1]);
    assert.equal(values.length, 11 * records.length);
    const reported = calc.resultFields.filter((_, k) => calc.resultGroups[k] === "result");
    assert.equal(reported.length, 11);
    records.forEach((_, i) => {
      reported.forEach((name, k) => {
        assert.equal(Day.formatFixed(out[name][i], 6), values[11 * i + k], `record ${i} ${name}`);
      });
    });
  });

  await t.test("bad calls", () => {
    assert.throws(() => calc.evaluate({}, { zenith: [1] }), /"zenith" is not a record field/);
    assert.throws(() => calc.evaluate({ sun: "noon" }, { z: [1] }), /run.sun/);
    assert.throws(() => calc.evaluate({}, { z: [1, 2], beta: [0.1] }), /beta: 1 values for 2 records/);
    assert.throws(() => calc.day({}, { stepMinutes: 7 }), /divide a day/);
    assert.equal(calc.evaluate({}, { z: [] }).count, 0);
  });
});

test("sunrise, solar noon and sunset are the native library's", async () => {
  const calc = await Clearsky.load();
  const cases = [ // latitude, longitude, altitude [m], zone, date, the sun's state
    [36.84, -2.46, 20, 2, [2026, 6, 21], "rises and sets"],
    [-33.87, 151.21, 40, 11, [2026, 1, 5], "rises and sets"],
    [69.65, 18.96, 10, 2, [2026, 6, 21], "up all day"],
    [69.65, 18.96, 10, 1, [2026, 12, 21], "down all day"],
    [69.65, 18.96, 10, 2, [2026, 5, 18], "rises and sets"], // the polar day begins: no sunset
    [69.65, 18.96, 10, 2, [2026, 7, 25], "rises and sets"], // it ends: no sunrise, a sunset after 24 h
    [69.65, 18.96, 10, -10, [2026, 5, 16], "rises and sets"], // a sunrise before 0 h
  ];
  for (const [latitude, longitude, altitude, zone, [year, month, day], state] of cases) {
    const label = `${latitude} ${longitude} ${year}-${month}-${day}`;
    const native = execFileSync(process.env.CLEARSKY_STUDY, ["sun", latitude, longitude, altitude, zone,
      year, month, day].map(String)).toString().trim().split(" ");
    const times = calc.sunTimes({ latitude: f(latitude), longitude: f(longitude), altitude, zone },
      { year, month, day });
    assert.equal(times.state, state, label);
    assert.equal(times.state, ["rises and sets", "up all day", "down all day"][Number(native[0])], label);
    ["noon", "sunrise", "sunset"].forEach((name, k) => {
      const hours = Number(native[k + 1]); // "nan" reads as NaN
      assert.ok(Object.is(times.hours[name], hours), `${label} ${name}: ${times.hours[name]} against ${hours}`);
      assert.equal(times[name], Number.isNaN(hours) ? null : Math.round(hours * 60), `${label} ${name}`);
    });
  }
});

test("decimal text rounds once to a float, as strtof rounds it", () => {
  // 1 + 2^-24 lies halfway between the floats 1 and 1 + 2^-23; text a hair beyond it rounds
  // to a double exactly there, where rounding the double again would go to the even 1.
  const up = 1 + 2 ** -23;
  const cases = [
    ["1.00000005960464477539062501", up], ["1.00000005960464477539062499", 1],
    ["1.000000059604644775390625", 1], ["-1.00000005960464477539062501", -up],
    ["0.1", f(0.1)], [" 36.84 ", f(36.84)], ["2e-3", f(0.002)], ["1e39", Infinity],
    ["", null], ["abc", null], ["1e", null], ["0x10", null], ["1,5", null], ["nan", null],
  ];
  for (const [text, value] of cases) assert.equal(Day.parseFloat32(text), value, JSON.stringify(text));
});

test("numbers are written as C's %f writes them", () => {
  const cases = [ // exact ties go to the even digit; others to the nearest
    [0.0078125, 6, "0.007812"], [0.0234375, 6, "0.023438"], [-0.0078125, 6, "-0.007812"],
    [643.2578125, 6, "643.257812"], [f(0.1), 6, "0.100000"], [2.5, 0, "2"], [3.5, 0, "4"],
    [0.25, 1, "0.2"], [0.35, 1, "0.3"], [f(901.824707), 6, "901.824707"], [NaN, 6, ""],
  ];
  for (const [x, digits, text] of cases) assert.equal(Day.formatFixed(x, digits), text, String(x));
});

// A day of `up` (a list of booleans) at `step` minutes as the interface returns it.
function fixture(up, step, values) {
  const n = up.length;
  return {
    count: n, stepMinutes: step, minute: Int32Array.from(up, (_, i) => i * step),
    z: Float32Array.from(up, (u) => (u === null ? NaN : u ? 60 : 100)),
    status: Int32Array.from(up, (u) => (u === null ? 1 : u ? 0 : 2)),
    Glo: Float32Array.from(up, (u, i) => (u ? values[i] : NaN)),
  };
}

test("sunrise and sunset from the records", () => {
  const o = false, X = true;
  const cases = [
    [[o, o, X, X, X, o], { state: "rises and sets", sunrise: 20, sunset: 40 }],
    [[X, X, o, o, X, X], { state: "rises and sets", sunrise: 40, sunset: 10 }], // sets, then rises
    [[X, X, X], { state: "up all day", sunrise: null, sunset: null }],
    [[o, o, o], { state: "down all day", sunrise: null, sunset: null }],
    [[o, X, X], { state: "rises and sets", sunrise: 10, sunset: null }],
    [[o, null, X], { state: "unknown", sunrise: null, sunset: null }],
  ];
  for (const [up, expected] of cases) {
    assert.deepEqual(Day.sunTimesFromRecords(fixture(up, 10, up.map(() => 1))), expected, JSON.stringify(up));
  }
});

test("daily totals count each modelled record for its step", () => {
  // 500 W/m2 for two 15-minute steps and 1000 W/m2 for one: 0.5 kWh/m2.
  const day = fixture([false, true, true, true, false], 15, [0, 500, 1000, 500, 0]);
  assert.deepEqual(Day.totals(day, ["Glo"]), { Glo: 0.5 });
});

test("the replaced-input and negative flags are the table program's", async () => {
  const calc = await Clearsky.load();
  const z = [30, 30, 88], uo = ["0.9", "0.3", "0.3"], p = ["50", "0", "0"], beta = ["0.1", "0.1", "1.5"];
  const out = calc.evaluate({}, { z, uo: uo.map(Day.parseFloat32), p: p.map(Day.parseFloat32),
    beta: beta.map(Day.parseFloat32), w: 1 });
  const csv = "z,uo,p,beta\n" + z.map((v, i) => [v, uo[i], p[i], beta[i]].join(",")).join("\n") + "\n";
  const rows = batch(["--replaced", "--set", "w=1"], csv);
  rows.forEach((row, i) => assert.equal(out.replaced[i].join(" "), row.replaced, `row ${i}`));
  // A low sun in turbid air: the model's diffuse below 0.
  assert.deepEqual([...out.negative], [0, 0, 1]);
  assert.ok(out.Dif[2] < 0);
});

test("a clock more than 12 h east is evaluated on universal time", async () => {
  const calc = await Clearsky.load();
  // Auckland in December, New Zealand summer time (+13).
  const run = { latitude: -36.85, longitude: 174.76, altitude: 20, zone: 13, turbidity: "aod550" };
  const out = calc.day(run, { year: 2026, month: 12, day: 21, stepMinutes: 30, aod: f(0.08), w: f(1.5) });
  // The same instants in universal time: the day begins at 11:00 UT the day before.
  const times = Array.from(out.minute, (m) => {
    const t = new Date(Date.UTC(2026, 11, 21) + (m - 780) * 60000);
    return t.toISOString().slice(0, 16) + "Z";
  });
  assert.equal(times[0], "2026-12-20T11:00Z");
  const rows = batch(["--latitude", "-36.85", "--longitude", "174.76", "--elevation", "20e-3", "--set",
    "aod550=0.08", "--set", "w=1.5"], "time\n" + times.join("\n") + "\n");
  assertSameAsBatch(calc, out, rows);
  // Sunrise near 06:00 and sunset near 20:40 of the local clock, as the almanacs give them.
  const sun = calc.sunTimes(run, { year: 2026, month: 12, day: 21 });
  assert.ok(sun.sunrise > 5 * 60 + 45 && sun.sunrise < 6 * 60 + 10, `sunrise ${sun.sunrise}`);
  assert.ok(sun.sunset > 20 * 60 + 30 && sun.sunset < 20 * 60 + 50, `sunset ${sun.sunset}`);
  // Kiritimati (+14, 157.4 deg W): the sun's times of the local day, near 06:25, 12:32 and 18:38.
  const k = calc.sunTimes({ latitude: 1.87, longitude: -157.4, zone: 14 }, { year: 2026, month: 6, day: 21 });
  assert.ok(k.sunrise > 6 * 60 + 10 && k.sunrise < 6 * 60 + 40, `Kiritimati sunrise ${k.sunrise}`);
  assert.ok(k.noon > 12 * 60 + 20 && k.noon < 12 * 60 + 45, `Kiritimati noon ${k.noon}`);
  assert.ok(k.sunset > 18 * 60 + 25 && k.sunset < 18 * 60 + 55, `Kiritimati sunset ${k.sunset}`);
  // Daylight in the records matches those times.
  const first = out.minute[out.status.findIndex((s) => s === Clearsky.OK)];
  assert.ok(first >= sun.sunrise && first - sun.sunrise < 30, `first modelled minute ${first}`);
});

test("the typical atmosphere fills the run's typical fields, by the altitude in metres", async () => {
  const calc = await Clearsky.load();
  const site = { latitude: 40.015, longitude: -105.27, altitude: 1655 };
  const date = { year: 2026, month: 7, day: 1 };
  const a = calc.typicalAtmosphere(site, date);
  const sea = calc.typicalAtmosphere(Object.assign({}, site, { altitude: 0 }), date);
  // The standard atmosphere's pressure: 1013.25 hPa at sea level, about 830 hPa at 1,655 m.
  assert.ok(Math.abs(sea.p - 1013.25) < 0.01 && a.p > 800 && a.p < 860, `p ${sea.p} ${a.p}`);
  const run = Object.assign({ zone: -6, sun: "date" }, site);
  const records = { year: 2026, month: 7, day: 1, hour: [6, 9, 12, 15, 18] };
  const typical = calc.evaluate(Object.assign({ typical: ["uo", "w", "aod", "alfa", "p", "rog"] }, run), records);
  const given = calc.evaluate(Object.assign({ turbidity: "aod550" }, run), Object.assign({ uo: a.uo, w: a.w,
    aod: a.aod550, alfa1: a.alpha, alfa2: a.alpha, p: a.p, rog: a.rog }, records));
  for (const name of ["DNI", "Dif", "Glo"]) assert.deepEqual([...typical[name]], [...given[name]], name);
  assert.equal(typical.status[2], Clearsky.OK);
  assert.throws(() => calc.evaluate({ elevation: 1.6 }, { z: 30 }), /altitude, in metres/);
});
