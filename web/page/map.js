// The world map of the site: Natural Earth's countries at 1:110m (ClearskyWorld, TopoJSON,
// bundled in vendor.js) drawn as SVG by d3-geo on the equirectangular projection, so that a
// point of the map is a latitude and longitude in proportion: x from -180 deg at the left to
// 180 deg at the right, y from 90 deg at the top to -90 deg at the bottom. A click or a tap
// gives the site; a marker shows it.
(function (root) {
  "use strict";

  const NS = "http://www.w3.org/2000/svg";
  const W = 720, H = 360;

  function el(name, attrs) {
    const e = document.createElementNS(NS, name);
    for (const k of Object.keys(attrs || {})) e.setAttribute(k, attrs[k]);
    return e;
  }

  // Draws the map into `svg` and calls `onPick(latitude, longitude)` [deg] on a click. Returns
  // {show(latitude, longitude)}, which moves the marker.
  function create(svg, onPick) {
    const projection = d3.geoEquirectangular().scale(W / (2 * Math.PI)).translate([W / 2, H / 2]);
    const path = d3.geoPath(projection);
    svg.setAttribute("viewBox", `0 0 ${W} ${H}`);
    svg.appendChild(el("rect", { x: 0, y: 0, width: W, height: H, class: "sea" }));
    svg.appendChild(el("path", { d: path(d3.geoGraticule10()), class: "graticule" }));
    const world = root.ClearskyWorld;
    svg.appendChild(el("path", { d: path(topojson.feature(world, world.objects.land)), class: "land" }));
    svg.appendChild(el("path", { d: path(topojson.mesh(world, world.objects.countries, (a, b) => a !== b)),
      class: "borders" }));
    const marker = el("g", { class: "marker", visibility: "hidden" });
    marker.appendChild(el("circle", { r: 7, class: "halo" }));
    marker.appendChild(el("circle", { r: 3.5, class: "dot" }));
    svg.appendChild(marker);

    svg.addEventListener("click", (e) => {
      // The click in the map's own units (through the drawing's transform on the screen, its
      // border and scale included), then the projection's inverse.
      const point = svg.createSVGPoint();
      point.x = e.clientX, point.y = e.clientY;
      const { x, y } = point.matrixTransform(svg.getScreenCTM().inverse());
      const [lon, lat] = projection.invert([x, y]);
      // To 0.01 deg: finer than a point of the map (0.5 deg at its width).
      const round = (v, lo, hi) => Math.min(hi, Math.max(lo, Math.round(v * 100) / 100));
      onPick(round(lat, -90, 90), round(lon, -180, 180));
    });

    return {
      show(latitude, longitude) {
        if (!(Number.isFinite(latitude) && Number.isFinite(longitude))) {
          marker.setAttribute("visibility", "hidden");
          return;
        }
        const [x, y] = projection([longitude, latitude]);
        marker.setAttribute("transform", `translate(${x.toFixed(1)} ${y.toFixed(1)})`);
        marker.setAttribute("visibility", "visible");
      },
    };
  }

  root.ClearskyMap = { create };
})(typeof window !== "undefined" ? window : globalThis);
