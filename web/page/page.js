// The page: reads the inputs, computes the day at 1-minute steps on every change, and shows
// the plot, the daily totals, the flags, sunrise and sunset, the hourly table and the
// messages; in the year view, the monthly totals and the comparison of planes. The site is
// typed, chosen from the examples or clicked on the map; its time zone comes from its
// coordinates and the offset of the day from the browser's time zone data. The inputs live in
// the address's fragment (#latitude=...&date=...), so that a link reproduces the view; the
// page needs no server and makes no request.
(function () {
  "use strict";

  const Day = window.ClearskyDay;
  const $ = (id) => document.getElementById(id);

  // Example sites: latitude [deg N], longitude [deg E], elevation [m]. The page opens on the
  // first, on the clock of its own time zone.
  const EXAMPLES = [
    ["Almería, Spain", 36.84, -2.46, 20],
    ["Boulder, Colorado", 40.015, -105.27, 1655],
    ["Tamanrasset, Algeria", 22.79, 5.53, 1377],
    ["Mumbai, India", 19.08, 72.88, 14],
    ["Quito, Ecuador", -0.18, -78.47, 2850],
    ["Sydney, Australia", -33.87, 151.21, 40],
    ["Tromsø, Norway", 69.65, 18.96, 10],
  ];

  // The offset [h east] of the clock of time zone `tz` at noon of the date "YYYY-MM-DD", from
  // the browser's own time zone data, and the zone's name for that day ("Central European
  // Summer Time"); null when the browser does not know the zone.
  function zoneOffset(tz, date) {
    const [y, m, d] = date.split("-").map(Number);
    try {
      const at = new Date(Date.UTC(y, m - 1, d, 12));
      const part = (style) => new Intl.DateTimeFormat("en-US", { timeZone: tz, timeZoneName: style })
        .formatToParts(at).find((p) => p.type === "timeZoneName").value;
      const o = /^GMT(?:([+-])(\d{2}):(\d{2}))?$/.exec(part("longOffset")); // "GMT+02:00", "GMT"
      if (!o) return null;
      const offset = o[1] ? (o[1] === "-" ? -1 : 1) * (Number(o[2]) + Number(o[3]) / 60) : 0;
      return { offset, long: part("long") };
    } catch (e) {
      return null;
    }
  }

  // The time zone at a point [deg] on a date: {name, offset [h east], long} (the sea's zones
  // are Etc/GMT±N, by 15 deg of longitude), or null.
  function siteZone(latitude, longitude, date) {
    if (!(latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180) || !date) return null;
    let name;
    try {
      name = tzlookup(latitude, longitude);
    } catch (e) {
      return null;
    }
    const z = zoneOffset(name, date);
    return z ? Object.assign({ name }, z) : null;
  }

  // The choices of the selects kept in the address, and their defaults.
  const DEFAULTS = { atmosphere: "typical", turbidity: "aod550", water: "given", transposition: "isotropic",
    step: "1", view: "day" };

  // The inputs kept in the address, in its order.
  const STATE = ["latitude", "longitude", "elevation", "date", "zoneoverride", "zone", "atmosphere", "turbidity",
    "aerosol", "water", "w", "t", "rh", "uo", "p", "rog", "step", "tilted", "tilt", "azimuth", "transposition"];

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
  // The typical atmosphere's fields, all filled when the page takes it.
  const TYPICAL_FIELDS = ["uo", "w", "aod", "alfa", "p", "rog"];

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
    // The altitude in metres, as the interface takes it: the typed number itself.
    let altitude = number("elevation");
    within("elevation", altitude, -1000, 100000, " m");
    if (altitude !== null) altitude = Number(text("elevation"));
    const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text("date"));
    if (!m) errors.push("Date is empty."), invalid.push("date");
    // The clock: the site's own zone on the day, or the offset typed over it.
    let zone = null;
    if ($("zoneoverride").checked) {
      zone = number("zone");
      within("zone", zone, -12, 14, " h");
      if (zone !== null && zone >= -12 && zone <= 14 && zone * 4 !== Math.round(zone * 4)) {
        errors.push(`Time zone ${text("zone")} h is not a whole number of quarter hours.`);
        invalid.push("zone");
      }
    } else if (latitude !== null && longitude !== null && m && Math.abs(latitude) <= 90 && Math.abs(longitude) <= 180) {
      const z = siteZone(latitude, longitude, text("date"));
      if (z) zone = z.offset;
      else errors.push("The time zone of this site is not known: give another offset."), invalid.push("zone");
    }

    const typical = $("atmosphere").value === "typical";
    const turbidity = typical ? "aod550" : $("turbidity").value;
    LABELS.aerosol = turbidity === "beta" ? "β" : "AOD at 550 nm";
    const water = typical ? "given" : $("water").value;
    const given = (id, optional) => (typical ? null : number(id, optional));
    const aerosol = given("aerosol");
    const w = water === "given" ? given("w") : null;
    const t = water === "given" ? null : given("t");
    const rh = water === "given" ? null : given("rh");
    const uo = given("uo");
    const p = given("p", true);
    const rog = given("rog");

    if (uo !== null && !(uo >= 0 && uo <= 0.6)) {
      notes.push(`Ozone ${text("uo")} atm-cm lies outside 0 to 0.6: the model takes 0.3 atm-cm.`);
    }
    if (p !== null && p < 100 && p !== 0) {
      notes.push(`Pressure ${text("p")} hPa is below 100: the model estimates it from the elevation.`);
    } else if (p !== null && p > 1100) {
      // A pressure of some ten thousands is one typed in pascals.
      notes.push(`Pressure ${text("p")} hPa lies above 1100: the model takes 1013.25 hPa` +
        (p >= 10000 ? " (is it in Pa? 1 hPa is 100 Pa)." : "."));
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
    const day = { year: date.year, month: date.month, day: date.day };
    let atmosphere = null;
    if (typical) {
      run.typical = TYPICAL_FIELDS;
      atmosphere = calc.typicalAtmosphere(run, date);
    } else {
      Object.assign(day, { uo, rog, p: p === null ? 0 : p });
      day[turbidity === "beta" ? "beta" : "aod"] = aerosol;
      if (water === "given") day.w = w;
      else day.t = t, day.rh = rh;
    }
    return { errors, notes, invalid, run, day, date, zone, atmosphere };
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

  // The inputs in words, by the library's names.
  const INPUT_WORDS = {
    z: "zenith angle", year: "year", month: "month", day: "day", hour: "hour", uo: "ozone", beta: "β",
    alfa1: "Ångström exponent below 0.7 µm", alfa2: "Ångström exponent above 0.7 µm",
    pi01: "single-scattering albedo below 0.7 µm", pi02: "single-scattering albedo above 0.7 µm",
    t: "temperature", rh: "humidity", w: "precipitable water", p: "pressure", rog: "albedo",
    latitude: "latitude", longitude: "longitude", elevation: "elevation", zone: "time zone", no2: "NO₂",
  };

  // The flags of the records of `out` that the model set, in words: the inputs that a rule
  // replaced, and the values below 0.
  function flagWords(out, unit) {
    const replaced = new Map();
    let negative = 0;
    for (let i = 0; i < out.count; i++) {
      for (const name of out.replaced[i]) replaced.set(name, (replaced.get(name) || 0) + 1);
      if (out.status[i] === Clearsky.OK && out.negative[i]) negative++;
    }
    const of = (n) => (n === out.count ? `in every ${unit}` : `in ${n} of ${out.count} ${unit}s`);
    const words = [];
    if (replaced.size) {
      words.push("Replaced by the model's rules (replaced): " + [...replaced].map(([name, n]) =>
        `${INPUT_WORDS[name] || name} (${name}) ${of(n)}`).join(", ") + ".");
    }
    if (negative) {
      words.push(`A value below 0 (negative) ${of(negative)}: a low sun in turbid air, where the model's ` +
        "diffuse falls below 0.");
    }
    return words;
  }

  // The flags of one record, in short words for the hourly table.
  function recordFlags(out, i) {
    const f = out.replaced[i].map((name) => "replaced " + name);
    if (out.status[i] === Clearsky.OK && out.negative[i]) f.push("negative");
    return f.join(", ");
  }

  // The typical atmosphere that the day takes, with its units.
  function typicalWords(a) {
    return `Ozone ${fixed(a.uo, 3)} atm-cm, precipitable water ${fixed(a.w, 2)} cm, AOD at 550 nm ` +
      `${fixed(a.aod550, 3)} (Ångström exponent ${fixed(a.alpha, 2)}), pressure ${fixed(a.p, 1)} hPa, ` +
      `albedo ${fixed(a.rog, 2)}.`;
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
      cells.push(out.statusText(i), recordFlags(out, i));
      for (const c of cells) tr.insertCell().textContent = c;
    }
  }

  // ---- the address -------------------------------------------------------------------------

  function saveState() {
    const q = new URLSearchParams();
    for (const id of STATE) {
      if (id === "zone" && !$("zoneoverride").checked) continue;
      q.set(id, valueOf(id));
    }
    q.set("view", view);
    const hash = "#" + q.toString();
    if (location.hash !== hash) history.replaceState(null, "", hash);
  }

  // Whether "YYYY-MM-DD" names a day of the calendar (years 1 to 9999).
  function realDate(text) {
    const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
    if (!m) return false;
    const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
    const t = new Date(Date.UTC(2000, mo - 1, d));
    t.setUTCFullYear(y);
    return y >= 1 && mo >= 1 && mo <= 12 && t.getUTCMonth() === mo - 1 && t.getUTCDate() === d;
  }

  // The notes of the last link read: what it held that the page could not take.
  let linkNotes = [];

  // The inputs of the address (a link), or the first example on today's date without one.
  // A value that no select offers, or a date that is not one, falls back to the default with
  // a note in words.
  function loadState() {
    const q = new URLSearchParams(location.hash.slice(1));
    linkNotes = [];
    if (![...q.keys()].some((k) => STATE.includes(k))) {
      $("example").value = "0";
      applyExample(false);
    }
    for (const id of STATE) {
      if (!q.has(id)) continue;
      const v = q.get(id);
      const e = $(id);
      if (e.tagName === "SELECT" && ![...e.options].some((o) => o.value === v)) {
        const fallback = DEFAULTS[id];
        e.value = fallback;
        const shown = [...e.options].find((o) => o.value === fallback).textContent;
        linkNotes.push(`The link's ${id} “${v}” is not one of the choices: the page takes ${shown}.`);
      } else if (id === "date" && !realDate(v)) {
        linkNotes.push(`The link's date “${v}” is not a day of the calendar: the page takes today's date.`);
      } else {
        setValue(id, v);
      }
    }
    // A link of an older page gives a zone without saying it overrides the site's.
    if (q.has("zone") && !q.has("zoneoverride")) $("zoneoverride").checked = true;
    view = q.get("view") === "year" ? "year" : "day";
    if (q.has("view") && !["day", "year"].includes(q.get("view"))) {
      linkNotes.push(`The link's view “${q.get("view")}” is not one of the choices: the page shows the day.`);
    }
    if (!realDate($("date").value)) {
      const now = new Date();
      $("date").value = Day.dateText({ year: now.getFullYear(), month: now.getMonth() + 1, day: now.getDate() });
    }
  }

  // An example sets the site; with `keepZone` false, the clock becomes its own zone's.
  function applyExample(keepZone) {
    const site = EXAMPLES[Number($("example").value)];
    if (!$("example").value || !site) return;
    [, $("latitude").value, $("longitude").value, $("elevation").value] = site.map(String);
    if (!keepZone) $("zoneoverride").checked = false;
  }

  // ---- computing ---------------------------------------------------------------------------

  let last = null; // the inputs of the day shown
  let view = "day"; // "day" or "year"
  let map = null;
  let lastYear = null; // the year shown, with its inputs

  // The site's zone on the day in words, and the offset field following it unless overridden.
  function showZone() {
    const lat = Day.parseFloat32($("latitude").value), lon = Day.parseFloat32($("longitude").value);
    const z = siteZone(lat, lon, $("date").value);
    const override = $("zoneoverride").checked;
    $("zone").disabled = !override;
    if (!z) {
      $("zonename").textContent = "not known here: give an offset";
      return;
    }
    $("zonename").textContent = `${z.name}, UTC${Day.offsetText(z.offset)} that day (${z.long})`;
    if (!override) $("zone").value = String(z.offset);
  }

  function recompute() {
    for (const id of Object.keys(LABELS)) $(id).removeAttribute("aria-invalid");
    const typical = $("atmosphere").value === "typical";
    for (const e of document.querySelectorAll(".given-only")) e.hidden = typical;
    for (const e of document.querySelectorAll(".typical-only")) e.hidden = !typical;
    const water = $("water").value === "given";
    for (const e of document.querySelectorAll(".water-given")) e.hidden = !water;
    for (const e of document.querySelectorAll(".water-th")) e.hidden = water;
    for (const id of ["tilt", "azimuth", "transposition"]) $(id).disabled = !$("tilted").checked;
    showZone();
    map.show(Day.parseFloat32($("latitude").value), Day.parseFloat32($("longitude").value));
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
    showMessages(input.errors, linkNotes.concat(input.notes));
    last = out ? input : null;
    $("typical").textContent = input.atmosphere ? typicalWords(input.atmosphere) : "–";
    $("flags").textContent = out ? flagWords(out, "minute").join(" ") : "";
    const series = seriesOf(out ? input.run : null);
    ClearskyPlot.draw($("plot"), out || { count: 0, status: [], minute: [] },
      series.map((s) => Object.assign({ values: out ? out[s.name] : [] }, s)));
    showTotals(out, series);
    showSunTimes(out);
    showHourly(out, hourlyOf(out ? input.run : null));
    showView();
    return out;
  }

  // ---- the year ------------------------------------------------------------------------------

  function showView() {
    for (const b of document.querySelectorAll(".views button")) {
      b.setAttribute("aria-selected", String(b.dataset.view === view));
    }
    $("dayview").hidden = view !== "day";
    $("yearview").hidden = view !== "year";
    if (view === "year") showYear();
  }

  // The year of the day's inputs (its date's year, the day's clock all year): computed again
  // only when the inputs change.
  function showYear() {
    const key = last ? JSON.stringify([last.run, last.day.uo, last.day.aod, last.day.beta, last.day.w, last.day.t,
      last.day.rh, last.day.p, last.day.rog, last.date.year]) : null;
    if (lastYear && lastYear.key === key) return lastYear.year;
    lastYear = null;
    for (const id of ["yearchart", "tiltchart"]) {
      const svg = $(id);
      while (svg.firstChild) svg.removeChild(svg.firstChild);
    }
    for (const id of ["monthly", "besttilt"]) {
      for (const part of $(id).querySelectorAll("tbody, tfoot")) part.textContent = "";
    }
    if (!last) {
      $("yeartitle").textContent = "The year";
      return null;
    }
    const fields = Object.assign({}, last.day);
    delete fields.year, delete fields.month, delete fields.day;
    const year = ClearskyYear.compute(calc, last.run, fields, last.date.year, last.zone);
    lastYear = { key, year };
    const series = seriesOf(last.run);
    $("yeartitle").textContent = `The year ${year.year}`;
    $("yearstep").textContent = `Every ${ClearskyYear.STEP} minutes of every day (at 00:05, 00:15, …), on the ` +
      `clock UTC${Day.offsetText(year.zone)} all year, each value standing for its ${ClearskyYear.STEP} minutes; ` +
      (last.run.typical ? "the typical atmosphere of each day. " : "the atmosphere given, every day. ") +
      `Computed in ${Math.round(year.ms)} ms.`;
    ClearskyYear.drawMonths($("yearchart"), year, series);
    const head = $("monthly").tHead;
    head.innerHTML = "<tr><th>month</th>" + series.map((s) =>
      `<th>${s.label.split(" ")[0]} <span class="unit">kWh/m²</span></th>`).join("") + "</tr>";
    const body = $("monthly").tBodies[0];
    for (let m = 0; m < 12; m++) {
      const tr = body.insertRow();
      tr.insertCell().textContent = ClearskyYear.MONTHS[m];
      for (const s of series) {
        const td = tr.insertCell();
        td.dataset.quantity = s.name;
        td.textContent = year.monthly[s.name][m].toFixed(2);
      }
    }
    const foot = $("monthly").tFoot.insertRow();
    foot.insertCell().outerHTML = "<th>year</th>";
    for (const s of series) {
      const td = foot.insertCell();
      td.dataset.quantity = s.name;
      td.textContent = year.annual[s.name].toFixed(1);
    }

    const sweep = year.sweep;
    $("sweepstep").textContent = `The annual total on a plane facing ${sweep.azimuth}° from north against its ` +
      `tilt (every 5°), by each sky model: every hour at half past, on every ${ClearskyYear.SWEEP_DAYS}th day ` +
      `from 1 January, each value standing for ${ClearskyYear.SWEEP_DAYS} hours.`;
    ClearskyYear.drawTilts($("tiltchart"), year);
    const best = $("besttilt").tBodies[0];
    const planeTilt = last.run.plane ? last.run.plane.tilt : null;
    for (const [model, label] of ClearskyYear.MODELS) {
      const tr = best.insertRow();
      tr.dataset.model = model;
      const totals = sweep.totals[model];
      const k = sweep.tilts.indexOf(sweep.best[model]);
      // The plane's own tilt, between the sweep's tilts: the nearer one.
      const near = planeTilt === null ? -1 : Math.round(Math.min(planeTilt, 90) / 5);
      for (const c of [label, sweep.best[model] + "°", totals[k].toFixed(0) + " kWh/m²",
        near < 0 || planeTilt > 90 ? "–" : `${totals[near].toFixed(0)} kWh/m² at ${sweep.tilts[near]}°`]) {
        tr.insertCell().textContent = c;
      }
    }
    return year;
  }

  // ---- downloads -------------------------------------------------------------------------------

  function save(blob, name) {
    const url = URL.createObjectURL(blob);
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }

  function download() {
    if (!last) return;
    const step = Number($("step").value);
    const out = calc.day(last.run, Object.assign({ stepMinutes: step }, last.day));
    // The geometry's columns always, the plane's with a plane: clearsky-batch's --geometry
    // table, with its plane options.
    const fields = calc.resultFields.filter((_, k) => calc.resultGroups[k] !== "plane" || last.run.plane);
    const text = Day.csv(out, last.date, last.zone, fields);
    save(new Blob([text], { type: "text/csv" }), `clearsky-${Day.dateText(last.date)}-${step}min.csv`);
  }

  // The drawing `id` as SVG or PNG, named `name`.
  function saveDrawing(id, name, png) {
    if (!last) return;
    const svg = $(id);
    if (!png) {
      save(new Blob([ClearskyPlot.svgText(svg)], { type: "image/svg+xml" }), name + ".svg");
      return;
    }
    ClearskyPlot.pngBlob(svg, 2).then((b) => save(b, name + ".png"),
      (e) => showMessages([`The PNG could not be made: ${e.message}.`], []));
  }

  function start(c) {
    calc = c;
    // The plane's inputs, plot line, total and column, where the library has planes.
    $("plane").hidden = !calc.features.plane;
    if (calc.features.plane) {
      const th = document.createElement("th");
      th.className = "plane";
      th.innerHTML = 'plane <span class="unit">W/m²</span>';
      const cells = $("hourly").tHead.rows[0].cells;
      cells[cells.length - 2].before(th);
    }
    $("version").textContent = `clearsky library ${calc.version}, in WebAssembly`;
    const example = $("example");
    EXAMPLES.forEach(([name], k) => {
      const o = document.createElement("option");
      o.value = String(k);
      o.textContent = name;
      example.appendChild(o);
    });
    map = ClearskyMap.create($("map"), (lat, lon) => {
      $("latitude").value = String(lat);
      $("longitude").value = String(lon);
      example.value = "";
      linkNotes = [];
      recompute();
    });
    example.addEventListener("change", () => {
      applyExample(false);
      linkNotes = [];
      recompute();
    });
    loadState();
    // A site typed leaves the example, and so does a new offset.
    const own = ["latitude", "longitude", "elevation"];
    $("inputs").addEventListener("input", (e) => {
      if (own.includes(e.target.id)) example.value = "";
      if (e.target !== example) linkNotes = [], recompute();
    });
    // Some ways of choosing an option send only a change event.
    $("inputs").addEventListener("change", (e) => {
      if ((e.target.tagName === "SELECT" || e.target.type === "checkbox") && e.target !== example) recompute();
    });
    $("locate").addEventListener("click", () => {
      // The browser's geolocation, which a user or a browser may refuse.
      const fail = (why) => showMessages([], [`Your location is not known: ${why}.`]);
      if (!navigator.geolocation) return fail("this browser does not give it");
      navigator.geolocation.getCurrentPosition((pos) => {
        $("latitude").value = String(Math.round(pos.coords.latitude * 100) / 100);
        $("longitude").value = String(Math.round(pos.coords.longitude * 100) / 100);
        example.value = "";
        recompute();
      }, (e) => fail(e.message || "refused"), { timeout: 10000 });
    });
    $("step").addEventListener("change", saveState);
    $("download").addEventListener("click", download);
    $("plot-svg").addEventListener("click", () => saveDrawing("plot", `clearsky-${$("date").value}-day`, false));
    $("plot-png").addEventListener("click", () => saveDrawing("plot", `clearsky-${$("date").value}-day`, true));
    const yearName = () => `clearsky-${last ? last.date.year : ""}-year`;
    $("year-svg").addEventListener("click", () => saveDrawing("yearchart", yearName(), false));
    $("year-png").addEventListener("click", () => saveDrawing("yearchart", yearName(), true));
    $("year-csv").addEventListener("click", () => {
      const year = showYear();
      if (year) save(new Blob([ClearskyYear.csv(year, seriesOf(last.run))], { type: "text/csv" }), yearName() + ".csv");
    });
    for (const b of document.querySelectorAll(".views button")) {
      b.addEventListener("click", () => {
        view = b.dataset.view;
        saveState();
        showView();
      });
    }
    window.addEventListener("hashchange", () => {
      example.value = "";
      loadState();
      recompute();
    });
    recompute();
    document.body.dataset.ready = "true";
  }

  // For scripts and the benchmark: the calculator and the recomputation.
  window.clearskyPage = { get calc() { return calc; }, recompute, readInputs, showYear,
    get last() { return last; } };

  Clearsky.load().then(start, (e) => {
    $("messages").textContent = "The calculator could not start: " + e;
  });
})();
