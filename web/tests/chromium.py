"""Debian's chromium, headless, driven through chromedriver (python3-selenium)."""
import os
import shutil
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


def start(window="1200,1300"):
    """Chromium headless with its own empty profile and no background connections, and the
    directory of that profile (to remove after driver.quit())."""
    options = webdriver.ChromeOptions()
    options.binary_location = (os.environ.get("CHROMIUM") or shutil.which("chromium")
                               or "/usr/bin/chromium")
    profile = tempfile.mkdtemp(prefix="clearsky-chromium-")
    for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--window-size=" + window, "--user-data-dir=" + profile):
        options.add_argument(flag)
    # Chromium's sandbox does not start for root; users run it with the sandbox on.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    # The browser's network events, to see every request the page makes.
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    driver_path = (os.environ.get("CHROMEDRIVER") or shutil.which("chromedriver")
                   or "/usr/bin/chromedriver")
    return webdriver.Chrome(service=Service(driver_path), options=options), profile
