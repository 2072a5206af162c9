// Writes the page's third-party scripts and map data into one script, vendor.js, and their
// licences into LICENSES.txt, from the npm packages installed from web/package-lock.json
// (npm ci). A page opened from file:// cannot fetch a JSON file, so the map's TopoJSON is
// bundled as a script that sets `ClearskyWorld`.
//
//   node bundle.js NODE_MODULES OUT_DIR
"use strict";
const fs = require("node:fs");
const path = require("node:path");

const [modules, out] = process.argv.slice(2);
if (!modules || !out) throw new Error("usage: node bundle.js NODE_MODULES OUT_DIR");
const read = (file) => fs.readFileSync(path.join(modules, file), "utf8");

// The drawing of the map (d3-geo over d3-array), TopoJSON to GeoJSON (topojson-client), the
// time zone of a point (tz-lookup, which defines the global function `tzlookup`), and Natural
// Earth's countries at 1:110m.
const parts = [
  ["d3-array", "d3-array/dist/d3-array.min.js"],
  ["d3-geo", "d3-geo/dist/d3-geo.min.js"],
  ["topojson-client", "topojson-client/dist/topojson-client.min.js"],
  ["@photostructure/tz-lookup", "@photostructure/tz-lookup/tz.js"],
];
let script = "";
for (const [name, file] of parts) {
  const version = JSON.parse(read(path.join(name, "package.json"))).version;
  script += `// ${name} ${version}\n${read(file).trim()}\n`;
}
const world = JSON.parse(read("world-atlas/countries-110m.json"));
script += "// world-atlas countries-110m.json (Natural Earth 1:110m)\n";
script += `var ClearskyWorld = ${JSON.stringify(world)};\n`;
fs.writeFileSync(path.join(out, "vendor.js"), script);

let licences = "The page bundles these packages in vendor.js, each under its own licence.\n" +
  "The map is Natural Earth's (public domain), as the world-atlas package redistributes it.\n";
for (const name of ["d3-array", "internmap", "d3-geo", "topojson-client", "@photostructure/tz-lookup",
  "world-atlas"]) {
  const dir = path.join(modules, name);
  const pkg = JSON.parse(fs.readFileSync(path.join(dir, "package.json"), "utf8"));
  const file = fs.readdirSync(dir).find((f) => /^licen[cs]e/i.test(f));
  licences += `\n==== ${name} ${pkg.version} (${pkg.license}) ====\n`;
  licences += file ? fs.readFileSync(path.join(dir, file), "utf8").trim() + "\n" : "";
}
fs.writeFileSync(path.join(out, "LICENSES.txt"), licences);
