#!/usr/bin/python3
"""Reference values of the typical atmosphere of a site and a date, written from the published
formulas alone and independent of the C++ sources:

- ozone: Van Heuklon (1979), Solar Energy 22, 63-68, in Dobson units, / 1000 for atm-cm;
- precipitable water: the AFGL reference atmospheres' columns (Anderson et al. 1986,
  AFGL-TR-86-0110) by latitude and season, times exp(-z / 2 km);
- AOD at 550 nm: 0.10 exp(-z / 1.5 km);
- pressure: the standard atmosphere, 1013.25 (1 - 2.25577e-5 h)^5.25588 hPa, h in metres.

The day of the year comes from Python's own calendar (datetime.date.toordinal). Each value is
worked out in double (Python float, the math module) and rounded once to single precision.

Run from the repository root:

    /usr/bin/python3 tests/reference/atmosphere_reference.py           # writes the cases
    /usr/bin/python3 tests/reference/atmosphere_reference.py --check   # compares with them

The cases go to tests/reference/atmosphere_cases.csv, which tests/atmosphere_test.cpp reads.
"""

import datetime
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = os.path.join(HERE, "atmosphere_cases.csv")


def f32(v):
    return np.float32(v)


def day_of_year(year, month, day):
    """Day of the year of a date; day 0 is the last day of the month before."""
    date = datetime.date(year, month, 1) + datetime.timedelta(days=day - 1)
    return date.toordinal() - datetime.date(date.year, 1, 1).toordinal() + 1


def ozone_du(lat, lon, e):
    """Van Heuklon's total ozone [DU]; lon east positive, -180 to 180."""
    if lat >= 0:
        A, beta, C, F, H = 150.0, 1.28, 40.0, -30.0, 3.0
        I = 20.0 if lon > 0 else 0.0
    else:
        A, beta, C, F, H, I = 100.0, 1.5, 30.0, 152.625, 2.0, -75.0
    D, G, J = 0.9865, 20.0, 235.0
    r = math.radians
    return J + (A + C * math.sin(r(D * (e + F))) + G * math.sin(r(H * (lon + I)))) * \
        math.sin(r(beta * lat)) ** 2


def water_sea_level(lat, e):
    """AFGL columns [cm] by |latitude| and season."""
    peak = 200 if lat >= 0 else 17
    c = math.cos(2 * math.pi * (e - peak) / 365.25)
    tropical = 4.12
    mid_summer, mid_winter = 2.92, 0.85
    sub_summer, sub_winter = 2.08, 0.42
    mid = (mid_summer + mid_winter) / 2 + (mid_summer - mid_winter) / 2 * c
    sub = (sub_summer + sub_winter) / 2 + (sub_summer - sub_winter) / 2 * c
    a = abs(lat)
    # piecewise linear in |latitude| through (15, tropical), (45, mid), (60, sub)
    return float(np.interp(a, [15.0, 45.0, 60.0], [tropical, mid, sub]))


def typical(lat, lon, km, year, month, day):
    e = day_of_year(year, month, day)
    return dict(
        ozone=f32(ozone_du(lat, lon, e) / 1000),
        w=f32(water_sea_level(lat, e) * math.exp(-km / 2)),
        aod550=f32(0.10 * math.exp(-km / 1.5)),
        p=f32(1013.25 * (1 - 2.25577e-5 * km * 1000) ** 5.25588),
    )


# latitude, longitude [deg], elevation [km], year, month, day: every latitude band and its
# edges, both hemispheres and seasons, both signs of the longitude, a leap day, a day 0.
SITES = [
    (36.0, -122.0, 0.0, 2027, 7, 4),      # the worked ozone case, day 185
    (0.0, 10.0, 0.0, 2021, 3, 21),
    (10.0, 100.0, 0.5, 2021, 12, 1),
    (15.0, -60.0, 0.0, 2021, 6, 15),
    (30.0, 31.2, 0.1, 2021, 7, 19),       # day 200, the north's summer peak
    (45.0, 7.5, 1.5, 2021, 1, 17),
    (52.5, 13.4, 0.04, 2020, 2, 29),      # a leap day
    (60.0, 25.0, 0.0, 2021, 1, 0),        # day 0: 31 December 2020
    (75.0, -40.0, 3.0, 2021, 10, 5),
    (-30.0, 150.0, 0.8, 2021, 1, 17),     # day 17, the south's summer peak
    (-50.0, -70.0, 2.0, 2021, 7, 20),
    (-70.0, 0.0, 3.5, 2021, 4, 30),
    (37.70, -105.92, 2.317, 2015, 12, 31),
    (-15.0, -47.9, 1.17, 2024, 12, 31),   # day 366 of a leap year
]

FIELDS = ("ozone", "w", "aod550", "p")


def table():
    lines = ["latitude,longitude,elevation_km,year,month,day,day_of_year," + ",".join(FIELDS)]
    for lat, lon, km, y, m, d in SITES:
        v = typical(lat, lon, km, y, m, d)
        lines.append(f"{lat!r},{lon!r},{km!r},{y},{m},{d},{day_of_year(y, m, d)},"
                     + ",".join(f"{float(v[k]):.9g}" for k in FIELDS))
    return "\n".join(lines) + "\n"


def main(argv):
    assert round(ozone_du(36.0, -122.0, 185), 1) == 321.2, "the worked case"
    text = table()
    if "--check" in argv:
        with open(CASES) as f:
            if f.read() != text:
                print(f"{CASES} differs from the reference calculation", file=sys.stderr)
                return 1
        print(f"{CASES}: {len(SITES)} cases agree with the reference calculation")
        return 0
    with open(CASES, "w") as f:
        f.write(text)
    print(f"wrote {CASES}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
