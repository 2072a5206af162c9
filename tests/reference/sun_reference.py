#!/usr/bin/python3
"""An independent reference of the sun's position, sunrise, sunset and solar noon, for the
tests of the project's solar geometry.

It follows the classical low-precision solar theory of the astronomical almanacs (the sun's
mean longitude and anomaly, the equation of the centre, the aberration and the nutation in
longitude, the obliquity with its nutation, the apparent sidereal time), in double precision
with numpy, written from those textbook formulas alone and independent of the C++ sources and
of the model's own single-precision sun position. Its error is about 0.01 degree in the sun's
longitude; the tests that use it allow for that.

Times are universal time (UT); the difference TT - UT (delta_t, seconds) enters the solar
theory as the almanacs give it. Angles are in degrees; azimuths count clockwise from north
(90 east, 180 south).

Run from the repository root:

    /usr/bin/python3 tests/reference/sun_reference.py --worked-case

prints the published worked case of the NREL solar position algorithm paper (Reda and
Andreas, 2004: 17 October 2003, 12:30:30 local time at UTC-7, 39.742476 N 105.1786 W,
820 hPa, 11 degC, delta_t 67 s) next to the figures the paper gives, and exits with status 1
when this reference strays from them by more than its own accuracy.
"""

import sys

import numpy as np

DEG = np.pi / 180

# The sun's centre at sunrise and sunset: 34' of refraction at the horizon and 16' of the
# sun's semi-diameter below the geometric horizon [deg].
SUNRISE_ELEVATION = -0.8333


def julian_day(year, month, day, hour):
    """Julian day of a Gregorian calendar date and decimal hour of UT (arrays welcome)."""
    year = np.asarray(year, dtype=np.int64)
    month = np.asarray(month, dtype=np.int64)
    y = np.where(month <= 2, year - 1, year)
    m = np.where(month <= 2, month + 12, month)
    a = y // 100
    b = 2 - a + a // 4
    return (np.floor(365.25 * (y + 4716)) + np.floor(30.6001 * (m + 1)) + day + b - 1524.5
            + np.asarray(hour, dtype=np.float64) / 24)


def equatorial(jd, delta_t=69.0):
    """Apparent right ascension and declination [deg], the sun's distance [AU] and the
    apparent sidereal time at Greenwich [deg] at Julian day `jd` of UT."""
    jd = np.asarray(jd, dtype=np.float64)
    t = (jd + delta_t / 86400 - 2451545.0) / 36525  # Julian centuries of TT
    l0 = 280.46646 + 36000.76983 * t + 0.0003032 * t * t  # mean longitude
    m = 357.52911 + 35999.05029 * t - 0.0001537 * t * t  # mean anomaly
    e = 0.016708634 - 0.000042037 * t - 0.0000001267 * t * t  # orbit's eccentricity
    mr = m * DEG
    c = ((1.914602 - 0.004817 * t - 0.000014 * t * t) * np.sin(mr)
         + (0.019993 - 0.000101 * t) * np.sin(2 * mr) + 0.000289 * np.sin(3 * mr))
    true_longitude = l0 + c
    v = (m + c) * DEG
    r = 1.000001018 * (1 - e * e) / (1 + e * np.cos(v))
    # Nutation in longitude and obliquity [deg] from the moon's node and mean longitudes.
    node = (125.04452 - 1934.136261 * t) * DEG
    moon = (218.3165 + 481267.8813 * t) * DEG
    sun = l0 * DEG
    dpsi = (-17.20 * np.sin(node) - 1.32 * np.sin(2 * sun) - 0.23 * np.sin(2 * moon)
            + 0.21 * np.sin(2 * node)) / 3600
    deps = (9.20 * np.cos(node) + 0.57 * np.cos(2 * sun) + 0.10 * np.cos(2 * moon)
            - 0.09 * np.cos(2 * node)) / 3600
    # Apparent longitude: nutation and aberration (20.4898" / r).
    lam = (true_longitude + dpsi - 20.4898 / 3600 / r) * DEG
    eps0 = 23 + 26 / 60 + (21.448 - 46.8150 * t - 0.00059 * t * t + 0.001813 * t ** 3) / 3600
    eps = (eps0 + deps) * DEG
    alpha = np.arctan2(np.cos(eps) * np.sin(lam), np.cos(lam)) / DEG
    delta = np.arcsin(np.sin(eps) * np.sin(lam)) / DEG
    tu = (jd - 2451545.0) / 36525
    gmst = (280.46061837 + 360.98564736629 * (jd - 2451545.0) + 0.000387933 * tu * tu
            - tu ** 3 / 38710000)
    gast = gmst + dpsi * np.cos(eps)
    return alpha, delta, r, gast


def position(jd, latitude, longitude, pressure=1013.25, temperature=15.0, delta_t=69.0):
    """The sun seen from a site at Julian day `jd` of UT: azimuth, true (topocentric,
    unrefracted) zenith angle and apparent zenith angle [deg]; also the hour angle [deg] in
    -180 to 180. `pressure` [hPa] and `temperature` [degC] scale the refraction."""
    alpha, delta, r, gast = equatorial(jd, delta_t)
    h = np.remainder(gast + longitude - alpha + 180, 360) - 180
    phi = np.asarray(latitude, dtype=np.float64) * DEG
    hr, dr = h * DEG, delta * DEG
    cos_z = np.sin(phi) * np.sin(dr) + np.cos(phi) * np.cos(dr) * np.cos(hr)
    z_geocentric = np.arccos(np.clip(cos_z, -1, 1)) / DEG
    # Parallax of the sun (equatorial horizontal parallax 8.794" at 1 AU) lowers it.
    zenith = z_geocentric + 8.794 / 3600 / r * np.sin(z_geocentric * DEG)
    azimuth = np.remainder(
        np.arctan2(np.sin(hr), np.cos(hr) * np.sin(phi) - np.tan(dr) * np.cos(phi)) / DEG + 180,
        360)
    # Refraction of the apparent elevation (Saemundsson's formula), none far below the
    # horizon.
    elevation = 90 - zenith
    refraction = ((pressure / 1010) * (283 / (273 + temperature)) * 1.02
                  / (60 * np.tan((elevation + 10.3 / (elevation + 5.11)) * DEG)))
    refraction = np.where(elevation >= SUNRISE_ELEVATION, refraction, 0.0)
    return azimuth, zenith, zenith - refraction, h


def _bisect(f, lo, hi, steps=60):
    """The root of `f` between `lo` and `hi` (f(lo) < 0 <= f(hi), or the reverse)."""
    flo = f(lo)
    for _ in range(steps):
        mid = (lo + hi) / 2
        if (f(mid) < 0) == (flo < 0):
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def sun_times(year, month, day, latitude, longitude, zone=0.0, delta_t=69.0):
    """Solar noon, sunrise and sunset of a date at a site, in hours of the clock of `zone`
    [h east of UT] from the date's midnight: (noon, sunrise, sunset, what), `what` being
    "ok", "polar day" or "polar night" (then sunrise and sunset are NaN). Sunrise and sunset
    are the instants when the true elevation of the sun's centre is SUNRISE_ELEVATION."""
    jd0 = float(julian_day(year, month, day, 0)) - zone / 24

    def hour_angle(hours):
        return float(position(jd0 + hours / 24, latitude, longitude, delta_t=delta_t)[3])

    def elevation(hours):
        return 90 - float(position(jd0 + hours / 24, latitude, longitude, delta_t=delta_t)[1])

    guess = 12 - longitude / 15 + zone
    noon = _bisect(hour_angle, guess - 3, guess + 3)
    h0 = SUNRISE_ELEVATION
    high, low_before, low_after = elevation(noon), elevation(noon - 12), elevation(noon + 12)
    if high < h0:
        return noon, float("nan"), float("nan"), "polar night"
    if low_before > h0 and low_after > h0:
        return noon, float("nan"), float("nan"), "polar day"
    rise = _bisect(lambda x: elevation(x) - h0, noon - 12, noon)
    set_ = _bisect(lambda x: elevation(x) - h0, noon, noon + 12)
    return noon, rise, set_, "ok"


def worked_case():
    """The worked case of the NREL solar position algorithm paper against this reference."""
    hour = 12.5 + 30 / 3600 + 7  # 12:30:30 at UTC-7, in UT
    jd = julian_day(2003, 10, 17, hour)
    az, zen, app, _ = position(jd, 39.742476, -105.1786, 820, 11, 67)
    noon, rise, _, _ = sun_times(2003, 10, 17, 39.742476, -105.1786, -7, 67)
    cases = [
        ("apparent zenith [deg]", float(app), 50.11162, 0.02),
        ("azimuth [deg]", float(az), 194.34024, 0.02),
        ("solar noon [h]", noon, 11 + 46 / 60 + 4 / 3600, 0.5 / 60),
        ("sunrise [h]", rise, 6 + 12 / 60 + 43 / 3600, 0.5 / 60),
    ]
    bad = 0
    for name, got, paper, tol in cases:
        ok = abs(got - paper) <= tol
        bad += not ok
        print(f"{name:24s} reference {got:12.6f}  paper {paper:12.6f}  {'ok' if ok else 'FAR'}")
    return 1 if bad else 0


def main(argv):
    if len(argv) == 2 and argv[1] == "--worked-case":
        return worked_case()
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
