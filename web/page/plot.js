// The day's irradiance against the local time, drawn as plain SVG: a few lines over a 24-hour
// axis need no plotting library, and SVG scales with the page and prints sharply.
(function (root) {
  "use strict";

  const NS = "http://www.w3.org/2000/svg";
  const W = 720, H = 320;
  const M = { left: 56, right: 16, top: 16, bottom: 40 };

  function el(name, attrs, text) {
    const e = document.createElementNS(NS, name);
    for (const k of Object.keys(attrs || {})) e.setAttribute(k, attrs[k]);
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // A round upper bound of the axis for values up to `max` [W/m2], and its grid step.
  function axis(max) {
    const step = max > 600 ? 200 : max > 200 ? 100 : 50;
    return { top: max > 0 ? Math.ceil(max / step) * step : step * 2, step };
  }

  // Draws `series` ([{name, label, values, className}]) of the day `out` into `svg`; records
  // that are not modelled break the lines. Returns the number of points drawn.
  function draw(svg, out, series) {
    while (svg.firstChild) svg.removeChild(svg.firstChild);
    svg.setAttribute("viewBox", `0 0 ${W} ${H}`);
    const pw = W - M.left - M.right, ph = H - M.top - M.bottom;
    let max = 0;
    for (const s of series) {
      for (let i = 0; i < out.count; i++) if (out.status[i] === 0 && s.values[i] > max) max = s.values[i];
    }
    const { top, step } = axis(max);
    const x = (minute) => M.left + (pw * minute) / 1440;
    const y = (v) => M.top + ph - (ph * v) / top;

    // Axes and grid: every 3 hours, and every `step` W/m2.
    const grid = el("g", { class: "grid" });
    for (let h = 0; h <= 24; h += 3) {
      grid.appendChild(el("line", { x1: x(h * 60), x2: x(h * 60), y1: M.top, y2: M.top + ph }));
      grid.appendChild(el("text", { x: x(h * 60), y: H - M.bottom + 18, "text-anchor": "middle" },
        String(h).padStart(2, "0") + ":00"));
    }
    for (let v = 0; v <= top; v += step) {
      grid.appendChild(el("line", { x1: M.left, x2: M.left + pw, y1: y(v), y2: y(v) }));
      grid.appendChild(el("text", { x: M.left - 6, y: y(v) + 4, "text-anchor": "end" }, String(Math.round(v))));
    }
    grid.appendChild(el("text", { x: 14, y: M.top + ph / 2, transform: `rotate(-90 14 ${M.top + ph / 2})`,
      "text-anchor": "middle" }, "W/m²"));
    grid.appendChild(el("text", { x: M.left + pw / 2, y: H - 4, "text-anchor": "middle" }, "local time"));
    svg.appendChild(grid);

    let points = 0;
    series.forEach((s, k) => {
      let d = "", open = false;
      for (let i = 0; i < out.count; i++) {
        if (out.status[i] !== 0) {
          open = false;
          continue;
        }
        d += (open ? "L" : "M") + x(out.minute[i]).toFixed(1) + " " + y(s.values[i]).toFixed(1);
        open = true;
        points++;
      }
      svg.appendChild(el("path", { d: d || "M0 0", class: "series " + s.className, "data-series": s.name }));
      // The legend, top right.
      const ly = M.top + 10 + 18 * k, lx = M.left + pw - 150;
      svg.appendChild(el("line", { x1: lx, x2: lx + 22, y1: ly, y2: ly, class: "series " + s.className }));
      svg.appendChild(el("text", { x: lx + 28, y: ly + 4, class: "legend" }, s.label));
    });
    if (points === 0) {
      svg.appendChild(el("text", { x: M.left + pw / 2, y: M.top + ph / 2, "text-anchor": "middle",
        class: "empty" }, "no modelled values"));
    }
    return points;
  }

  // The properties that the page's style sheet gives the drawings, written into each element
  // of a copy so that the SVG file looks the same outside the page.
  const STYLED = ["fill", "stroke", "stroke-width", "stroke-dasharray", "font-size", "font-family", "font-weight",
    "opacity", "visibility"];

  // The drawing in `svg` as a standalone SVG file's text, at its own size (the viewBox).
  function svgText(svg) {
    const copy = svg.cloneNode(true);
    const from = [svg, ...svg.querySelectorAll("*")], to = [copy, ...copy.querySelectorAll("*")];
    from.forEach((e, k) => {
      const cs = getComputedStyle(e);
      to[k].setAttribute("style", STYLED.map((p) => `${p}:${cs.getPropertyValue(p)}`).join(";"));
    });
    const [, , w, h] = svg.getAttribute("viewBox").split(" ").map(Number);
    copy.setAttribute("xmlns", NS);
    copy.setAttribute("width", w);
    copy.setAttribute("height", h);
    copy.removeAttribute("class");
    return '<?xml version="1.0" encoding="UTF-8"?>\n' + new XMLSerializer().serializeToString(copy) + "\n";
  }

  // The drawing as a PNG image `scale` times the viewBox's size, on white: a Promise of a Blob.
  function pngBlob(svg, scale) {
    scale = scale || 2;
    const [, , w, h] = svg.getAttribute("viewBox").split(" ").map(Number);
    return new Promise((resolve, reject) => {
      const img = new Image();
      img.onload = () => {
        const canvas = document.createElement("canvas");
        canvas.width = w * scale, canvas.height = h * scale;
        const g = canvas.getContext("2d");
        g.fillStyle = "#fff";
        g.fillRect(0, 0, canvas.width, canvas.height);
        g.drawImage(img, 0, 0, canvas.width, canvas.height);
        canvas.toBlob((b) => (b ? resolve(b) : reject(new Error("no PNG"))), "image/png");
      };
      img.onerror = () => reject(new Error("the drawing could not be rendered"));
      img.src = "data:image/svg+xml;charset=utf-8," + encodeURIComponent(svgText(svg));
    });
  }

  root.ClearskyPlot = { draw, svgText, pngBlob };
})(typeof window !== "undefined" ? window : globalThis);
