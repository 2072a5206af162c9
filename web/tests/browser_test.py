"""The page in a real browser: Debian's chromium, headless, driven through chromedriver.

The page is opened from file:// as a user opens it. The test types a site, a date and an
atmosphere, and checks what the page shows against clearsky-batch on the same inputs: the
downloaded CSV byte for byte, the hourly table, the daily totals and sunrise and sunset
worked out here from the table program's minutes. Then it checks that the plot is drawn and
follows an input, that bad values give a message and no NaN, that the address reproduces the
view, and it takes a screenshot.

    browser_test.py SITE_DIR CLEARSKY_BATCH [--screenshot PNG]
"""
import argparse
import csv
import io
import json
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


def batch_day(step, site=SITE, atmosphere=ATMOSPHERE, date=DATE, turbidity="beta"):
    """clearsky-batch's table of the day at `step` minutes, as text."""
    zone = float(site["zone"])
    sign = "-" if zone < 0 else "+"
    offset = "%s%02d:%02d" % (sign, int(abs(zone)), round(abs(zone) * 60) % 60)
    rows = ["time"] + ["%sT%02d:%02d%s" % (date, m // 60, m % 60, offset)
                       for m in range(0, 1440, step)]
    options = ["--latitude", site["latitude"], "--longitude", site["longitude"],
               "--elevation", site["elevation"] + "e-3",
               "--set", "%s=%s" % (turbidity, atmosphere["aerosol"])]
    for name in ("t", "rh", "uo", "p", "rog"):
        options += ["--set", "%s=%s" % (name, atmosphere[name])]
    done = subprocess.run([ARGS.batch] + options, input="\n".join(rows) + "\n",
                          capture_output=True, text=True, check=True)
    return done.stdout


def table(text):
    return list(csv.DictReader(io.StringIO(text)))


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
            self.assertEqual(cells[5], expected["status"])
            for cell, name in zip(cells[2:5], ("DNI", "Dif", "Glo")):
                if expected["status"] == "ok":
                    self.assertAlmostEqual(float(cell), float(expected[name]), delta=0.05 + 1e-6)
                else:
                    self.assertEqual(cell, "–")

        # The daily totals: every minute's value over one minute [kWh/m2].
        shown = self.totals()
        for name in ("Glo", "DNI", "Dif"):
            total = sum(float(r[name]) for r in minutes if r["status"] == "ok") / 60 / 1000
            self.assertAlmostEqual(float(shown[name]), total, delta=0.005 + 1e-9, msg=name)
        self.assertGreater(float(shown["Glo"]), 3)

        # Sunrise and sunset: the first and last minute with the sun up.
        up = [m for m, r in enumerate(minutes) if r["status"] != "sun below horizon"]
        self.assertEqual(self.text("suntimes"), "Sunrise %02d:%02d, sunset %02d:%02d (local time, to the minute)."
                         % (up[0] // 60, up[0] % 60, up[-1] // 60, up[-1] % 60))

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
                self.type(field, ATMOSPHERE.get(field, SITE.get(field)))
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
        self.assertEqual(self.text("suntimes"), "The sun stays above the horizon all day.")
        self.assert_no_nan()

    def test_screenshot(self):
        if not ARGS.screenshot:
            self.skipTest("no --screenshot given")
        self.open(self.url + "#latitude=36.84&longitude=-2.46&elevation=20&date=2026-06-21"
                  "&zone=2&turbidity=aod550&aerosol=0.1&water=given&w=1.5&uo=0.3&p=&rog=0.2&step=5")
        self.choose("example", "0")  # the same site, by name
        self.driver.set_window_size(1200, 1000)
        self.assertEqual(self.driver.find_element(By.ID, "zone").get_attribute("value"), "2")
        self.assertEqual(self.messages(), "")
        self.driver.save_screenshot(ARGS.screenshot)
        self.assertGreater(os.path.getsize(ARGS.screenshot), 10000)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("batch")
    parser.add_argument("--screenshot")
    ARGS, rest = parser.parse_known_args()
    if not os.path.exists(os.path.join(ARGS.site, "clearsky-wasm.js")):
        sys.exit("%s/clearsky-wasm.js: not built; make web builds it" % ARGS.site)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
