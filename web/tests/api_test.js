// The page's JavaScript: the interface over the WebAssembly module against clearsky-batch on
// the same records, and the page's own arithmetic (numbers read and written, totals, sunrise
// and sunset) against values worked out by hand.
//
//   SITE_DIR=build-web/site CLEARSKY_BATCH=build/clearsky-batch CLEARSKY_BIN=build/clearsky \
//     node --test api_test.js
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

// Every result of `out` written as the table program writes it, against its table.
function assertSameAsBatch(calc, out, rows, zGiven) {
  assert.equal(out.count, rows.length);
  for (let i = 0; i < rows.length; i++) {
    const ok = out.status[i] === Clearsky.OK;
    for (const name of calc.resultFields) {
      if (!(name in rows[i]) || (name === "z" && zGiven)) continue;
      assert.equal(ok ? Day.formatFixed(out[name][i], 6) : "", rows[i][name], `row ${i} ${name}`);
    }
    assert.equal(out.statusText(i), rows[i].status, `row ${i} status`);
  }
}

test("the interface gives the table program's values", async (t) => {
  const calc = await Clearsky.load();

  await t.test("zenith angles given, every status", () => {
    const z = ["0", "30", "60", "89.9", "90.5", "-1", "nan", "45", "45"];
    const beta = ["0.1", "0.1", "0.2", "0.05", "0.1", "0.1", "0.1", "-0.1", "1.5"];
    const out = calc.evaluate({ latitude: 10, elevation: 0.5 },
      { z: z.map((v) => (v === "nan" ? NaN : Day.parseFloat32(v))), beta: beta.map(Day.parseFloat32), w: 1.5, uo: 0.32 });
    const csv = "z,beta\n" + z.map((v, i) => v + "," + beta[i]).join("\n") + "\n";
    const rows = batch(["--latitude", "10", "--elevation", "0.5", "--set", "w=1.5", "--set", "uo=0.32"], csv);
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
    const out = calc.evaluate({ latitude: -23.5, longitude: 46.6, elevation: 0.76, zone: -3, sun: "date",
      water: "temperature_humidity", turbidity: "aod500" },
    { year: col(0), month: col(1), day: col(2), hour: col(3), offset: col(4).map((o) => (o === null ? NaN : o)),
      aod: aod.map(Day.parseFloat32), t: temp.map(Day.parseFloat32), rh: 60 });
    const csv = "time,aod500,t\n" + times.map((r, i) => `${r[5]},${aod[i]},${temp[i]}`).join("\n") + "\n";
    const rows = batch(["--latitude", "-23.5", "--longitude", "46.6", "--elevation", "0.76", "--zone", "-3",
      "--set", "rh=60"], csv);
    assertSameAsBatch(calc, out, rows);
    assert.deepEqual([...out.status], [0, 1, 1, 0]);
  });

  await t.test("a day at 15-minute steps in universal time", () => {
    const out = calc.day({ latitude: 52.2, longitude: 0.12, utc: true, turbidity: "aod550" },
      { year: 2026, month: 9, day: 1, stepMinutes: 15, aod: f(0.12), w: f(2.1), p: 0 });
    const csv = Day.csv(out, { year: 2026, month: 9, day: 1 }, 0, calc.resultFields);
    const input = "time\n" + csv.trimEnd().split("\n").slice(1).map((l) => l.split(",")[0]).join("\n") + "\n";
    const expected = execFileSync(process.env.CLEARSKY_BATCH, ["--latitude", "52.2", "--longitude", "0.12",
      "--set", "aod550=0.12", "--set", "w=2.1"], { input }).toString();
    assert.equal(csv, expected);
    assert.equal(out.count, 96);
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
    records.forEach((_, i) => {
      calc.resultFields.forEach((name, k) => {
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
