// The page: reads the inputs, computes the day at 1-minute steps on every change, and shows
// the plot, the daily totals, sunrise and sunset, the hourly table and the messages. The
// inputs live in the address's fragment (#latitude=...&date=...), so that a link reproduces
// the view; the page needs no server and makes no request.
(function () {
  "use strict";

  const Day = window.ClearskyDay;
  const $ = (id) => document.getElementById(id);

  // Example sites: latitude [deg N], longitude [deg E], elevation [m], and the time zone whose
  // clock the day is shown on (its offset on the chosen day fills the time zone field).
  const EXAMPLES = [
    ["Almería, Spain", 36.84, -2.46, 20, "Europe/Madrid"],
    ["Boulder, Colorado", 40.015, -105.27, 1655, "America/Denver"],
    ["Tamanrasset, Algeria", 22.79, 5.53, 1377, "Africa/Algiers"],
    ["Mumbai, India", 19.08, 72.88, 14, "Asia/Kolkata"],
    ["Quito, Ecuador", -0.18, -78.47, 2850, "America/Guayaquil"],
    ["Sydney, Australia", -33.87, 151.21, 40, "Australia/Sydney"],
    ["Tromsø, Norway", 69.65, 18.96, 10, "Europe/Oslo"],
  ];

  // The offset [h east] of the clock of time zone `tz` at noon of the date "YYYY-MM-DD", from
  // the browser's own time zone data; null when the browser does not know the zone.
  function zoneOffset(tz, date) {
    const [y, m, d] = date.split("-").map(Number);
    try {
      const parts = new Intl.DateTimeFormat("en-US", { timeZone: tz, timeZoneName: "longOffset" })
        .formatToParts(new Date(Date.UTC(y, m - 1, d, 12)));
      const name = parts.find((p) => p.type === "timeZoneName").value; // "GMT+02:00", "GMT"
      const o = /^GMT(?:([+-])(\d{2}):(\d{2}))?$/.exec(name);
      if (!o) return null;
      return o[1] ? (o[1] === "-" ? -1 : 1) * (Number(o[2]) + Number(o[3]) / 60) : 0;
    } catch (e) {
      return null;
    }
  }

  // The inputs kept in the address, in its order.
  const STATE = ["latitude", "longitude", "elevation", "date", "zone", "turbidity", "aerosol",
    "water", "w", "t", "rh", "uo", "p", "rog", "step", "tilted", "tilt", "azimuth", "transposition"];

  // The labels of the inputs in messages.
  const LABELS = {
    latitude: "Latitude", longitude: "Longitude", elevation: "Elevation", date: "Date",
    zone: "Time zone", aerosol: "Aerosol", w: "Precipitable water", t: "Temperature",
    rh: "Humidity", uo: "Ozone", p: "Pressure", rog: "Albedo", tilt: "Tilt", azimuth: "Azimuth",
  };

  const SERIES = [
    { name: "Glo", label: "GHI global", className: "ghi" },
    { name: "DNI", label: "DNI direct normal", className: "dni" },
    { name: "Dif", label: "DHI diffuse", className: "dhi" },
  ];
  const PLANE_SERIES = { name: "poa_global", label: "Plane global", className: "plane" };
  // The columns of the hourly table.
  const HOURLY = ["DNI", "Dif", "Glo"];

  // The lines, totals and hourly columns of a run: the plane's with a plane.
  const seriesOf = (run) => (run && run.plane ? SERIES.concat([PLANE_SERIES]) : SERIES);
  const hourlyOf = (run) => (run && run.plane ? HOURLY.concat(["poa_global"]) : HOURLY);

  // The value of an input as the address keeps it: a checkbox as 1 or 0.
  const valueOf = (id) => ($(id).type === "checkbox" ? ($(id).checked ? "1" : "0") : $(id).value);
  const setValue = (id, v) => {
    if ($(id).type === "checkbox") $(id).checked = v !== "0";
    else $(id).value = v;
  };

  let calc = null;

  // ---- reading the inputs ----------------------------------------------------------------

  // The inputs as the library's run and records, or the problems that prevent the
  // computation (errors) and the values the model will replace (notes).
  function readInputs() {
    const errors = [], notes = [], invalid = [];
    const text = (id) => $(id).value.trim();
    // A number typed in `id`; `optional` lets an empty field through as null.
    const number = (id, optional) => {
      const s = text(id);
      if (s === "") {
        if (!optional) errors.push(`${LABELS[id]} is empty.`), invalid.push(id);
        return null;
      }
      const v = Day.parseFloat32(s);
      if (v === null || !isFinite(v)) {
        errors.push(`${LABELS[id]} “${s}” is not a number.`), invalid.push(id);
        return null;
      }
      return v;
    };
    const within = (id, v, lo, hi, unit) => {
      if (v !== null && !(v >= lo && v <= hi)) {
        errors.push(`${LABELS[id]} ${text(id)}${unit} lies outside ${lo} to ${hi}${unit}.`);
        invalid.push(id);
      }
    };

    const latitude = number("latitude");
    within("latitude", latitude, -90, 90, "°");
    const longitude = number("longitude");
    within("longitude", longitude, -180, 180, "°");
    // Metres, as the library takes them.
    const altitude = number("elevation");
    within("elevation", altitude, -1000, 100000, " m");
    const zone = number("zone");
    within("zone", zone, -12, 12, " h");
    if (zone !== null && zone >= -12 && zone <= 12 && zone * 4 !== Math.round(zone * 4)) {
      errors.push(`Time zone ${text("zone")} h is not a whole number of quarter hours.`);
      invalid.push("zone");
    }
    const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text("date"));
    if (!m) errors.push("Date is empty."), invalid.push("date");

    const turbidity = $("turbidity").value;
    LABELS.aerosol = turbidity === "beta" ? "β" : "AOD at 550 nm";
    const aerosol = number("aerosol");
    const water = $("water").value;
    const w = water === "given" ? number("w") : null;
    const t = water === "given" ? null : number("t");
    const rh = water === "given" ? null : number("rh");
    const uo = number("uo");
    const p = number("p", true);
    const rog = number("rog");

    if (uo !== null && !(uo >= 0 && uo <= 0.6)) {
      notes.push(`Ozone ${text("uo")} atm-cm lies outside 0 to 0.6: the model takes 0.3 atm-cm.`);
    }
    if (p !== null && p < 100 && p !== 0) {
      notes.push(`Pressure ${text("p")} hPa is below 100: the model estimates it from the elevation.`);
    } else if (p !== null && p > 1100) {
      notes.push(`Pressure ${text("p")} hPa lies above 1100: the model takes 1013.25 hPa.`);
    }
    if (rog !== null && rog < 0) notes.push(`Albedo ${text("rog")} is negative: the model takes 0.2.`);
    if (rog !== null && rog > 1) notes.push(`Albedo ${text("rog")} lies above 1: the model takes 1.`);
    // The model limits β to 1.1; an AOD at 550 nm gives β = AOD * 0.55^1.3.
    if (turbidity === "beta" && aerosol !== null && aerosol > 1.1) {
      notes.push(`β ${text("aerosol")} lies above 1.1: the model takes 1.1.`);
    } else if (turbidity === "aod550" && aerosol !== null && aerosol * Math.pow(0.55, 1.3) > 1.1) {
      notes.push(`AOD ${text("aerosol")} gives a β above 1.1: the model takes β 1.1.`);
    }

    // The plane, where the library has planes and one is asked for: tilt 0 to 180 deg,
    // azimuth 0 to 360 deg.
    let plane = null;
    if (calc.features.plane && $("tilted").checked) {
      const tilt = number("tilt"), azimuth = number("azimuth");
      within("tilt", tilt, 0, 180, "°");
      within("azimuth", azimuth, 0, 360, "°");
      plane = { tilt, azimuth };
    }

    if (errors.length) return { errors, notes, invalid };
    const date = { year: Number(m[1]), month: Number(m[2]), day: Number(m[3]) };
    const run = { latitude, longitude, altitude, zone, sun: "date", water, turbidity };
    if (plane) run.plane = plane, run.transposition = $("transposition").value;
    const day = { year: date.year, month: date.month, day: date.day, uo, rog, p: p === null ? 0 : p };
    day[turbidity === "beta" ? "beta" : "aod"] = aerosol;
    if (water === "given") day.w = w;
    else day.t = t, day.rh = rh;
    return { errors, notes, invalid, run, day, date, zone };
  }

  // ---- showing the results -----------------------------------------------------------------

  function fixed(x, digits) {
    return Number.isFinite(x) ? Day.formatFixed(x, digits) : "–";
  }

  function showMessages(errors, notes) {
    const box = $("messages");
    box.textContent = "";
    for (const [list, cls] of [[errors, "error"], [notes, "note"]]) {
      for (const m of list) {
        const p = document.createElement("p");
        p.className = cls;
        p.textContent = m;
        box.appendChild(p);
      }
    }
  }

  // The statuses of the day in words: how many records the model rejected or found an
  // invalid plane for, and why.
  function statusMessages(out) {
    const messages = [];
    for (const [status, what] of [[Clearsky.REJECTED, "these inputs"], [Clearsky.INVALID_PLANE, "this plane"]]) {
      const reasons = new Set();
      let count = 0;
      for (let i = 0; i < out.count; i++) {
        if (out.status[i] === status) count++, reasons.add(out.reasons[i]);
      }
      if (count === 0) continue;
      const why = [...reasons].join("; ");
      messages.push(count === out.count
        ? `The model rejects ${what}: ${why}.`
        : `The model rejects ${what} for ${count} of ${out.count} minutes: ${why}.`);
    }
    return messages;
  }

  function showTotals(out, series) {
    const body = $("totals").tBodies[0];
    body.textContent = "";
    const sums = out ? Day.totals(out, series.map((s) => s.name)) : null;
    for (const s of series) {
      const tr = body.insertRow();
      tr.insertCell().outerHTML = `<th>${s.label.split(" ")[0]}</th>`;
      const td = tr.insertCell();
      td.dataset.quantity = s.name;
      td.textContent = sums ? fixed(sums[s.name], 2) : "–";
      tr.insertCell().innerHTML = '<span class="unit">kWh/m²</span>';
    }
  }

  // Minutes after the clock's midnight as HH:MM, with the day when it is another.
  function clockOfDay(minute) {
    if (minute < 0) return Day.clock(minute + 1440) + " the day before";
    if (minute >= 1440) return Day.clock(minute - 1440) + " the day after";
    return Day.clock(minute);
  }

  function showSunTimes(out) {
    const p = $("suntimes");
    if (!out) return (p.textContent = "–");
    // The library's own sun times where it has them, else the records' minutes.
    const times = calc.features.sunTimes ? calc.sunTimes(last.run, last.date) : Day.sunTimesFromRecords(out);
    const noon = times.noon !== undefined && times.noon !== null ? "solar noon " + clockOfDay(times.noon) : null;
    if (times.state === "up all day") {
      p.textContent = "The sun stays above the horizon all day" + (noon ? "; " + noon : "") + ".";
    } else if (times.state === "down all day") {
      p.textContent = "The sun stays below the horizon all day" + (noon ? "; " + noon : "") + ".";
    } else if (times.state === "unknown") {
      p.textContent = "Sunrise and sunset are not known: the model rejects the inputs.";
    } else {
      const parts = [times.sunrise !== null ? "sunrise " + clockOfDay(times.sunrise) : "no sunrise"];
      if (noon) parts.push(noon);
      parts.push(times.sunset !== null ? "sunset " + clockOfDay(times.sunset) : "no sunset");
      const text = parts.join(", ");
      p.textContent = text[0].toUpperCase() + text.slice(1) + " (local time, to the minute).";
    }
  }

  function showHourly(out, columns) {
    const body = $("hourly").tBodies[0];
    body.textContent = "";
    const planeHead = $("hourly").querySelector("th.plane");
    if (planeHead) planeHead.hidden = !columns.includes("poa_global");
    if (!out) return;
    for (let i = 0; i < out.count; i += 60 / out.stepMinutes) {
      const tr = body.insertRow();
      const ok = out.status[i] === 0;
      tr.className = ok ? "" : "night";
      const cells = [Day.clock(out.minute[i]), fixed(out.z[i], 2)];
      for (const name of columns) cells.push(ok ? fixed(out[name][i], 1) : "–");
      cells.push(out.statusText(i));
      for (const c of cells) tr.insertCell().textContent = c;
    }
  }

  // ---- the address -------------------------------------------------------------------------

  function saveState() {
    const q = new URLSearchParams();
    for (const id of STATE) q.set(id, valueOf(id));
    const hash = "#" + q.toString();
    if (location.hash !== hash) history.replaceState(null, "", hash);
  }

  function loadState() {
    const q = new URLSearchParams(location.hash.slice(1));
    for (const id of STATE) if (q.has(id)) setValue(id, q.get(id));
    if (!$("date").value) {
      const now = new Date();
      $("date").value = Day.dateText({ year: now.getFullYear(), month: now.getMonth() + 1, day: now.getDate() });
    }
    if (!q.has("zone")) {
      // The browser's own offset on that day, in hours east.
      const [y, mo, d] = $("date").value.split("-").map(Number);
      $("zone").value = String(-new Date(y, mo - 1, d, 12).getTimezoneOffset() / 60);
    }
  }

  // ---- computing ---------------------------------------------------------------------------

  let last = null; // the inputs of the day shown

  function recompute() {
    for (const id of Object.keys(LABELS)) $(id).removeAttribute("aria-invalid");
    const water = $("water").value === "given";
    for (const e of document.querySelectorAll(".water-given")) e.hidden = !water;
    for (const e of document.querySelectorAll(".water-th")) e.hidden = water;
    for (const id of ["tilt", "azimuth", "transposition"]) $(id).disabled = !$("tilted").checked;
    saveState();

    const input = readInputs();
    for (const id of input.invalid) $(id).setAttribute("aria-invalid", "true");
    let out = null;
    if (!input.errors.length) {
      out = calc.day(input.run, input.day);
      const words = statusMessages(out);
      if (out.status.every((s) => s === Clearsky.REJECTED)) {
        input.errors.push(...words);
        out = null;
      } else {
        input.notes.push(...words);
      }
    }
    showMessages(input.errors, input.notes);
    last = out ? input : null;
    const series = seriesOf(out ? input.run : null);
    ClearskyPlot.draw($("plot"), out || { count: 0, status: [], minute: [] },
      series.map((s) => Object.assign({ values: out ? out[s.name] : [] }, s)));
    showTotals(out, series);
    showSunTimes(out);
    showHourly(out, hourlyOf(out ? input.run : null));
    return out;
  }

  function download() {
    if (!last) return;
    const step = Number($("step").value);
    const out = calc.day(last.run, Object.assign({ stepMinutes: step }, last.day));
    // The geometry's columns always, the plane's with a plane: clearsky-batch's --geometry
    // table, with its plane options.
    const fields = calc.resultFields.filter((_, k) => calc.resultGroups[k] !== "plane" || last.run.plane);
    const text = Day.csv(out, last.date, last.zone, fields);
    const url = URL.createObjectURL(new Blob([text], { type: "text/csv" }));
    const a = document.createElement("a");
    a.href = url;
    a.download = `clearsky-${Day.dateText(last.date)}-${step}min.csv`;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }

  function start(c) {
    calc = c;
    // The plane's inputs, plot line, total and column, where the library has planes.
    $("plane").hidden = !calc.features.plane;
    if (calc.features.plane) {
      const th = document.createElement("th");
      th.className = "plane";
      th.innerHTML = 'plane <span class="unit">W/m²</span>';
      $("hourly").tHead.rows[0].lastElementChild.before(th);
    }
    $("version").textContent = `clearsky library ${calc.version}, in WebAssembly`;
    const example = $("example");
    EXAMPLES.forEach(([name], k) => {
      const o = document.createElement("option");
      o.value = String(k);
      o.textContent = name;
      example.appendChild(o);
    });
    // An example sets the site and the clock of its time zone on the chosen day.
    const applyExample = () => {
      const site = EXAMPLES[Number(example.value)];
      if (!example.value || !site) return;
      [, $("latitude").value, $("longitude").value, $("elevation").value] = site.map(String);
      const zone = zoneOffset(site[4], $("date").value);
      if (zone !== null) $("zone").value = String(zone);
    };
    example.addEventListener("change", () => {
      applyExample();
      recompute();
    });
    loadState();
    // A site or time zone typed leaves the example; a new date keeps it, on that day's clock.
    const own = ["latitude", "longitude", "elevation", "zone"];
    $("inputs").addEventListener("input", (e) => {
      if (own.includes(e.target.id)) example.value = "";
      if (e.target.id === "date") applyExample();
      if (e.target !== example) recompute();
    });
    // Some ways of choosing an option send only a change event.
    $("inputs").addEventListener("change", (e) => {
      if (e.target.tagName === "SELECT" && e.target !== example) recompute();
    });
    $("step").addEventListener("change", saveState);
    $("download").addEventListener("click", download);
    window.addEventListener("hashchange", () => {
      example.value = "";
      loadState();
      recompute();
    });
    recompute();
    document.body.dataset.ready = "true";
  }

  // For scripts and the benchmark: the calculator and the recomputation.
  window.clearskyPage = { get calc() { return calc; }, recompute, readInputs };

  Clearsky.load().then(start, (e) => {
    $("messages").textContent = "The calculator could not start: " + e;
  });
})();
