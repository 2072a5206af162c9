#!/usr/bin/python3
"""A high-accuracy reference of sunrise, sunset and solar noon, for the tests of the sun times.

The sun's place comes from the Earth's heliocentric longitude, latitude and radius vector of
the planetary theory VSOP87 (Bretagnon and Francou, 1988), in the truncated series that Meeus
tabulates (Astronomical Algorithms, 2nd ed., 1998, ch. 32 and appendix III) and that the NREL
solar position algorithm uses (Reda and Andreas, 2004, Solar Energy 76(5), 577-589, table A4.2),
with the nutation's four largest terms, the aberration, the obliquity of Laskar (1986) and the
apparent sidereal time (Meeus ch. 12 and 22). Its error in the sun's longitude is about one
second of arc, some thirty times smaller than that of the low-precision formulas the program
uses; it is written in double precision from those published series alone, independent of the
C++ sources.

Sunrise and sunset are the instants when the true (unrefracted, geocentric) elevation of the
sun's centre is -(34' of refraction + 16' of semi-diameter) = -0.8333 deg, found by bisection on
the sun's place at each instant; times are in hours of the clock `zone` hours east of UT from
the date's midnight, with TT - UT = 69 s.

Run from the repository root:

    /usr/bin/python3 tests/reference/precise_sun_reference.py --check
        compares the sun's place with the worked case of Reda and Andreas (2004) and exits 1
        when it strays from the paper's figures;
    /usr/bin/python3 tests/reference/precise_sun_reference.py --table
        prints the rows of the sun-times table of tests/sun_times_test.cpp.
"""

import math
import sys

DEG = math.pi / 180
H0 = -(34 + 16) / 60  # the sun's centre at sunrise and sunset [deg]
DELTA_T = 69.0  # TT - UT [s]

# VSOP87 series of the Earth: (A, B, C) terms of A cos(B + C tau), tau in Julian millennia of
# TT from J2000.0; A in 1e-8 rad (L, B) or 1e-8 AU (R).
L_SERIES = [
    [(175347046, 0, 0), (3341656, 4.6692568, 6283.07585), (34894, 4.6261, 12566.1517),
     (3497, 2.7441, 5753.3849), (3418, 2.8289, 3.5231), (3136, 3.6277, 77713.7715),
     (2676, 4.4181, 7860.4194), (2343, 6.1352, 3930.2097), (1324, 0.7425, 11506.7698),
     (1273, 2.0371, 529.691), (1199, 1.1096, 1577.3435), (990, 5.233, 5884.927),
     (902, 2.045, 26.298), (857, 3.508, 398.149), (780, 1.179, 5223.694),
     (753, 2.533, 5507.553), (505, 4.583, 18849.228), (492, 4.205, 775.523),
     (357, 2.92, 0.067), (317, 5.849, 11790.629), (284, 1.899, 796.298),
     (271, 0.315, 10977.079), (243, 0.345, 5486.778), (206, 4.806, 2544.314),
     (205, 1.869, 5573.143), (202, 2.458, 6069.777), (156, 0.833, 213.299),
     (132, 3.411, 2942.463), (126, 1.083, 20.775), (115, 0.645, 0.98),
     (103, 0.636, 4694.003), (102, 0.976, 15720.839), (102, 4.267, 7.114),
     (99, 6.21, 2146.17), (98, 0.68, 155.42), (86, 5.98, 161000.69), (85, 1.3, 6275.96),
     (85, 3.67, 71430.7), (80, 1.81, 17260.15), (79, 3.04, 12036.46), (75, 1.76, 5088.63),
     (74, 3.5, 3154.69), (74, 4.68, 801.82), (70, 0.83, 9437.76), (62, 3.98, 8827.39),
     (61, 1.82, 7084.9), (57, 2.78, 6286.6), (56, 4.39, 14143.5), (56, 3.47, 6279.55),
     (52, 0.19, 12139.55), (52, 1.33, 1748.02), (51, 0.28, 5856.48), (49, 0.49, 1194.45),
     (41, 5.37, 8429.24), (41, 2.4, 19651.05), (39, 6.17, 10447.39), (37, 6.04, 10213.29),
     (37, 2.57, 1059.38), (36, 1.71, 2352.87), (36, 1.78, 6812.77), (33, 0.59, 17789.85),
     (30, 0.44, 83996.85), (30, 2.74, 1349.87), (25, 3.16, 4690.48)],
    [(628331966747, 0, 0), (206059, 2.678235, 6283.07585), (4303, 2.6351, 12566.1517),
     (425, 1.59, 3.523), (119, 5.796, 26.298), (109, 2.966, 1577.344), (93, 2.59, 18849.23),
     (72, 1.14, 529.69), (68, 1.87, 398.15), (67, 4.41, 5507.55), (59, 2.89, 5223.69),
     (56, 2.17, 155.42), (45, 0.4, 796.3), (36, 0.47, 775.52), (29, 2.65, 7.11),
     (21, 5.34, 0.98), (19, 1.85, 5486.78), (19, 4.97, 213.3), (17, 2.99, 6275.96),
     (16, 0.03, 2544.31), (16, 1.43, 2146.17), (15, 1.21, 10977.08), (12, 2.83, 1748.02),
     (12, 3.26, 5088.63), (12, 5.27, 1194.45), (12, 2.08, 4694), (11, 0.77, 553.57),
     (10, 1.3, 6286.6), (10, 4.24, 1349.87), (9, 2.7, 242.73), (9, 5.64, 951.72),
     (8, 5.3, 2352.87), (6, 2.65, 9437.76), (6, 4.67, 4690.48)],
    [(52919, 0, 0), (8720, 1.0721, 6283.0758), (309, 0.867, 12566.152), (27, 0.05, 3.52),
     (16, 5.19, 26.3), (16, 3.68, 155.42), (10, 0.76, 18849.23), (9, 2.06, 77713.77),
     (7, 0.83, 775.52), (5, 4.66, 1577.34), (4, 1.03, 7.11), (4, 3.44, 5573.14),
     (3, 5.14, 796.3), (3, 6.05, 5507.55), (3, 1.19, 242.73), (3, 6.12, 529.69),
     (3, 0.31, 398.15), (3, 2.28, 553.57), (2, 4.38, 5223.69), (2, 3.75, 0.98)],
    [(289, 5.844, 6283.076), (35, 0, 0), (17, 5.49, 12566.15), (3, 5.2, 155.42),
     (1, 4.72, 3.52), (1, 5.3, 18849.23), (1, 5.97, 242.73)],
    [(114, 3.142, 0), (8, 4.13, 6283.08), (1, 3.84, 12566.15)],
    [(1, 3.14, 0)],
]
B_SERIES = [
    [(280, 3.199, 84334.662), (102, 5.422, 5507.553), (80, 3.88, 5223.69), (44, 3.7, 2352.87),
     (32, 4, 1577.34)],
    [(9, 3.9, 5507.55), (6, 1.73, 5223.69)],
]
R_SERIES = [
    [(100013989, 0, 0), (1670700, 3.0984635, 6283.07585), (13956, 3.05525, 12566.1517),
     (3084, 5.1985, 77713.7715), (1628, 1.1739, 5753.3849), (1576, 2.8469, 7860.4194),
     (925, 5.453, 11506.77), (542, 4.564, 3930.21), (472, 3.661, 5884.927),
     (346, 0.964, 5507.553), (329, 5.9, 5223.694), (307, 0.299, 5573.143),
     (243, 4.273, 11790.629), (212, 5.847, 1577.344), (186, 5.022, 10977.079),
     (175, 3.012, 18849.228), (110, 5.055, 5486.778), (98, 0.89, 6069.78),
     (86, 5.69, 15720.84), (86, 1.27, 161000.69), (65, 0.27, 17260.15), (63, 0.92, 529.69),
     (57, 2.01, 83996.85), (56, 5.24, 71430.7), (49, 3.25, 2544.31), (47, 2.58, 775.52),
     (45, 5.54, 9437.76), (43, 6.01, 6275.96), (39, 5.36, 4694), (38, 2.39, 8827.39),
     (37, 0.83, 19651.05), (37, 4.9, 12139.55), (36, 1.67, 12036.46), (35, 1.84, 2942.46),
     (33, 0.24, 7084.9), (32, 0.18, 5088.63), (32, 1.78, 398.15), (28, 1.21, 6286.6),
     (28, 1.9, 6279.55), (26, 4.59, 10447.39)],
    [(103019, 1.10749, 6283.07585), (1721, 1.0644, 12566.1517), (702, 3.142, 0),
     (32, 1.02, 18849.23), (31, 2.84, 5507.55), (25, 1.32, 5223.69), (18, 1.42, 1577.34),
     (10, 5.91, 10977.08), (9, 1.42, 6275.96), (9, 0.27, 5486.78)],
    [(4359, 5.7846, 6283.0758), (124, 5.579, 12566.152), (12, 3.14, 0), (9, 3.63, 77713.77),
     (6, 1.87, 5573.14), (3, 5.47, 18849.23)],
    [(145, 4.273, 6283.076), (7, 3.92, 12566.15)],
    [(4, 2.56, 6283.08)],
]


def julian_day(year, month, day, hour=0.0):
    """Julian day of a Gregorian date and decimal hour (Meeus ch. 7)."""
    if month <= 2:
        year, month = year - 1, month + 12
    a = year // 100
    b = 2 - a + a // 4
    return (math.floor(365.25 * (year + 4716)) + math.floor(30.6001 * (month + 1)) + day + b
            - 1524.5 + hour / 24)


def _series(series, tau):
    return sum(sum(a * math.cos(b + c * tau) for a, b, c in terms) * tau ** k
               for k, terms in enumerate(series)) / 1e8


def place(jd_ut, delta_t=DELTA_T):
    """Apparent geocentric right ascension and declination of the sun [deg], the sun's
    distance [AU], the apparent sidereal time at Greenwich [deg] and, for the check, the
    heliocentric longitude and latitude [deg] at Julian day `jd_ut` of UT."""
    jde = jd_ut + delta_t / 86400
    t = (jde - 2451545.0) / 36525
    tau = t / 10
    lon = math.degrees(_series(L_SERIES, tau)) % 360
    lat = math.degrees(_series(B_SERIES, tau))
    r = _series(R_SERIES, tau)
    theta = (lon + 180) % 360
    beta = -lat
    # Nutation: the four largest terms (Meeus ch. 22) [deg].
    node = math.radians(125.04452 - 1934.136261 * t + 0.0020708 * t * t)
    sun = math.radians(280.4665 + 36000.7698 * t)
    moon = math.radians(218.3165 + 481267.8813 * t)
    dpsi = (-17.20 * math.sin(node) - 1.32 * math.sin(2 * sun) - 0.23 * math.sin(2 * moon)
            + 0.21 * math.sin(2 * node)) / 3600
    deps = (9.20 * math.cos(node) + 0.57 * math.cos(2 * sun) + 0.10 * math.cos(2 * moon)
            - 0.09 * math.cos(2 * node)) / 3600
    # Mean obliquity of Laskar (Meeus eq. 22.3), U in units of 10,000 Julian years.
    u = t / 100
    eps0 = (84381.448 - 4680.93 * u - 1.55 * u ** 2 + 1999.25 * u ** 3 - 51.38 * u ** 4
            - 249.67 * u ** 5 - 39.05 * u ** 6 + 7.12 * u ** 7 + 27.87 * u ** 8
            + 5.79 * u ** 9 + 2.45 * u ** 10) / 3600
    eps = math.radians(eps0 + deps)
    lam = math.radians(theta + dpsi - 20.4898 / 3600 / r)
    b = math.radians(beta)
    alpha = math.degrees(math.atan2(math.sin(lam) * math.cos(eps) - math.tan(b) * math.sin(eps),
                                    math.cos(lam))) % 360
    delta = math.degrees(math.asin(math.sin(b) * math.cos(eps)
                                   + math.cos(b) * math.sin(eps) * math.sin(lam)))
    tu = (jd_ut - 2451545.0) / 36525
    gmst = (280.46061837 + 360.98564736629 * (jd_ut - 2451545.0) + 0.000387933 * tu * tu
            - tu ** 3 / 38710000) % 360
    gast = gmst + dpsi * math.cos(eps)
    return alpha, delta, r, gast, lon, lat


def hour_angle_and_elevation(jd_ut, latitude, longitude):
    """The sun's local hour angle in -180 to 180 and its true geocentric elevation [deg]."""
    alpha, delta, _, gast, _, _ = place(jd_ut)
    h = (gast + longitude - alpha + 180) % 360 - 180
    phi, d, hr = math.radians(latitude), math.radians(delta), math.radians(h)
    sin_e = math.sin(phi) * math.sin(d) + math.cos(phi) * math.cos(d) * math.cos(hr)
    return h, math.degrees(math.asin(max(-1.0, min(1.0, sin_e))))


def _bisect(f, lo, hi, steps=50):
    flo = f(lo)
    for _ in range(steps):
        mid = (lo + hi) / 2
        if (f(mid) < 0) == (flo < 0):
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def sun_times(year, month, day, latitude, longitude, zone=0.0):
    """(noon, sunrise, sunset, what) [h of the clock `zone` h east of UT]; `what` is "ok",
    "polar day" or "polar night" (sunrise and sunset NaN then), and a time that does not
    happen on a day of rise and set (the sun only rises or only sets) is NaN."""
    jd0 = julian_day(year, month, day) - zone / 24

    def hour_angle(hours):
        return hour_angle_and_elevation(jd0 + hours / 24, latitude, longitude)[0]

    def above(hours):
        return hour_angle_and_elevation(jd0 + hours / 24, latitude, longitude)[1] - H0

    lon = (longitude + 180) % 360 - 180
    guess = 12 + zone - lon / 15
    noon = _bisect(hour_angle, guess - 2, guess + 2)
    nan = float("nan")
    if above(noon) < 0:
        return noon, nan, nan, "polar night"
    before, after = above(noon - 12), above(noon + 12)
    if before >= 0 and after >= 0:
        return noon, nan, nan, "polar day"
    rise = _bisect(above, noon - 12, noon) if before < 0 else nan
    set_ = _bisect(above, noon, noon + 12) if after < 0 else nan
    return noon, rise, set_, "ok"


def check():
    """The sun's place against the worked case of Reda and Andreas (2004): 17 October 2003,
    12:30:30 at UTC-7, delta_t 67 s."""
    jd = julian_day(2003, 10, 17, 12.5 + 30 / 3600 + 7)
    alpha, delta, r, _, lon, lat = place(jd, 67.0)
    cases = [
        ("heliocentric longitude [deg]", lon, 24.0182616917, 1e-6),
        ("heliocentric latitude [deg]", lat, -0.0001011219, 1e-8),
        ("radius vector [AU]", r, 0.9965422974, 1e-8),
        ("right ascension [deg]", alpha, 202.22741, 0.0001),
        ("declination [deg]", delta, -9.31434, 0.00003),
    ]
    bad = 0
    for name, got, paper, tol in cases:
        ok = abs(got - paper) <= tol
        bad += not ok
        print(f"{name:30s} reference {got:15.9f}  paper {paper:15.9f}  {'ok' if ok else 'FAR'}")
    return 1 if bad else 0


# The sites and dates of the test's table: latitude, longitude, the clock's zone [h east of
# UT], whether the site keeps universal time whatever its zone, and the dates.
TABLE_SITES = [
    (0.0, 0.0, 0, False), (-33.9, 18.4, 2, False), (20.0, -100.0, -6, False),
    (39.742476, -105.1786, -7, False), (50.0, 14.4, 1, False), (-55.0, -68.3, -3, False),
    (60.2, 24.9, 2, False), (64.8, -147.7, -9, False), (66.0, 25.0, 2, False),
    (-66.0, 110.0, 8, False), (68.0, 15.0, 1, False), (70.0, 25.0, 2, False),
    (74.0, -95.0, -6, False), (78.2, 15.6, 1, False), (-80.0, 160.0, 12, False),
    (35.7, 139.7, 9, True),
]
TABLE_DATES = [(2024, 1, 15), (2024, 3, 20), (2024, 5, 1), (2024, 6, 21), (2024, 8, 10),
               (2024, 9, 23), (2024, 11, 1), (2024, 12, 21), (1990, 2, 14), (2040, 10, 5)]
# Days beyond the polar circles where the times move fast with the sun's declination, near
# the edge of polar day or night (latitude, longitude, zone, date).
FAST_DAYS = [
    (71.0, 46.0, 3, (2023, 8, 1)), (67.0, 48.0, 3, (2023, 6, 2)), (80.0, -50.0, -3, (2021, 8, 29)),
    (70.0, -62.0, -4, (2022, 11, 25)), (74.0, -112.0, -7, (2021, 5, 1)),
    (68.0, -69.0, -5, (2021, 5, 25)),
]
# Days near the equinoxes at 89.5 deg, where the sun skims the horizon: whether it rises and
# sets, stays up or stays down (latitude, longitude, date).
POLAR_DAYS = [
    (89.5, 120.0, (2021, 9, 23)), (89.5, 120.0, (2021, 9, 26)), (-89.5, -120.0, (2021, 3, 23)),
    (-89.5, 120.0, (2023, 3, 21)), (89.5, 0.0, (2024, 3, 15)), (89.5, 0.0, (2024, 3, 18)),
    (89.5, 0.0, (2024, 3, 21)), (-89.5, 0.0, (2024, 9, 17)), (-89.5, 0.0, (2024, 9, 23)),
]


def _row(lat, lon, zone, utc, date):
    y, m, d = date
    noon, rise, set_, what = sun_times(y, m, d, lat, lon, 0 if utc else zone)
    kind = {"ok": "rise_and_set", "polar day": "polar_day", "polar night": "polar_night"}[what]

    def h(x):
        return "-1" if math.isnan(x) else f"{x:.5f}"

    return (f"    {{{lat}, {lon}, {zone}, {'true' if utc else 'false'}, {y}, {m}, {d}, "
            f"D::{kind}, {noon:.5f}, {h(rise)}, {h(set_)}}},")


def table():
    """The rows of the test's tables: site, date, and the reference's daylight, noon, sunrise
    and sunset [h] (-1 for a time that does not happen)."""
    print("// Sites and dates")
    for lat, lon, zone, utc in TABLE_SITES:
        for date in TABLE_DATES:
            print(_row(lat, lon, zone, utc, date))
    for lat, lon, zone, date in FAST_DAYS:
        print(_row(lat, lon, zone, False, date))
    print("// Days at 89.5 deg")
    for lat, lon, date in POLAR_DAYS:
        print(_row(lat, lon, 0, False, date))


def main(argv):
    if len(argv) == 2 and argv[1] == "--check":
        return check()
    if len(argv) == 2 and argv[1] == "--table":
        table()
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
