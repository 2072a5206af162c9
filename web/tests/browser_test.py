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
import datetime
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
import xml.etree.ElementTree as ET
import zoneinfo

import chromium

from selenium.webdriver.common.actions.action_builder import ActionBuilder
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


def zone_offset(name, date):
    """The offset [h east] of zone `name` at noon of the date, from Debian's tzdata."""
    y, m, d = map(int, date.split("-"))
    local = datetime.datetime(y, m, d, 12, tzinfo=zoneinfo.ZoneInfo(name))
    return local.utcoffset().total_seconds() / 3600


def offset_text(hours):
    minutes = round(abs(hours) * 60)
    return "%s%02d:%02d" % ("-" if hours < 0 else "+", minutes // 60, minutes % 60)


# The year's records as the page describes them: every 10 minutes at the middle of each step
# on every day, or every hour at half past on every 4th day, on a fixed clock.
YEAR = {"latitude": "40.015", "longitude": "-105.27", "elevation": "1655", "zone": "-7",
        "aod550": "0.1", "w": "1.5", "uo": "0.3", "rog": "0.2", "tilt": "30", "azimuth": "180",
        "transposition": "isotropic"}
YEAR_LINK = ("#latitude=40.015&longitude=-105.27&elevation=1655&date=2026-06-01&zoneoverride=1"
             "&zone=-7&atmosphere=given&turbidity=aod550&aerosol=0.1&water=given&w=1.5&uo=0.3"
             "&p=&rog=0.2&tilted=1&tilt=30&azimuth=180&transposition=isotropic&view=year")


def year_records(days, minutes, zone_hours, year=2026):
    """The UT times (ISO, Z) of the local clock's `minutes` on the days `days` of the year, and
    the local month of each."""
    times, months = [], []
    start = datetime.datetime(year, 1, 1)
    for d in days:
        local_day = start + datetime.timedelta(days=d)
        for m in minutes:
            t = local_day + datetime.timedelta(minutes=m - zone_hours * 60)
            times.append(t.strftime("%Y-%m-%dT%H:%MZ"))
            months.append(local_day.month)
    return times, months


def batch_rows(times, plane=None):
    """clearsky-batch's rows for the times of YEAR's site and atmosphere, on `plane` (tilt,
    azimuth, model) or horizontal."""
    options = ["--latitude", YEAR["latitude"], "--longitude", YEAR["longitude"],
               "--elevation", YEAR["elevation"] + "e-3"]
    for name in ("aod550", "w", "uo", "rog"):
        options += ["--set", "%s=%s" % (name, YEAR[name])]
    if plane:
        options += ["--tilt", str(plane[0]), "--surface-azimuth", str(plane[1]),
                    "--transposition", plane[2]]
    done = subprocess.run([ARGS.batch] + options, input="time\n" + "\n".join(times) + "\n",
                          capture_output=True, text=True, check=True)
    return table(done.stdout)


def monthly_sums(rows, months, names, hours_each):
    """The monthly totals [kWh/m2] of the modelled rows, each standing for `hours_each`."""
    sums = {name: [0.0] * 12 for name in names}
    for row, month in zip(rows, months):
        if row["status"] == "ok":
            for name in names:
                sums[name][month - 1] += float(row[name]) * hours_each / 1000
    return sums


def png_pixels(data):
    """The width, height and decompressed scanlines of a PNG, read by hand (8-bit RGBA or RGB)."""
    import zlib
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    return width, height, zlib.decompress(idat)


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
        self.choose("atmosphere", "given")
        self.check("zoneoverride", True)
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
        return self.finished_download("clearsky-%s-%dmin.csv" % (DATE, step))

    def finished_download(self, name, binary=False):
        """The content of the download `name` once the browser has finished it: the file there,
        no partial download beside it, and its size unchanged over two looks. Chromium may
        create the file before its bytes are in it."""
        path = os.path.join(self.downloads, name)
        last = None
        for _ in range(100):
            partial = any(n.endswith(".crdownload") for n in os.listdir(self.downloads))
            size = os.path.getsize(path) if os.path.exists(path) else None
            if size and not partial and size == last:
                with open(path, "rb" if binary else "r") as f:
                    return f.read()
            last = size
            time.sleep(0.1)
        self.fail("%s not downloaded: %s" % (name, os.listdir(self.downloads)))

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
            self.assertEqual(cells[7], "")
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
                         ["time", "zenith", "DNI", "DHI", "GHI", "status", "flags"])
        self.assertEqual(len(self.driver.find_elements(
            By.CSS_SELECTOR, "#hourly tbody tr:first-child td")), 7)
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
        self.driver.find_element(By.ID, "view-year").click()
        self.downloaded("year-png", "clearsky-%s-year.png" % DATE[:4], binary=True)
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
            ("zone", "14.5", "Time zone 14.5 h lies outside -12 to 14 h.", {}),
            ("zone", "-12.25", "Time zone -12.25 h lies outside -12 to 14 h.", {}),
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

    def value(self, element_id):
        return self.driver.find_element(By.ID, element_id).get_attribute("value")

    def downloaded(self, button, name, binary=False):
        for old in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, old))
        self.driver.find_element(By.ID, button).click()
        return self.finished_download(name, binary)

    def test_a_click_on_the_map_sets_the_site(self):
        self.open()
        box = self.driver.find_element(By.ID, "map")
        # The map's drawing area on the screen: inside its border.
        left, top, width, height = self.driver.execute_script(
            "const e = arguments[0], r = e.getBoundingClientRect(), s = getComputedStyle(e);"
            "const b = (side) => parseFloat(s['border' + side + 'Width']) + parseFloat(s['padding' + side]);"
            "return [r.left + b('Left'), r.top + b('Top'), r.width - b('Left') - b('Right'),"
            "  r.height - b('Top') - b('Bottom')];", box)
        # The whole Earth, equirectangular: one CSS pixel is 360/width deg.
        resolution = 360 / width
        self.assertAlmostEqual(width / height, 2, delta=0.01)
        for lat, lon, zone in [(48.85, 2.35, "Europe/Paris"), (-33.9, 18.4, "Africa/Johannesburg"),
                               (22.57, 88.36, "Asia/Kolkata"), (-15.8, -47.9, "America/Sao_Paulo")]:
            with self.subTest(lat=lat, lon=lon):
                # The pixel of the place, and where that pixel lies exactly.
                x = round(left + (lon + 180) / 360 * width)
                y = round(top + (90 - lat) / 180 * height)
                actions = ActionBuilder(self.driver)
                actions.pointer_action.move_to_location(x, y)
                actions.pointer_action.click()
                actions.perform()
                self.assertAlmostEqual(float(self.value("latitude")), 90 - (y - top) / height * 180,
                                       delta=0.006)
                self.assertAlmostEqual(float(self.value("longitude")), (x - left) / width * 360 - 180,
                                       delta=0.006)
                self.assertAlmostEqual(float(self.value("latitude")), lat, delta=resolution)
                self.assertAlmostEqual(float(self.value("longitude")), lon, delta=resolution)
                self.assertEqual(self.value("example"), "")
                self.assertTrue(self.text("zonename").startswith(zone + ","), self.text("zonename"))
                marker = self.driver.find_element(By.CSS_SELECTOR, "#map .marker")
                self.assertEqual(marker.get_attribute("visibility"), "visible")

    def test_zones_of_sites_and_dates(self):
        cases = [  # latitude, longitude, date, the zone of the place
            (-36.85, 174.76, "2026-12-21", "Pacific/Auckland"),
            (1.87, -157.4, "2026-06-21", "Pacific/Kiritimati"),
            (-43.95, -176.55, "2026-12-21", "Pacific/Chatham"),
            (40.42, -3.7, "2026-07-15", "Europe/Madrid"),
            (40.42, -3.7, "2026-01-15", "Europe/Madrid"),
            (33.45, -112.07, "2026-07-15", "America/Phoenix"),
            (22.57, 88.36, "2026-03-20", "Asia/Kolkata"),
            (0.0, -30.0, "2026-03-20", "Etc/GMT+2"),  # the Atlantic, by its nautical zone
        ]
        for lat, lon, date, name in cases:
            with self.subTest(name=name, date=date):
                self.open(self.url + "#latitude=%s&longitude=%s&date=%s" % (lat, lon, date))
                expected = zone_offset(name, date)
                self.assertEqual(float(self.value("zone")), expected)
                self.assertTrue(self.text("zonename").startswith(
                    "%s, UTC%s that day" % (name, offset_text(expected))), self.text("zonename"))
                self.assertEqual(self.messages(), "")
                self.assertNotIn("–", self.totals().values())
                self.assert_no_nan()
                # Sunrise before the solar noon, both on the local day.
                self.assertRegex(self.text("suntimes"), r"^Sunrise 0\d:\d\d, solar noon 1[1-4]:\d\d, sunset \d\d:\d\d \(")
        # The expected offsets themselves, which the page must not have got from its own table.
        self.assertEqual([zone_offset(c[3], c[2]) for c in cases], [13, 14, 13.75, 2, 1, -7, 5.5, -2])
        # An offset typed over the site's, up to 14 h.
        self.check("zoneoverride", True)
        self.type("zone", "14")
        self.assertEqual(self.messages(), "")
        self.assertIn("zoneoverride=1", self.driver.current_url)
        self.open(self.driver.current_url)
        self.assertEqual((self.value("zone"), self.driver.find_element(By.ID, "zoneoverride").is_selected()),
                         ("14", True))
        # The year on Auckland's summer clock (+13): every month computed, summer in December.
        self.open(self.url + "#latitude=-36.85&longitude=174.76&date=2026-12-21&view=year")
        self.assertEqual(self.messages(), "")
        self.assertIn("UTC+13:00 all year", self.text("yearstep"))
        ghi = [float(c.text) for c in self.driver.find_elements(
            By.CSS_SELECTOR, "#monthly tbody td[data-quantity='Glo']")]
        self.assertEqual(len(ghi), 12)
        self.assertGreater(ghi[11], 2 * ghi[5])

    def test_the_first_view_is_the_first_example_on_its_own_clock(self):
        self.open()
        self.assertEqual(self.value("example"), "0")
        self.assertEqual((self.value("latitude"), self.value("longitude")), ("36.84", "-2.46"))
        today = self.value("date")
        self.assertEqual(float(self.value("zone")), zone_offset("Europe/Madrid", today))
        self.assertEqual(self.value("atmosphere"), "typical")
        # The typical atmosphere's values, shown in words with their units.
        self.assertRegex(self.text("typical"), r"^Ozone 0\.\d{3} atm-cm, precipitable water \d+\.\d\d cm, "
                         r"AOD at 550 nm 0\.\d{3} .*pressure 10\d\d\.\d hPa, albedo 0\.\d\d\.$")
        self.assertEqual(self.messages(), "")
        # A site off the Earth has no zone, and only its own message says so.
        self.type("latitude", "95")
        self.assertEqual(self.messages(), "Latitude 95° lies outside -90 to 90°.")

    def test_the_year_equals_the_table_program(self):
        self.open(self.url + YEAR_LINK)
        self.assertEqual(self.messages(), "")
        self.assertIn("Every 10 minutes", self.text("yearstep"))
        names = ["Glo", "DNI", "Dif", "poa_global"]
        shown = {name: [float(c.text) for c in self.driver.find_elements(
            By.CSS_SELECTOR, "#monthly tbody td[data-quantity='%s']" % name)] for name in names}
        annual = {c.get_attribute("data-quantity"): float(c.text) for c in
                  self.driver.find_elements(By.CSS_SELECTOR, "#monthly tfoot td[data-quantity]")}
        zone = float(YEAR["zone"])
        plane = (YEAR["tilt"], YEAR["azimuth"], YEAR["transposition"])

        # The same records through the table program, summed here.
        times, months = year_records(range(365), range(5, 1440, 10), zone)
        tenth = monthly_sums(batch_rows(times, plane), months, names, 10 / 60)
        for name in names:
            for m in range(12):
                self.assertAlmostEqual(shown[name][m], tenth[name][m], delta=0.005 + 1e-6, msg="%s %d" % (name, m + 1))
            self.assertAlmostEqual(annual[name], sum(tenth[name]), delta=0.05 + 1e-6, msg=name)

        # Within 0.5 % of the year at every minute.
        times, months = year_records(range(365), range(1440), zone)
        minute = monthly_sums(batch_rows(times, plane), months, names, 1 / 60)
        for name in names:
            for m in range(12):
                self.assertLess(abs(shown[name][m] - minute[name][m]), 0.005 * minute[name][m],
                                "%s month %d" % (name, m + 1))
            self.assertLess(abs(annual[name] - sum(minute[name])), 0.005 * sum(minute[name]), name)

        # The best tilt of each sky model: a sweep of the table program over the same records.
        times, _ = year_records(range(0, 365, 4), range(30, 1440, 60), zone)
        for row in self.driver.find_elements(By.CSS_SELECTOR, "#besttilt tbody tr"):
            model = row.get_attribute("data-model")
            totals = []
            for tilt in range(0, 91, 5):
                rows = batch_rows(times, (tilt, YEAR["azimuth"], model))
                totals.append(sum(float(r["poa_global"]) for r in rows if r["status"] == "ok") * 4 / 1000)
            best = max(range(len(totals)), key=lambda k: (totals[k], -k))
            cells = [c.text for c in row.find_elements(By.TAG_NAME, "td")]
            self.assertEqual(cells[1], "%d°" % (5 * best), model)
            self.assertEqual(cells[2], "%.0f kWh/m²" % totals[best], model)
            marked = self.driver.find_element(By.CSS_SELECTOR, "#tiltchart circle[data-series='%s']" % model)
            self.assertEqual(marked.get_attribute("data-best"), str(5 * best))
        # At 40° N the best tilt facing south lies between 25 and 50°.
        self.assertTrue(25 <= best * 5 <= 50, best * 5)

    def test_downloads_of_the_drawings_and_the_monthly_table(self):
        self.open(self.url + YEAR_LINK)
        for button, name, kind in [("year-svg", "clearsky-2026-year.svg", "bar"),
                                   ("year-png", "clearsky-2026-year.png", None),
                                   ("view-day", None, None),
                                   ("plot-svg", "clearsky-2026-06-01-day.svg", "path"),
                                   ("plot-png", "clearsky-2026-06-01-day.png", None)]:
            if name is None:
                self.driver.find_element(By.ID, button).click()
                continue
            with self.subTest(name=name):
                if name.endswith(".svg"):
                    root = ET.fromstring(self.downloaded(button, name).encode())
                    self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")
                    if kind == "bar":
                        bars = root.findall(".//{http://www.w3.org/2000/svg}rect[@data-series='Glo']")
                        self.assertEqual(len(bars), 12)
                        self.assertTrue(all(float(b.get("height")) > 10 for b in bars))
                    else:
                        line = root.find(".//{http://www.w3.org/2000/svg}path[@data-series='Glo']")
                        self.assertGreater(line.get("d").count("L"), 600)
                        self.assertIn("stroke:", line.get("style"))
                else:
                    width, height, pixels = png_pixels(self.downloaded(button, name, binary=True))
                    self.assertEqual((width, height)[0], 1440)
                    # Not blank: many colours, and some far from white.
                    self.assertGreater(len(set(pixels)), 50)
                    self.assertGreater(sum(1 for b in pixels[::7] if b < 128), 500)
        # The monthly table as CSV: the table's values, and the year's sums.
        self.driver.find_element(By.ID, "view-year").click()
        rows = table(self.downloaded("year-csv", "clearsky-2026-year.csv"))
        self.assertEqual([r["month"] for r in rows], ["2026-%02d" % m for m in range(1, 13)] + ["2026"])
        shown = [c.text for c in self.driver.find_elements(By.CSS_SELECTOR, "#monthly tbody td[data-quantity='Glo']")]
        self.assertEqual([r["Glo_kWh_m2"] for r in rows[:12]], shown)
        self.assertAlmostEqual(float(rows[12]["Glo_kWh_m2"]), sum(map(float, shown)), delta=0.07)

    def test_flags_and_hints_in_words(self):
        self.enter_day()
        self.choose("water", "given")
        self.type("w", "1.5")
        self.type("uo", "0.9")
        self.assertIn("Replaced by the model's rules (replaced): ozone (uo) in every minute.", self.text("flags"))
        rows = self.driver.find_elements(By.CSS_SELECTOR, "#hourly tbody tr")
        self.assertEqual(rows[12].find_elements(By.TAG_NAME, "td")[7].text, "replaced uo")
        self.type("uo", "0.3")
        self.assertEqual(self.text("flags"), "")
        # Turbid air: the diffuse below 0 at a low sun, in some minutes.
        self.type("aerosol", "1.5")
        self.assertRegex(self.text("flags"), r"A value below 0 \(negative\) in \d+ of 1440 minutes")
        self.type("aerosol", ATMOSPHERE["aerosol"])
        # A pressure in pascals.
        self.type("p", "84000")
        self.assertIn("Pressure 84000 hPa lies above 1100: the model takes 1013.25 hPa (is it in Pa?",
                      self.messages())
        self.type("p", "")
        # The pressure's placeholder fits its field.
        text, room = self.driver.execute_script(
            "const e = document.getElementById('p'), s = getComputedStyle(e);"
            "const g = document.createElement('canvas').getContext('2d'); g.font = s.font;"
            "return [g.measureText(e.placeholder).width,"
            "  e.clientWidth - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight)];")
        self.assertLessEqual(text, room)
        # An elevation with an exponent is the number it writes.
        totals = self.totals()
        self.type("elevation", "1.655e3")
        self.assertEqual(self.totals(), totals)
        self.type("elevation", "0")
        self.assertNotEqual(self.totals(), totals)

    def test_bad_links_give_messages_in_words(self):
        cases = [
            ("turbidity=bogus", "The link's turbidity “bogus” is not one of the choices: the page takes AOD at 550 nm."),
            ("water=", "The link's water “” is not one of the choices: the page takes Precipitable water."),
            ("transposition=nope", "The link's transposition “nope” is not one of the choices: the page takes isotropic."),
            ("atmosphere=old", "The link's atmosphere “old” is not one of the choices: the page takes typical"),
            ("date=2024-02-30", "The link's date “2024-02-30” is not a day of the calendar: the page takes today's date."),
            ("date=2024-13-01", "The link's date “2024-13-01” is not a day of the calendar"),
            ("date=0000-01-01", "The link's date “0000-01-01” is not a day of the calendar"),
            ("view=month", "The link's view “month” is not one of the choices: the page shows the day."),
        ]
        for fragment, words in cases:
            with self.subTest(fragment=fragment):
                self.open(self.url + "#latitude=40&longitude=-105&" + fragment)
                self.assertIn(words, self.messages())
                self.assertNotIn("–", self.totals().values())
                self.assert_no_nan()
                self.assertEqual(self.value("latitude"), "40")

    def test_my_location_or_a_message(self):
        self.open()
        # Refused: the page says so in words and keeps the site.
        self.driver.execute_cdp_cmd("Browser.resetPermissions", {})
        self.driver.execute_script(
            "navigator.geolocation.getCurrentPosition = (ok, fail) => fail({code: 1, message: 'User denied Geolocation'});")
        self.driver.find_element(By.ID, "locate").click()
        self.assertEqual(self.messages(), "Your location is not known: User denied Geolocation.")
        self.assertEqual(self.value("latitude"), "36.84")
        # Given: the site and its zone follow.
        self.driver.execute_cdp_cmd("Browser.grantPermissions", {"permissions": ["geolocation"]})
        self.driver.execute_cdp_cmd("Emulation.setGeolocationOverride",
                                    {"latitude": -36.8485, "longitude": 174.7633, "accuracy": 10})
        self.open()
        self.driver.find_element(By.ID, "locate").click()
        WebDriverWait(self.driver, 10).until(lambda d: self.value("latitude") == "-36.85")
        self.assertEqual(self.value("longitude"), "174.76")
        self.assertTrue(self.text("zonename").startswith("Pacific/Auckland,"))
        self.driver.execute_cdp_cmd("Emulation.clearGeolocationOverride", {})

    def test_screenshot(self):
        if not ARGS.screenshot:
            self.skipTest("no --screenshot given")
        self.open(self.url + "#latitude=36.84&longitude=-2.46&elevation=20&date=2026-03-20"
                  "&zone=1&turbidity=aod550&aerosol=0.1&water=given&w=1.5&uo=0.3&p=&rog=0.2&step=5"
                  "&tilted=1&tilt=30&azimuth=180&transposition=perez")
        self.choose("example", "0")  # the same site, by name
        self.driver.set_window_size(1200, 1250)
        # Central European Time: summer time begins nine days later.
        self.assertEqual(self.driver.find_element(By.ID, "zone").get_attribute("value"), "1")
        self.assertEqual(self.plot_series(), ["Glo", "DNI", "Dif", "poa_global"])
        self.assertEqual(self.messages(), "")
        self.assertRegex(self.text("typical"), r"^Ozone ")
        self.driver.save_screenshot(ARGS.screenshot)
        self.assertGreater(os.path.getsize(ARGS.screenshot), 10000)
        # The year view beside it (web.png gives web-year.png), scrolled to the charts.
        self.driver.find_element(By.ID, "view-year").click()
        self.driver.set_window_size(1200, 1500)
        self.driver.execute_script("document.querySelector('.views').scrollIntoView()")
        year_shot = os.path.splitext(ARGS.screenshot)[0] + "-year.png"
        self.driver.save_screenshot(year_shot)
        self.assertGreater(os.path.getsize(year_shot), 10000)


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
