// A year at the site: the monthly totals of GHI, DNI, DHI and the plane's global irradiance
// [kWh/m2] and their annual sums, and the annual total on a plane against its tilt for each
// sky model, computed with the library's array form over records of the whole year; the bar
// chart, the tilt chart and the monthly table's CSV.
(function (root) {
  "use strict";

  const NS = "http://www.w3.org/2000/svg";
  const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
  // The year's records: every STEP minutes of the clock, at the middle of each step (00:05,
  // 00:15, ...), on every day. Each stands for its STEP minutes.
  const STEP = 10;
  // The comparison of planes: every hour at half past, on every SWEEP_DAYS-th day of the year
  // from 1 January, each record standing for SWEEP_DAYS hours; tilts 0 to 90 deg by 5 deg.
  const SWEEP_DAYS = 4;
  const TILTS = Array.from({ length: 19 }, (_, k) => 5 * k);
  const MODELS = [["isotropic", "isotropic"], ["haydavies", "Hay–Davies"], ["perez", "Perez"]];

  const isLeap = (y) => (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0;

  // The records of `days` (day numbers of the year, 0 for 1 January) at the minutes
  // `minutes` of the clock `zone` hours east, as universal time: {year, month, day, hour}
  // arrays for a run in universal time, and the local month of each record (0 to 11).
  function records(year, days, minutes, zone) {
    const n = days.length * minutes.length;
    const r = { year: new Float32Array(n), month: new Float32Array(n), day: new Float32Array(n),
      hour: new Float32Array(n) };
    const localMonth = new Uint8Array(n);
    // The local date of each record, for its typical atmosphere.
    const local = { year, month: new Float32Array(n), day: new Float32Array(n) };
    const shift = Math.round(zone * 60); // [min]
    // The UT date of day `d` of the year.
    const utDate = (d) => {
      const t = new Date(Date.UTC(year, 0, 1 + d));
      return [t.getUTCFullYear(), t.getUTCMonth() + 1, t.getUTCDate()];
    };
    let k = 0;
    for (const d of days) {
      const dates = [utDate(d - 1), utDate(d), utDate(d + 1)];
      const month = dates[1][1] - 1;
      for (const m of minutes) {
        // The UT minute of the local clock's minute, and the UT day it falls on.
        const u = m - shift, day = Math.floor(u / 1440), minute = u - 1440 * day;
        const [uy, um, ud] = dates[day + 1];
        r.year[k] = uy, r.month[k] = um, r.day[k] = ud;
        r.hour[k] = (60 * minute) / 3600; // the clock time in hours, as a time 'HH:MM' gives it
        local.month[k] = dates[1][1], local.day[k] = dates[1][2];
        localMonth[k++] = month;
      }
    }
    return { records: r, localMonth, local, count: n };
  }

  // The year `year` of the run (the page's run: site, atmosphere, plane) with the record
  // fields `fields` (numbers for every record: uo, aod, w, ...), on the clock `zone` hours
  // east all year. Returns {monthly: {Glo, DNI, Dif, poa_global: [12 totals]}, annual,
  // sweep: {tilts, totals: {model: [annual total by tilt]}, best: {model: tilt}}, ms}.
  function compute(calc, run, fields, year, zone) {
    const t0 = performance.now();
    const ndays = isLeap(year) ? 366 : 365;
    const allDays = Array.from({ length: ndays }, (_, d) => d);
    const utcRun = Object.assign({}, run, { sun: "date", utc: true, zone: 0 });
    delete utcRun.typical;
    if (run.typical && run.typical.includes("aod")) utcRun.turbidity = "aod550";
    // The record fields of a grid: the typical atmosphere of each record's local date, where
    // the run takes it, over the fields given.
    const fieldsOf = (grid) => {
      if (!(run.typical && run.typical.length)) return fields;
      const filled = calc.withTypical(run, grid.local, grid.count);
      const out = Object.assign({}, fields);
      for (const name of ["uo", "w", "aod", "alfa1", "alfa2", "p", "rog"]) if (name in filled) out[name] = filled[name];
      return out;
    };
    const names = run.plane ? ["Glo", "DNI", "Dif", "poa_global"] : ["Glo", "DNI", "Dif"];

    const grid = records(year, allDays, Array.from({ length: 1440 / STEP }, (_, i) => STEP * i + STEP / 2), zone);
    const out = calc.evaluate(utcRun, Object.assign({}, fieldsOf(grid), grid.records), grid.count);
    const monthly = {}, annual = {};
    for (const name of names) {
      const sums = new Float64Array(12);
      const v = out[name];
      for (let i = 0; i < grid.count; i++) if (out.status[i] === Clearsky.OK) sums[grid.localMonth[i]] += v[i];
      monthly[name] = Array.from(sums, (s) => (s * STEP) / 60 / 1000);
      annual[name] = monthly[name].reduce((a, b) => a + b, 0);
    }

    // The plane's azimuth, or south in the north and north in the south without a plane.
    const azimuth = run.plane ? run.plane.azimuth : run.latitude >= 0 ? 180 : 0;
    const sweepDays = allDays.filter((d) => d % SWEEP_DAYS === 0);
    let sweep = records(year, sweepDays, Array.from({ length: 24 }, (_, h) => 60 * h + 30), zone);
    // Only the records with the sun up matter to a plane: the others are left out of the sweep.
    const sweepFields = Object.assign({}, fieldsOf(sweep), sweep.records);
    const up = calc.evaluate(utcRun, sweepFields, sweep.count);
    const keep = [];
    for (let i = 0; i < sweep.count; i++) if (up.status[i] !== Clearsky.SUN_BELOW_HORIZON) keep.push(i);
    const day = {};
    for (const k of Object.keys(sweepFields)) {
      const v = sweepFields[k];
      day[k] = typeof v === "number" ? v : Float32Array.from(keep, (i) => v[i]);
    }
    const totals = {}, best = {};
    for (const [model] of MODELS) {
      totals[model] = TILTS.map((tilt) => {
        const r = calc.evaluate(Object.assign({}, utcRun, { plane: { tilt, azimuth }, transposition: model }),
          day, keep.length);
        let s = 0;
        for (let i = 0; i < keep.length; i++) if (r.status[i] === Clearsky.OK) s += r.poa_global[i];
        return (s * SWEEP_DAYS) / 1000;
      });
      let k = 0;
      totals[model].forEach((v, j) => { if (v > totals[model][k]) k = j; });
      best[model] = TILTS[k];
    }
    return { year, zone, monthly, annual, names, sweep: { tilts: TILTS, azimuth, totals, best },
      ms: performance.now() - t0 };
  }

  // ---- drawing -------------------------------------------------------------------------------

  function el(name, attrs, text) {
    const e = document.createElementNS(NS, name);
    for (const k of Object.keys(attrs || {})) e.setAttribute(k, attrs[k]);
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function niceTop(max) {
    const steps = [10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 2500, 5000];
    const step = steps.find((s) => max / s <= 6) || 10000;
    return { top: Math.max(step, Math.ceil(max / step) * step), step };
  }

  // The monthly totals as grouped bars, one colour per quantity.
  function drawMonths(svg, year, series) {
    while (svg.firstChild) svg.removeChild(svg.firstChild);
    const W = 720, H = 300, M = { left: 56, right: 16, top: 28, bottom: 36 };
    svg.setAttribute("viewBox", `0 0 ${W} ${H}`);
    const pw = W - M.left - M.right, ph = H - M.top - M.bottom;
    let max = 0;
    for (const s of series) for (const v of year.monthly[s.name]) max = Math.max(max, v);
    const { top, step } = niceTop(max);
    const y = (v) => M.top + ph - (ph * v) / top;
    const grid = el("g", { class: "grid" });
    for (let v = 0; v <= top + 1e-9; v += step) {
      grid.appendChild(el("line", { x1: M.left, x2: M.left + pw, y1: y(v), y2: y(v) }));
      grid.appendChild(el("text", { x: M.left - 6, y: y(v) + 4, "text-anchor": "end" }, String(v)));
    }
    grid.appendChild(el("text", { x: 14, y: M.top + ph / 2, transform: `rotate(-90 14 ${M.top + ph / 2})`,
      "text-anchor": "middle" }, "kWh/m² per month"));
    svg.appendChild(grid);
    const group = pw / 12, bar = (group * 0.8) / series.length;
    for (let m = 0; m < 12; m++) {
      const x0 = M.left + group * m + group * 0.1;
      series.forEach((s, k) => {
        const v = year.monthly[s.name][m];
        svg.appendChild(el("rect", { x: (x0 + bar * k).toFixed(1), y: y(v).toFixed(1), width: (bar - 1).toFixed(1),
          height: Math.max(0, y(0) - y(v)).toFixed(1), class: "bar " + s.className, "data-series": s.name,
          "data-month": m + 1 }));
      });
      svg.appendChild(el("text", { x: x0 + group * 0.4, y: H - M.bottom + 16, "text-anchor": "middle",
        class: "axis" }, MONTHS[m]));
    }
    series.forEach((s, k) => {
      const lx = M.left + 8 + 150 * k;
      svg.appendChild(el("rect", { x: lx, y: 8, width: 14, height: 10, class: "bar " + s.className }));
      svg.appendChild(el("text", { x: lx + 20, y: 17, class: "legend" }, s.label));
    });
  }

  // The annual total on the plane against its tilt, a line per sky model, the best tilt of
  // each marked.
  function drawTilts(svg, year) {
    while (svg.firstChild) svg.removeChild(svg.firstChild);
    const W = 720, H = 260, M = { left: 56, right: 16, top: 16, bottom: 40 };
    svg.setAttribute("viewBox", `0 0 ${W} ${H}`);
    const pw = W - M.left - M.right, ph = H - M.top - M.bottom;
    const { tilts, totals, best } = year.sweep;
    let lo = Infinity, hi = 0;
    for (const [model] of MODELS) for (const v of totals[model]) lo = Math.min(lo, v), hi = Math.max(hi, v);
    const { step } = niceTop(Math.max(hi - lo, 1));
    const bottom = Math.floor(lo / step) * step, top = Math.ceil(hi / step) * step || step;
    const x = (t) => M.left + (pw * t) / 90;
    const y = (v) => M.top + ph - (ph * (v - bottom)) / Math.max(top - bottom, 1e-9);
    const grid = el("g", { class: "grid" });
    for (let t = 0; t <= 90; t += 15) {
      grid.appendChild(el("line", { x1: x(t), x2: x(t), y1: M.top, y2: M.top + ph }));
      grid.appendChild(el("text", { x: x(t), y: H - M.bottom + 16, "text-anchor": "middle" }, t + "°"));
    }
    for (let v = bottom; v <= top + 1e-9; v += step) {
      grid.appendChild(el("line", { x1: M.left, x2: M.left + pw, y1: y(v), y2: y(v) }));
      grid.appendChild(el("text", { x: M.left - 6, y: y(v) + 4, "text-anchor": "end" }, String(v)));
    }
    grid.appendChild(el("text", { x: 14, y: M.top + ph / 2, transform: `rotate(-90 14 ${M.top + ph / 2})`,
      "text-anchor": "middle" }, "kWh/m² per year"));
    grid.appendChild(el("text", { x: M.left + pw / 2, y: H - 4, "text-anchor": "middle" },
      `tilt, facing ${year.sweep.azimuth}° from north`));
    svg.appendChild(grid);
    MODELS.forEach(([model, label], k) => {
      const d = tilts.map((t, j) => (j ? "L" : "M") + x(t).toFixed(1) + " " + y(totals[model][j]).toFixed(1)).join("");
      svg.appendChild(el("path", { d, class: "series sky" + k, "data-series": model }));
      const b = best[model], j = tilts.indexOf(b);
      svg.appendChild(el("circle", { cx: x(b), cy: y(totals[model][j]), r: 4, class: "best sky" + k,
        "data-best": b, "data-series": model }));
      const ly = M.top + 12 + 16 * k, lx = M.left + pw - 210;
      svg.appendChild(el("line", { x1: lx, x2: lx + 22, y1: ly, y2: ly, class: "series sky" + k }));
      svg.appendChild(el("text", { x: lx + 28, y: ly + 4, class: "legend" }, `${label}: best ${b}°`));
    });
  }

  // The monthly table as CSV: month, the totals [kWh/m2] with two decimals, and the year.
  function csv(year, series) {
    const lines = ["month," + series.map((s) => s.name + "_kWh_m2").join(",")];
    for (let m = 0; m < 12; m++) {
      lines.push(`${year.year}-${String(m + 1).padStart(2, "0")},` +
        series.map((s) => year.monthly[s.name][m].toFixed(2)).join(","));
    }
    lines.push(`${year.year},` + series.map((s) => year.annual[s.name].toFixed(2)).join(","));
    return lines.join("\n") + "\n";
  }

  root.ClearskyYear = { compute, drawMonths, drawTilts, csv, MONTHS, MODELS, STEP, SWEEP_DAYS };
})(typeof window !== "undefined" ? window : globalThis);
