"""The page's figures, in one run: a day at 1-minute steps (1,440 records) computed in the page
in headless chromium, the same records by the WebAssembly library under node and by the
native library, the year view (its 52,560 records and the comparison of planes) in the page,
and the bytes that the page loads, by part, as they lie and compressed as a server sends them.

    web_bench.py WEB_BUILD NATIVE_EQUALITY_STUDY

The target figures are the median of 20 single computations of the day in the page (below
5 ms), the median of 7 computations of the year view, drawing included (below 300 ms), and
the page's transfer, compressed (below 700 kB). The
ratios compare medians too: of 20 blocks of 50 computations in the page (the browser's clock
counts in steps of 0.1 ms), and of 200 single computations by the native library and by the
WebAssembly library under node. On a machine that other work shares, each such median is
taken in several rounds, the programs in turn, and the lowest round counts: the one least
disturbed.
"""
import gzip
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web", "tests"))
import chromium  # noqa: E402

# The records of `equality_study day`: Almeria on 21 June 2026, summer time, AOD 0.1 at 550 nm,
# horizontal (no plane).
STATE = ("latitude=36.84&longitude=-2.46&elevation=20&date=2026-06-21&zone=2&turbidity=aod550"
         "&zoneoverride=1&atmosphere=given&aerosol=0.1&water=given&w=1.5&uo=0.3&p=&rog=0.2&step=1&tilted=0")

MEASURE = """
const page = window.clearskyPage, calc = page.calc;
const input = page.readInputs();
const day = () => calc.day(input.run, input.day);
const median = (a) => a.slice().sort((x, y) => x - y)[a.length >> 1];
const single = [], block = [], redraw = [];
for (let k = 0; k < 5; k++) day();  // warm-up
for (let k = 0; k < 20; k++) {
  const t0 = performance.now(); day(); single.push(performance.now() - t0);
}
for (let round = 0; round < 5; round++) {
  const times = [];
  for (let k = 0; k < 20; k++) {
    const t0 = performance.now(); for (let j = 0; j < 50; j++) day();
    times.push((performance.now() - t0) / 50);
  }
  block.push(median(times));
}
for (let k = 0; k < 20; k++) {
  const t0 = performance.now(); page.recompute(); redraw.push(performance.now() - t0);
}
// The year view of the page's first view (the typical atmosphere, a plane tilted 30 deg to the
// south, Perez): computed afresh each time (the page keeps the last year), then drawn.
document.getElementById("atmosphere").value = "typical";
document.getElementById("tilted").checked = true;
document.getElementById("transposition").value = "perez";
page.recompute();
const yinput = page.readInputs();
const year = [], yearCompute = [];
const fields = Object.assign({}, yinput.day);
delete fields.year, delete fields.month, delete fields.day;
for (let k = 0; k < 8; k++) {
  const t0 = performance.now();
  const y = ClearskyYear.compute(calc, yinput.run, fields, yinput.date.year, yinput.zone);
  const t1 = performance.now();
  ClearskyYear.drawMonths(document.getElementById("yearchart"), y, [{name: "Glo", className: "ghi", label: "GHI"},
    {name: "DNI", className: "dni", label: "DNI"}, {name: "Dif", className: "dhi", label: "DHI"}]);
  ClearskyYear.drawTilts(document.getElementById("tiltchart"), y);
  if (k > 0) year.push(performance.now() - t0), yearCompute.push(t1 - t0);  // the first warms up
}
return {count: day().count, single: median(single), block: Math.min(...block),
        redraw: median(redraw), year: median(year), yearCompute: median(yearCompute)};
"""


def native_us(command):
    out = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    return float(out.split()[0])


def main():
    web_build, native = sys.argv[1], sys.argv[2]
    site = os.path.join(web_build, "site")
    driver, profile = chromium.start()
    try:
        driver.get("file://" + os.path.abspath(os.path.join(site, "index.html")) + "#" + STATE)
        for _ in range(200):
            if driver.execute_script("return document.body.dataset.ready === 'true'"):
                break
            time.sleep(0.05)
        page = driver.execute_script(MEASURE)
    finally:
        driver.quit()
        subprocess.run(["rm", "-rf", profile])

    native_rounds, node_rounds = [], []
    for _ in range(7):
        native_rounds.append(native_us([native, "day", "200"]))
        node_rounds.append(native_us(["node", os.path.join(web_build, "web", "equality_study.js"),
                                      "day", "200"]))
    native_day, node_day = min(native_rounds), min(node_rounds)

    print("A day of %d records at 1-minute steps (median):" % page["count"])
    print("  page, one computation        %8.3f ms   (target < 5 ms)" % page["single"])
    print("  page, computation in a block %8.3f ms" % page["block"])
    print("  page, inputs to screen       %8.3f ms   (read, compute, plot, totals, table)" % page["redraw"])
    print("  WebAssembly under node       %8.3f ms" % (node_day / 1000))
    print("  native library               %8.3f ms" % (native_day / 1000))
    print("  ratio page / native          %8.2f" % (page["block"] * 1000 / native_day))
    print("  ratio WebAssembly / native   %8.2f   (the library alone, under node)" % (node_day / native_day))
    print("The year view, typical atmosphere (median of 7):")
    print("  computed and drawn           %8.1f ms   (target < 300 ms)" % page["year"])
    print("  computed                     %8.1f ms" % page["yearCompute"])
    total = packed = 0
    print("The page's files (as they lie; compressed by gzip -9, as a server sends them):")
    for name in sorted(os.listdir(site)):
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        size, small = len(data), len(gzip.compress(data, 9))
        total += size
        packed += small
        print("  %-18s %8d bytes %8d compressed" % (name, size, small))
    print("  %-18s %8d bytes %8d compressed   (target: transfer < 700 kB)" % ("total", total, packed))

if __name__ == "__main__":
    main()
