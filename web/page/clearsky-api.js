// The calculator's JavaScript interface over its WebAssembly module (clearsky-wasm.js).
//
//   const calc = await Clearsky.load();
//   const out = calc.evaluate(run, records);   // records: {field: number | array}, count
//   out.Glo        // Float32Array [W/m2], NaN where the record is not modelled
//   out.status     // Int32Array: Clearsky.OK, REJECTED, SUN_BELOW_HORIZON, ZENITH_OUT_OF_RANGE,
//                  // INVALID_PLANE
//   out.statusText(i)  // the status in words, as clearsky-batch writes it
//   calc.day(run, {year, month, day, stepMinutes, uo, aod, w, ...})  // a day of records
//
// A run is {latitude [deg], longitude [deg], altitude [m], zone [h east], utc, no2
// [atm-cm], sun: "date" | "zenith", water: "given" | "temperature_humidity",
// turbidity: "beta" | "aod500" | "aod550", plane: {tilt, azimuth} [deg] (absent: no plane) and
// transposition: "isotropic" | "haydavies" | "perez", typical: the record fields that take the
// site's typical atmosphere on each record's date, a list of "uo", "w", "aod", "alfa", "p",
// "rog" (with "aod" the turbidity is the AOD at 550 nm)}; missing members take the library's
// defaults. Zones run from -12 to 14 h: beyond 12 h east the records are evaluated on
// universal time, which the library's zones do not reach.
//   calc.typicalAtmosphere({latitude, longitude, altitude}, {year, month, day})
//                  // {uo, w, aod550, alpha, p, rog}: the site's typical atmosphere that day
//   out.replaced[i]    // the inputs of record i that a rule replaced, by name (["uo", "p"])
//   out.negative[i]    // 1 where a value of record i came out below 0
// Record fields are those of the library's Record (z, year, month, day, hour, offset, uo,
// beta, aod, alfa1, alfa2, pi01, pi02, w, t, rh, p, rog), each a number for every record or
// an array with one value per record; a missing field takes the library's default.
// Every value is the single-precision number that the console program prints.
(function (root) {
  "use strict";

  // The statuses in words, as clearsky-batch writes them.
  const STATUS_WORDS = ["ok", "rejected", "sun below horizon", "zenith out of range", "invalid plane",
    "not evaluated"];

  // The library's defaults of a Record, for fields that a call leaves out.
  const RECORD_DEFAULTS = {
    z: 0, year: 2008, month: 1, day: 1, hour: 0, offset: NaN, uo: 0.3, beta: 0, aod: 0,
    alfa1: 1.3, alfa2: 1.3, pi01: 0.95, pi02: 0.9, w: 0, t: 15, rh: 0, p: 0, rog: 0.2,
  };
  const RUN_DEFAULTS = {
    latitude: 45, longitude: 0, altitude: 0, zone: 0, utc: false, no2: 0.0002,
    sun: "zenith", water: "given", turbidity: "beta", transposition: "isotropic",
  };
  const CHOICES = {
    sun: ["zenith", "date"],
    water: ["given", "temperature_humidity"],
    turbidity: ["beta", "aod500", "aod550"],
    transposition: ["isotropic", "haydavies", "perez"],
  };

  // The fields that the typical atmosphere can fill, and the record fields they set.
  const TYPICAL = { uo: ["uo"], w: ["w"], aod: ["aod"], alfa: ["alfa1", "alfa2"], p: ["p"], rog: ["rog"] };
  const TYPICAL_VALUE = { uo: "uo", w: "w", aod: "aod550", alfa1: "alpha", alfa2: "alpha", p: "p", rog: "rog" };

  // The site's altitude [m] as the module's run holds it: the float nearest to the metres /
  // 1000, the library's own rule, taken here in double so that a float of metres never rounds
  // it twice.
  const moduleAltitude = (metres) => Math.fround(metres / 1000);

  // The UT date and minute of `minute` after midnight of the local date {year, month, day}
  // on a clock `zone` hours east (any whole minute, any offset).
  function universalTime(date, minute, zone) {
    const t = new Date(Date.UTC(date.year, date.month - 1, date.day) + (minute - Math.round(zone * 60)) * 60000);
    return { year: t.getUTCFullYear(), month: t.getUTCMonth() + 1, day: t.getUTCDate(),
      minute: t.getUTCHours() * 60 + t.getUTCMinutes() };
  }

  function names(m, countFn, nameFn) {
    const out = [];
    const n = m["_" + countFn]();
    for (let k = 0; k < n; k++) out.push(m.UTF8ToString(m["_" + nameFn](k)));
    return out;
  }

  class Calculator {
    constructor(m) {
      this.m = m;
      this.version = m.UTF8ToString(m._cs_version());
      this.runFields = names(m, "cs_run_fields", "cs_run_field");
      this.recordFields = names(m, "cs_record_columns", "cs_record_column");
      this.resultFields = names(m, "cs_result_columns", "cs_result_column");
      this.resultUnits = names(m, "cs_result_columns", "cs_result_unit");
      // The group of each result column: "result", "geometry" or "plane".
      this.resultGroups = names(m, "cs_result_columns", "cs_result_group");
      // What this version of the library offers beyond the horizontal values.
      this.features = { plane: m._cs_has_plane() !== 0, sunTimes: m._cs_has_sun_times() !== 0 };
      // The names of the inputs that a rule may replace, by bit of the replaced flags.
      this.inputNames = names(m, "cs_inputs", "cs_input");
    }

    // The typical atmosphere of the site {latitude, longitude [deg], altitude [m]} on the date
    // {year, month, day}: {uo [atm-cm], w [cm], aod550, alpha, p [hPa], rog}, each a float.
    typicalAtmosphere(site, date) {
      const m = this.m;
      const runValues = this.runValues({ latitude: site.latitude, longitude: site.longitude,
        altitude: site.altitude || 0 });
      const base = m._malloc(4 * runValues.length + 8 * 6);
      if (base === 0) throw new Error("out of memory");
      try {
        const runPtr = base, outPtr = base + 4 * runValues.length + (4 * runValues.length) % 8;
        new Float32Array(m.HEAPF32.buffer).set(runValues, runPtr >> 2);
        m._cs_typical_atmosphere(runPtr, date.year, date.month, date.day, outPtr);
        // The library's order: ozone, aod550, Angstrom exponent, water, pressure, albedo.
        const [uo, aod550, alpha, w, p, rog] = new Float64Array(m.HEAPF64.buffer, outPtr, 6);
        return { uo, w, aod550, alpha, p, rog };
      } finally {
        m._free(base);
      }
    }

    // The records with the typical atmosphere filled in for the run's `typical` fields: one
    // atmosphere for each date of the records.
    withTypical(run, records, count) {
      const fields = run.typical || [];
      if (!fields.length) return records;
      const out = Object.assign({}, records);
      const site = { latitude: run.latitude, longitude: run.longitude, altitude: run.altitude };
      const column = (name) => {
        const v = records[name] === undefined ? RECORD_DEFAULTS[name] : records[name];
        return (k) => (typeof v === "number" ? v : v[k]);
      };
      const year = column("year"), month = column("month"), day = column("day");
      const cache = new Map();
      const filled = {};
      for (const f of fields) {
        if (!(f in TYPICAL)) throw new RangeError(`run.typical: "${f}" is not one of ${Object.keys(TYPICAL).join(", ")}`);
        for (const name of TYPICAL[f]) filled[name] = new Float32Array(count);
      }
      for (let k = 0; k < count; k++) {
        const key = year(k) * 10000 + month(k) * 100 + day(k);
        let a = cache.get(key);
        if (!a) cache.set(key, (a = this.typicalAtmosphere(site, { year: year(k), month: month(k), day: day(k) })));
        for (const name of Object.keys(filled)) filled[name][k] = a[TYPICAL_VALUE[name]];
      }
      return Object.assign(out, filled);
    }

    // The run as the module's array of floats.
    runValues(run) {
      const r = Object.assign({}, RUN_DEFAULTS, run || {});
      if ("elevation" in r) throw new RangeError("run.elevation: the site's height is run.altitude, in metres");
      if (r.typical && r.typical.includes("aod")) r.turbidity = "aod550";
      return this.runFields.map((name) => {
        if (name === "altitude_km") return moduleAltitude(Number(r.altitude));
        // The run's plane {tilt, azimuth} is three fields of the module's run.
        if (name === "plane") return r.plane ? 1 : 0;
        if ((name === "tilt" || name === "azimuth") && !(name in r)) {
          return r.plane ? r.plane[name] : name === "azimuth" ? 180 : 0;
        }
        const v = r[name];
        if (name in CHOICES) {
          const i = CHOICES[name].indexOf(v);
          if (i < 0) throw new RangeError(`run.${name}: "${v}" is not one of ${CHOICES[name].join(", ")}`);
          return i;
        }
        if (typeof v === "boolean") return v ? 1 : 0;
        return Number(v);
      });
    }

    // Evaluates `count` records (the length of the longest array field when not given).
    evaluate(run, records, count) {
      records = records || {};
      if (count === undefined) {
        count = 1;
        let sized = false;
        for (const k of Object.keys(records)) {
          if (typeof records[k] !== "number" && records[k] != null && records[k].length !== undefined) {
            count = sized ? Math.max(count, records[k].length) : records[k].length;
            sized = true;
          }
        }
      }
      for (const k of Object.keys(records)) {
        if (!this.recordFields.includes(k)) throw new RangeError(`"${k}" is not a record field`);
      }
      const m = this.m;
      const runValues = this.runValues(run);
      if (run && run.typical) records = this.withTypical(run, records, count);
      const nIn = this.recordFields.length, nOut = this.resultFields.length;
      const bytes = 4 * (runValues.length + (nIn + nOut + 1) * Math.max(count, 1));
      const base = m._malloc(bytes);
      if (base === 0) throw new Error("out of memory");
      try {
        const runPtr = base, inPtr = runPtr + 4 * runValues.length;
        const outPtr = inPtr + 4 * nIn * count, statusPtr = outPtr + 4 * nOut * count;
        // The views are taken after the allocation, which may have grown the memory.
        const f32 = new Float32Array(m.HEAPF32.buffer);
        f32.set(runValues, runPtr >> 2);
        this.recordFields.forEach((name, k) => {
          const v = name in records ? records[name] : RECORD_DEFAULTS[name];
          const at = (inPtr >> 2) + k * count;
          if (typeof v === "number" || v == null) {
            f32.fill(v == null ? NaN : v, at, at + count);
          } else {
            if (v.length !== count) throw new RangeError(`${name}: ${v.length} values for ${count} records`);
            f32.set(v, at);
          }
        });
        if (m._cs_evaluate(runPtr, inPtr, count, outPtr, statusPtr) !== 0) throw new RangeError("bad count");
        const out = { count };
        const g = new Float32Array(m.HEAPF32.buffer);
        this.resultFields.forEach((name, k) => {
          const at = (outPtr >> 2) + k * count;
          out[name] = g.slice(at, at + count);
        });
        out.status = new Int32Array(m.HEAP32.buffer).slice(statusPtr >> 2, (statusPtr >> 2) + count);
        out.reasons = new Array(count);
        for (let i = 0; i < count; i++) {
          out.reasons[i] = out.status[i] === Clearsky.REJECTED || out.status[i] === Clearsky.INVALID_PLANE
            ? m.UTF8ToString(m._cs_reasons(i)) : "";
        }
        out.negative = new Uint8Array(count);
        out.replaced = new Array(count);
        const none = Object.freeze([]);
        for (let i = 0; i < count; i++) {
          out.negative[i] = m._cs_negative(i);
          const bits = m._cs_replaced(i) >>> 0;
          out.replaced[i] = bits === 0 ? none : this.inputNames.filter((_, k) => (bits >>> k) & 1);
        }
        out.statusText = (i) => (out.reasons[i]
          ? STATUS_WORDS[out.status[i]] + ": " + out.reasons[i] : STATUS_WORDS[out.status[i]]);
        return out;
      } finally {
        m._free(base);
      }
    }

    // A day of records at `stepMinutes` (default 1) from 00:00 of the clock: the sun from the
    // date, the other fields as in `evaluate` (numbers for the whole day). The results carry
    // `minute` (minutes after midnight, Int32Array) and `hour` (the records' decimal hours).
    day(run, day) {
      const step = day.stepMinutes || 1;
      if (!(Number.isInteger(step) && step > 0 && 1440 % step === 0)) {
        throw new RangeError("stepMinutes must divide a day of 1440 minutes");
      }
      const n = 1440 / step;
      const minute = new Int32Array(n);
      const hour = new Float32Array(n);
      for (let i = 0; i < n; i++) {
        minute[i] = i * step;
        hour[i] = (60 * minute[i]) / 3600; // the clock time in hours, as a time 'HH:MM' gives it
      }
      const records = { hour };
      for (const k of Object.keys(day)) {
        if (k !== "stepMinutes" && k !== "hour") records[k] = day[k];
      }
      let dayRun = Object.assign({}, run, { sun: "date" });
      if (dayRun.typical && dayRun.typical.length) {
        // The typical atmosphere of the day's own date, for every record of it.
        Object.assign(records, this.withTypical(dayRun, records, n));
        if (dayRun.typical.includes("aod")) dayRun.turbidity = "aod550";
        delete dayRun.typical;
      }
      const zone = dayRun.zone === undefined ? 0 : Number(dayRun.zone);
      if (!dayRun.utc && zone > 12 && zone <= 14) {
        // The library's clock zones end at 12 h east: the same instants in universal time,
        // each record on its own UT date.
        const date = { year: day.year, month: day.month, day: day.day };
        records.year = new Float32Array(n), records.month = new Float32Array(n), records.day = new Float32Array(n);
        records.hour = new Float32Array(n);
        for (let i = 0; i < n; i++) {
          const t = universalTime(date, minute[i], zone);
          records.year[i] = t.year, records.month[i] = t.month, records.day[i] = t.day;
          records.hour[i] = (60 * t.minute) / 3600;
        }
        dayRun = Object.assign(dayRun, { utc: true, zone: 0 });
      }
      const out = this.evaluate(dayRun, records, n);
      out.minute = minute;
      out.hour = hour;
      out.stepMinutes = step;
      return out;
    }
  }

  // Solar noon, sunrise and sunset of a date {year, month, day} at the run's site, from the
  // library's own call: {state: "rises and sets" | "up all day" | "down all day", noon,
  // sunrise, sunset} in minutes after the clock's midnight (rounded to the nearest minute; a
  // time may lie before 0 or after 1440 when the clock's zone is far from the longitude), null
  // where there is none (polar day or night, or the one day a polar day begins or ends), and
  // `hours`: the library's {noon, sunrise, sunset} [h], NaN where there is none.
  Calculator.prototype.sunTimes = function (run, date) {
    const m = this.m;
    if (!this.features.sunTimes) throw new Error("this library has no sun times");
    // Beyond the library's zones (12 h east), the times of universal time shifted to the clock:
    // those of the UT date whose solar noon falls nearest the local date's noon.
    const zone = run && !run.utc ? Number(run.zone || 0) : 0;
    let shift = 0;
    if (zone > 12) {
      const days = Math.round((Number(run.longitude || 0) / 15 - zone) / 24);
      const t = new Date(Date.UTC(date.year, date.month - 1, date.day + days));
      date = { year: t.getUTCFullYear(), month: t.getUTCMonth() + 1, day: t.getUTCDate() };
      shift = zone + 24 * days;
    }
    const values = this.runValues(shift ? Object.assign({}, run, { zone: 0 }) : run);
    // The run's floats, then three doubles on an 8-byte boundary.
    const at = 8 * Math.ceil((4 * values.length) / 8);
    const base = m._malloc(at + 8 * 3);
    if (base === 0) throw new Error("out of memory");
    try {
      new Float32Array(m.HEAPF32.buffer).set(values, base >> 2);
      const daylight = m._cs_sun_times(base, date.year, date.month, date.day, base + at);
      const [noon, sunrise, sunset] = new Float64Array(m.HEAPF64.buffer, base + at, 3).map((h) => h + shift);
      const minute = (h) => (Number.isFinite(h) ? Math.round(h * 60) : null);
      const state = ["rises and sets", "up all day", "down all day"][daylight];
      return { state, noon: minute(noon), sunrise: minute(sunrise), sunset: minute(sunset),
        hours: { noon, sunrise, sunset } };
    } finally {
      m._free(base);
    }
  };

  const Clearsky = {
    universalTime,
    OK: 0, REJECTED: 1, SUN_BELOW_HORIZON: 2, ZENITH_OUT_OF_RANGE: 3, INVALID_PLANE: 4,
    NOT_EVALUATED: 5,
    STATUS_WORDS,
    // Loads the module (clearsky-wasm.js, loaded before this file or found by node).
    load(factory) {
      factory = factory || root.createClearskyModule;
      if (!factory && typeof require === "function") factory = require("./clearsky-wasm.js");
      return factory().then((m) => new Calculator(m));
    },
  };

  root.Clearsky = Clearsky;
  if (typeof module === "object" && module.exports) module.exports = Clearsky;
})(typeof window !== "undefined" ? window : globalThis);
