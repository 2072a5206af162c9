// What the page makes of a day of results: numbers read and written as the programs read and
// write them, daily totals, sunrise and sunset from the records, the hourly rows and the CSV.
(function (root) {
  "use strict";

  const f32 = new Float32Array(1);
  const u32 = new Uint32Array(f32.buffer);
  const f64 = new Float64Array(1);
  const u64 = new BigUint64Array(f64.buffer);

  // The float next to `x` (a float) away from zero (+1) or towards it (-1).
  function floatStep(x, direction) {
    f32[0] = x;
    if (x === 0) {
      if (direction < 0) return 0;
      u32[0] = (u32[0] & 0x80000000) | 1;
      return f32[0];
    }
    u32[0] += direction;
    return f32[0];
  }

  // The exact value of a finite double as m * 2^e (m a BigInt, sign dropped).
  function doubleParts(d) {
    f64[0] = Math.abs(d);
    const bits = u64[0];
    const biased = Number(bits >> 52n);
    const fraction = bits & ((1n << 52n) - 1n);
    if (biased === 0) return { m: fraction, e: -1074 };
    return { m: fraction | (1n << 52n), e: biased - 1075 };
  }

  const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

  // The decimal text as a single-precision number, rounded once to the nearest float (ties
  // to even), as strtof and the programs' readers round it; null when it is not a decimal
  // number. Rounding the text to a double and then to a float is off by one float where the
  // double falls exactly halfway between two floats; the exact text decides that case.
  function parseFloat32(text) {
    text = String(text).trim();
    if (!DECIMAL.test(text)) return null;
    const d = Number(text);
    const f = Math.fround(d);
    if (!isFinite(f) || d === f) return f;
    // Halfway between two floats: the double lies at the midpoint of f and its neighbour on
    // the other side of d.
    const other = floatStep(f, Math.abs(d) > Math.abs(f) ? 1 : -1);
    if (d !== (f + other) / 2) return f;
    // The text's exact value N * 10^q against the midpoint's m * 2^e.
    const [, body, exponent] = text.replace(/^[+-]/, "").match(/^([^eE]*)(?:[eE](.*))?$/);
    const [whole, decimals = ""] = body.split(".");
    const n = BigInt((whole + decimals).replace(/^0+(?=.)/, "") || "0");
    const q = Number(exponent || 0) - decimals.length;
    const { m, e } = doubleParts(d);
    const pow = (b, k) => b ** BigInt(k);
    const left = n * pow(10n, Math.max(q, 0)) * pow(2n, Math.max(-e, 0));
    const right = m * pow(2n, Math.max(e, 0)) * pow(10n, Math.max(-q, 0));
    if (left === right) return f; // exactly halfway: Math.fround chose the even one
    const above = left > right; // the text lies further from zero than the midpoint
    const far = Math.abs(f) > Math.abs(other) ? f : other;
    const near = far === f ? other : f;
    return above ? far : near;
  }

  // The number with `digits` decimals as C's "%.*f" writes it: the exact binary value rounded
  // to the nearest, an exact tie to the even last digit ("" for a NaN).
  function formatFixed(x, digits) {
    if (Number.isNaN(x)) return "";
    if (!isFinite(x)) return x > 0 ? "inf" : "-inf";
    let s = x.toFixed(digits); // nearest, a tie away from zero
    // A float with a fraction of at most 44 bits has at most 44 decimals, all exact here.
    if (Math.abs(x) < 1e21) {
      const exact = Math.abs(x).toFixed(Math.min(100, digits + 60));
      const rest = exact.slice(exact.indexOf(".") + 1 + digits);
      if (/^50*$/.test(rest)) {
        // A tie: toFixed went away from zero; go back when the digit kept would be odd.
        const kept = Math.abs(x).toFixed(digits + 1).slice(0, -1); // truncated
        const last = Number(kept.replace(".", "").slice(-1));
        if (last % 2 === 0) s = (x < 0 ? "-" : "") + (digits === 0 ? kept.replace(".", "") : kept);
      }
    }
    return s;
  }

  // The daily totals [kWh/m2] of the given results: each modelled record stands for its step.
  function totals(out, names) {
    const hours = out.stepMinutes / 60;
    const result = {};
    for (const name of names) {
      let sum = 0;
      const v = out[name];
      for (let i = 0; i < out.count; i++) if (out.status[i] === 0) sum += v[i];
      result[name] = (sum * hours) / 1000;
    }
    return result;
  }

  // Sunrise and sunset from the records: the first minute with the sun up after one with it
  // down, and the last minute up before one down. The sun is up where the zenith angle is at
  // most 90 deg; a record whose zenith angle is not known (rejected) counts as unknown.
  //   {state: "rises and sets" | "up all day" | "down all day" | "unknown", sunrise, sunset}
  // with sunrise and sunset in minutes after midnight (null when there is none that day).
  function sunTimesFromRecords(out) {
    const up = [];
    for (let i = 0; i < out.count; i++) {
      if (Number.isNaN(out.z[i])) return { state: "unknown", sunrise: null, sunset: null };
      up.push(out.z[i] <= 90 && out.status[i] !== 2);
    }
    let sunrise = null, sunset = null;
    for (let i = 1; i < up.length; i++) {
      if (up[i] && !up[i - 1] && sunrise === null) sunrise = out.minute[i];
      if (!up[i] && up[i - 1]) sunset = out.minute[i - 1];
    }
    if (sunrise === null && sunset === null) {
      return { state: up[0] ? "up all day" : "down all day", sunrise: null, sunset: null };
    }
    return { state: "rises and sets", sunrise, sunset };
  }

  function two(n) {
    return String(n).padStart(2, "0");
  }

  // Minutes after midnight as HH:MM.
  function clock(minute) {
    return two(Math.floor(minute / 60)) + ":" + two(minute % 60);
  }

  // An offset in hours east as +HH:MM.
  function offsetText(zone) {
    const minutes = Math.round(Math.abs(zone) * 60);
    return (zone < 0 ? "-" : "+") + two(Math.floor(minutes / 60)) + ":" + two(minutes % 60);
  }

  // The date {year, month, day} as YYYY-MM-DD.
  function dateText(date) {
    return String(date.year).padStart(4, "0") + "-" + two(date.month) + "-" + two(date.day);
  }

  // The day as clearsky-batch writes the same records given as a `time` column: the time of
  // the clock with its offset, the zenith angle, the results with six decimals (empty unless
  // modelled) and the status in words.
  function csv(out, date, zone, resultFields) {
    const lines = ["time," + resultFields.join(",") + ",status"];
    const day = dateText(date) + "T", offset = offsetText(zone);
    for (let i = 0; i < out.count; i++) {
      const cells = [day + clock(out.minute[i]) + offset];
      const ok = out.status[i] === 0;
      for (const name of resultFields) cells.push(ok ? formatFixed(out[name][i], 6) : "");
      let status = out.statusText(i);
      if (/[",\r\n]/.test(status)) status = '"' + status.replace(/"/g, '""') + '"';
      cells.push(status);
      lines.push(cells.join(","));
    }
    return lines.join("\n") + "\n";
  }

  const Day = {
    parseFloat32, formatFixed, totals, sunTimesFromRecords, clock, offsetText, dateText, csv,
  };
  root.ClearskyDay = Day;
  if (typeof module === "object" && module.exports) module.exports = Day;
})(typeof window !== "undefined" ? window : globalThis);
