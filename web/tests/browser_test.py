"""The page in a real browser: Debian's chromium, headless, driven through chromedriver.

The page is opened from file:// as a user opens it. The test types a site, a date, an
atmosphere and a tilted plane, and checks what the page shows against clearsky-batch on the
same inputs: the downloaded CSV byte for byte, the hourly table and the daily totals worked
out here from the table program's minutes, and sunrise, solar noon and sunset against the
native library's (the equality study's `sun`). Then it checks that the plot is drawn and
follows an input, that the plane can be left out, that bad values give a message and no NaN,
that the address reproduces the view, and it takes a screenshot.

    browser_test.py SITE_DIR CLEARSKY_BATCH [--study EQUALITY_STUDY] [--screenshot PNG]
"""
import argparse
import csv
import io
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import chromium

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait

ARGS = None

# The inputs typed into the page, and the same as options of the table program.
SITE = {"latitude": "40.015", "longitude": "-105.27", "elevation": "1655", "zone": "-7"}
DATE = "2026-03-20"
ATMOSPHERE = {"aerosol": "0.08", "t": "12", "rh": "40", "uo": "0.31", "p": "840", "rog": "0.25"}
PLANE = {"tilt": "27.5", "azimuth": "165", "transposition": "perez"}


def batch_day(step, site=SITE, atmosphere=ATMOSPHERE, date=DATE, turbidity="beta", plane=PLANE):
    """clearsky-batch's table of the day at `step` minutes with the geometry's columns (and
    the plane's, unless `plane` is None), as text."""
    zone = float(site["zone"])
    sign = "-" if zone < 0 else "+"
    offset = "%s%02d:%02d" % (sign, int(abs(zone)), round(abs(zone) * 60) % 60)
    rows = ["time"] + ["%sT%02d:%02d%s" % (date, m // 60, m % 60, offset)
                       for m in range(0, 1440, step)]
    options = ["--latitude", site["latitude"], "--longitude", site["longitude"],
               "--altitude", site["elevation"],
               "--set", "%s=%s" % (turbidity, atmosphere["aerosol"])]
    for name in ("t", "rh", "uo", "p", "rog"):
        options += ["--set", "%s=%s" % (name, atmosphere[name])]
    options.append("--geometry")
    if plane:
        options += ["--tilt", plane["tilt"], "--surface-azimuth", plane["azimuth"],
                    "--transposition", plane["transposition"]]
    done = subprocess.run([ARGS.batch] + options, input="\n".join(rows) + "\n",
                          capture_output=True, text=True, check=True)
    return done.stdout


def table(text):
    return list(csv.DictReader(io.StringIO(text)))


def clock(minute):
    """Minutes after midnight as the page writes them, with the day when it is another."""
    day = " the day before" if minute < 0 else " the day after" if minute >= 1440 else ""
    return "%02d:%02d%s" % (minute % 1440 // 60, minute % 60, day)


def sun_text(site, date):
    """What the page says of the sun's times, from the native library's times of the day."""
    y, m, d = date.split("-")
    out = subprocess.run([ARGS.study, "sun", site["latitude"], site["longitude"],
                          site["elevation"], site["zone"], y, m, d],
                         capture_output=True, text=True, check=True).stdout.split()
    daylight = int(out[0])
    noon, sunrise, sunset = (None if v == "nan" else math.floor(float(v) * 60 + 0.5)
                             for v in out[1:])
    if daylight == 1:
        return "The sun stays above the horizon all day; solar noon %s." % clock(noon)
    if daylight == 2:
        return "The sun stays below the horizon all day; solar noon %s." % clock(noon)
    rise = "Sunrise " + clock(sunrise) if sunrise is not None else "No sunrise"
    set_ = "sunset " + clock(sunset) if sunset is not None else "no sunset"
    return "%s, solar noon %s, %s (local time, to the minute)." % (rise, clock(noon), set_)


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.driver, cls.profile = chromium.start()
        cls.downloads = tempfile.mkdtemp(prefix="clearsky-downloads-")
        cls.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                   {"behavior": "allow", "downloadPath": cls.downloads})
        cls.url = "file://" + os.path.abspath(os.path.join(ARGS.site, "index.html"))

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)
        shutil.rmtree(cls.downloads, ignore_errors=True)

    # ---- driving the page ----

    def open(self, url=None):
        # From a blank page: a new fragment alone would not load the page again.
        self.driver.get("about:blank")
        self.driver.get(url or self.url)
        WebDriverWait(self.driver, 20).until(
            lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))

    def type(self, element_id, text):
        field = self.driver.find_element(By.ID, element_id)
        field.clear()  # clears without an input event; the keys typed then send theirs
        field.send_keys(text if text else " \b")

    def choose(self, element_id, value):
        Select(self.driver.find_element(By.ID, element_id)).select_by_value(value)

    def check(self, element_id, on):
        box = self.driver.find_element(By.ID, element_id)
        if box.is_selected() != on:
            box.click()

    def set_date(self, value):
        # A date field's keys follow the browser's locale; its value is set as a script does.
        self.driver.execute_script(
            "const e = document.getElementById('date'); e.value = arguments[0];"
            "e.dispatchEvent(new Event('input', {bubbles: true}));", value)

    def enter_day(self):
        self.open()
        for k, v in SITE.items():
            self.type(k, v)
        self.set_date(DATE)
        self.choose("turbidity", "beta")
        self.choose("water", "temperature_humidity")
        for k, v in ATMOSPHERE.items():
            self.type(k, v)
        self.check("tilted", True)
        self.type("tilt", PLANE["tilt"])
        self.type("azimuth", PLANE["azimuth"])
        self.choose("transposition", PLANE["transposition"])

    def text(self, element_id):
        return self.driver.find_element(By.ID, element_id).text

    def messages(self):
        return self.text("messages")

    def totals(self):
        cells = self.driver.find_elements(By.CSS_SELECTOR, "#totals td[data-quantity]")
        return {c.get_attribute("data-quantity"): c.text for c in cells}

    def plot_path(self, series):
        return self.driver.find_element(
            By.CSS_SELECTOR, "#plot path[data-series='%s']" % series).get_attribute("d")

    def plot_series(self):
        return [p.get_attribute("data-series")
                for p in self.driver.find_elements(By.CSS_SELECTOR, "#plot path[data-series]")]

    def download(self, step):
        self.choose("step", str(step))
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))
        self.driver.find_element(By.ID, "download").click()
        path = os.path.join(self.downloads, "clearsky-%s-%dmin.csv" % (DATE, step))
        for _ in range(100):
            if os.path.exists(path):
                with open(path) as f:
                    return f.read()
            time.sleep(0.1)
        self.fail("no CSV downloaded: %s" % os.listdir(self.downloads))

    def assert_no_nan(self):
        body = self.driver.find_element(By.TAG_NAME, "body").text
        self.assertNotIn("NaN", body)
        self.assertNotIn("undefined", body)

    # ---- the tests ----

    def test_values_equal_the_table_program(self):
        self.enter_day()
        self.assertEqual(self.messages(), "")
        # The downloads, byte for byte, at each step.
        for step in (1, 5, 15):
            self.assertEqual(self.download(step), batch_day(step), "step %d" % step)

        minutes = table(batch_day(1))
        # The hourly table: the values of the full hours, with the page's decimals.
        rows = self.driver.find_elements(By.CSS_SELECTOR, "#hourly tbody tr")
        self.assertEqual(len(rows), 24)
        for hour, row in enumerate(rows):
            cells = [c.text for c in row.find_elements(By.TAG_NAME, "td")]
            expected = minutes[60 * hour]
            self.assertEqual(cells[0], "%02d:00" % hour)
            self.assertEqual(cells[6], expected["status"])
            for cell, name in zip(cells[2:6], ("DNI", "Dif", "Glo", "poa_global")):
                if expected["status"] == "ok":
                    self.assertAlmostEqual(float(cell), float(expected[name]), delta=0.05 + 1e-6)
                else:
                    self.assertEqual(cell, "–")

        # The daily totals: every minute's value over one minute [kWh/m2].
        shown = self.totals()
        for name in ("Glo", "DNI", "Dif", "poa_global"):
            total = sum(float(r[name]) for r in minutes if r["status"] == "ok") / 60 / 1000
            self.assertAlmostEqual(float(shown[name]), total, delta=0.005 + 1e-9, msg=name)
        self.assertGreater(float(shown["Glo"]), 3)
        # At the equinox a plane tilted towards the south gets more than the horizontal.
        self.assertGreater(float(shown["poa_global"]), float(shown["Glo"]) + 0.3)

        # Sunrise, solar noon and sunset: the library's, to the minute; the sun is up at the
        # table program's first and last minutes of daylight, near them.
        self.assertEqual(self.text("suntimes"), sun_text(SITE, DATE))
        self.assertRegex(self.text("suntimes"), r"^Sunrise 06:\d\d, solar noon 12:\d\d, sunset 18:\d\d ")

    def test_the_plane_can_be_left_out(self):
        self.enter_day()
        self.assertEqual(self.plot_series(), ["Glo", "DNI", "Dif", "poa_global"])
        self.check("tilted", False)
        self.assertEqual(self.messages(), "")
        self.assertEqual(self.plot_series(), ["Glo", "DNI", "Dif"])
        self.assertNotIn("poa_global", self.totals())
        header = self.driver.find_elements(By.CSS_SELECTOR, "#hourly thead th")
        self.assertEqual([h.text.split()[0] for h in header if h.is_displayed()],
                         ["time", "zenith", "DNI", "DHI", "GHI", "status"])
        self.assertEqual(len(self.driver.find_elements(
            By.CSS_SELECTOR, "#hourly tbody tr:first-child td")), 6)
        self.assertFalse(self.driver.find_element(By.ID, "tilt").is_enabled())
        self.assertEqual(self.download(15), batch_day(15, plane=None))
        # A link keeps the plane left out.
        self.open(self.driver.current_url)
        self.assertFalse(self.driver.find_element(By.ID, "tilted").is_selected())
        self.assertEqual(self.plot_series(), ["Glo", "DNI", "Dif"])

    def test_no_request_leaves_the_page_files(self):
        self.driver.get_log("performance")  # what came before
        self.enter_day()
        self.download(5)
        requests = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                requests.append(message["params"]["request"]["url"])
        self.assertTrue(any(r.endswith("/clearsky-wasm.js") for r in requests), requests)
        self.assertEqual([r for r in requests if not r.startswith(("file://", "blob:", "data:"))], [])

    def test_plot_follows_the_inputs(self):
        self.enter_day()
        before = {s: self.plot_path(s) for s in ("Glo", "DNI", "Dif")}
        totals = self.totals()
        # A line of one point per modelled minute.
        self.assertGreater(before["Glo"].count("L"), 600)
        self.type("aerosol", "0.3")
        after = {s: self.plot_path(s) for s in ("Glo", "DNI", "Dif")}
        for s in before:
            self.assertNotEqual(before[s], after[s], s)
        self.assertLess(float(self.totals()["DNI"]), float(totals["DNI"]) - 0.5)
        self.assertEqual(self.messages(), "")

    def test_bad_values_give_a_message_and_no_nan(self):
        cases = [  # field, typed, words of the message, choices made first
            ("latitude", "95", "Latitude 95° lies outside -90 to 90°.", {}),
            ("aerosol", "-1", "The model rejects these inputs: aod550 -1.000000 below 0.",
             {"turbidity": "aod550"}),
            ("aerosol", "-1", "The model rejects these inputs: beta -1.000000 below 0.", {}),
            ("latitude", "", "Latitude is empty.", {}),
            ("t", "", "Temperature is empty.", {}),
            ("aerosol", "", "AOD at 550 nm is empty.", {"turbidity": "aod550"}),
            ("zone", "2.1", "Time zone 2.1 h is not a whole number of quarter hours.", {}),
            ("uo", "abc", "Ozone “abc” is not a number.", {}),
            ("tilt", "200", "Tilt 200° lies outside 0 to 180°.", {}),
            ("tilt", "-5", "Tilt -5° lies outside 0 to 180°.", {}),
            ("azimuth", "", "Azimuth is empty.", {}),
            ("azimuth", "361", "Azimuth 361° lies outside 0 to 360°.", {}),
        ]
        self.enter_day()
        good = self.totals()
        for field, typed, words, choices in cases:
            with self.subTest(field=field, typed=typed, **choices):
                for k, v in choices.items():
                    self.choose(k, v)
                self.type(field, typed)
                self.assertIn(words, self.messages())
                self.assertEqual(self.driver.find_element(By.ID, field).get_attribute(
                    "aria-invalid") == "true", "rejects" not in words)
                self.assert_no_nan()
                self.assertEqual(set(self.totals().values()), {"–"})
                self.assertIn("no modelled values", self.text("plot"))
                self.assertEqual(self.text("suntimes"), "–")
                self.type(field, ATMOSPHERE.get(field, SITE.get(field, PLANE.get(field))))
                self.choose("turbidity", "beta")
                self.assertEqual(self.messages(), "")
                self.assertEqual(self.totals(), good)

    def test_the_address_reproduces_the_view(self):
        self.enter_day()
        self.choose("step", "15")
        url = self.driver.current_url
        totals, sun, plot = self.totals(), self.text("suntimes"), self.plot_path("Glo")
        self.open(url)
        self.assertEqual(self.driver.find_element(By.ID, "latitude").get_attribute("value"), "40.015")
        self.assertEqual(self.driver.find_element(By.ID, "step").get_attribute("value"), "15")
        self.assertEqual((self.totals(), self.text("suntimes"), self.plot_path("Glo")), (totals, sun, plot))

    def test_polar_day_and_an_example_site(self):
        self.open()
        self.set_date("2026-06-21")
        self.choose("example", "6")  # Tromsø
        self.assertEqual(self.driver.find_element(By.ID, "latitude").get_attribute("value"), "69.65")
        # The clock of the site's time zone on that day: Central European Summer Time.
        self.assertEqual(self.driver.find_element(By.ID, "zone").get_attribute("value"), "2")
        self.assertEqual(self.text("suntimes"), sun_text(
            {"latitude": "69.65", "longitude": "18.96", "elevation": "10", "zone": "2"}, "2026-06-21"))
        self.assertTrue(self.text("suntimes").startswith("The sun stays above the horizon all day;"))
        self.assert_no_nan()

    def test_screenshot(self):
        if not ARGS.screenshot:
            self.skipTest("no --screenshot given")
        self.open(self.url + "#latitude=36.84&longitude=-2.46&elevation=20&date=2026-03-20"
                  "&zone=1&turbidity=aod550&aerosol=0.1&water=given&w=1.5&uo=0.3&p=&rog=0.2&step=5"
                  "&tilted=1&tilt=30&azimuth=180&transposition=perez")
        self.choose("example", "0")  # the same site, by name
        self.driver.set_window_size(1200, 1000)
        # Central European Time: summer time begins nine days later.
        self.assertEqual(self.driver.find_element(By.ID, "zone").get_attribute("value"), "1")
        self.assertEqual(self.plot_series(), ["Glo", "DNI", "Dif", "poa_global"])
        self.assertEqual(self.messages(), "")
        self.driver.save_screenshot(ARGS.screenshot)
        self.assertGreater(os.path.getsize(ARGS.screenshot), 10000)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("batch")
    parser.add_argument("--screenshot")
    parser.add_argument("--study", help="the native equality study (default: web/equality_study "
                        "beside the table program)")
    ARGS, rest = parser.parse_known_args()
    if not ARGS.study:
        ARGS.study = os.path.join(os.path.dirname(os.path.abspath(ARGS.batch)), "web", "equality_study")
    if not os.path.exists(os.path.join(ARGS.site, "clearsky-wasm.js")):
        sys.exit("%s/clearsky-wasm.js: not built; make web builds it" % ARGS.site)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
