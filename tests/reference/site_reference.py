#!/usr/bin/python3
"""Reference rendering of the site quantities: station pressure, precipitable water and the
sun's position, written from their formulas alone and independent of the C++ sources.

Every stored quantity and every named intermediate is rounded to single precision with
numpy.float32 (f32 below); the arithmetic inside one formula is Python float (IEEE double)
and the library functions are those of the math module, the C library's double functions.

Run from the repository root:

    /usr/bin/python3 tests/reference/site_reference.py --check tests/site_test.cpp
    /usr/bin/python3 tests/reference/site_reference.py --check tests/site_end_to_end_test.cpp
    /usr/bin/python3 tests/reference/site_reference.py --formulas

With --check it reads the tables of tests/site_test.cpp (pressure, water, sun and
quarter-day cases), works out each case here and exits with status 1 if any expected float
differs; for the end-to-end test it works out the whole run's start-up pressure and zenith
angles and looks for each, as the test quotes it, in the file. --formulas prints the values of the direct tests of the pressure estimate.
"""

import math
import re
import sys

import numpy as np


def f32(v):
    """Round a double to single precision, as a value is stored."""
    return float(np.float32(v))


EPSILN = f32(0.001)


# ---- Station pressure ----

def pressure_estimate(altit, latit, epsiln, high_inclusive, lat_inclusive, state):
    """The estimate, writing p and the intermediates of its branch into `state`."""
    high = altit >= 10 if high_inclusive else altit > 10
    if high:
        n = 5.5797 - 0.14395 * (altit - 10)
        d = 1 - 0.0006335 * (altit - 10)
        state["p"] = f32(math.exp(n / d))
        return
    state["pcor"] = 1.0
    state["alati"] = f32(abs(latit))
    dist = abs(state["alati"] - 45)
    if (dist >= epsiln) if lat_inclusive else (dist > epsiln):
        state["phi2"] = f32(latit * latit)
        state["pcor1"] = f32(0.993 + 0.00020783 * state["alati"] - 0.0000011589 * state["phi2"])
        state["pcor2"] = f32(0.008855 - 0.00015236 * state["alati"] - 0.00000092907 * state["phi2"])
        state["pcor"] = f32(state["pcor1"] + altit * state["pcor2"])
    state["p"] = f32(1013.25 * state["pcor"] * math.exp(0.00177 - 0.11963 * altit - 0.00136 * (altit * altit)))


def pressure_case(start_up, idata, ipress, altit, latit, p_typed):
    """p and pcor after the start-up or the per-record procedure on a fresh record. The
    start-up estimate runs in every run that does not type the pressure itself (idata 0 with
    ipress 0 or 1 types it), so that no run is modelled at zero pressure."""
    state = {"p": p_typed, "pcor": 0.0}
    if start_up:
        if not (idata == 0 and (ipress == 0 or ipress == 1)):
            pressure_estimate(altit, latit, EPSILN, False, False, state)
    elif p_typed < 100 and ipress == 0:
        pressure_estimate(altit, latit, EPSILN, True, True, state)
    return state["p"], state["pcor"]


# ---- Precipitable water ----

def tabs_of(t):
    return f32(t + 273.15)


def water(t, rh):
    tabs = tabs_of(t)
    t0 = f32(tabs / 100)
    es = f32(math.exp(22.329699 - 49.140396 / t0 - 10.921853 / (t0 * t0) - 0.39015156 * t0))
    ev = f32(rh * 0.01 * es)
    rov = f32(216.7 * ev / tabs)
    t1 = f32(tabs / 273.15)
    hv = f32(0.4976 + 1.5265 * t1 + math.exp(13.6897 * t1 - 14.9188 * math.pow(t1, 3.0)))
    w = f32(0.1 * hv * rov)
    return {"t0": t0, "es": es, "ev": ev, "rov": rov, "t1": t1, "hv": hv, "w": w}


# ---- Sun's position ----

PI = f32(3.1415927)
TWOPI = f32(PI + PI)
D = f32(PI / 180)
AU = f32(149597888)
# The earth's radius [km] of the parallax step, and the refraction's pressure: the record's
# station pressure, as the program chooses them.
R = f32(6371.01)


def tdiv(a, b):
    """Integer quotient truncated toward zero."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def sun(year, month, day, hourut, latit, longit, p, t):
    y, m, dd = int(year), int(month), int(day)
    a = tdiv(m - 14, 12)
    j0 = f32(tdiv(1461 * (y + 4800 + a), 4) + tdiv(367 * (m - 2 - 12 * a), 12)
             - tdiv(3 * tdiv(y + 4900 + a, 100), 4) + dd - 32075)
    jd = f32(j0 - 0.5 + hourut / 24)
    n = f32(jd - 2451545)
    om = f32(2.1429 - 0.0010394594 * n)
    el = f32(4.895063 + 0.017202791698 * n)
    g = f32(6.24006 + 0.0172019699 * n)
    lam = f32(el + 0.03341607 * math.sin(g) + 0.00034894 * math.sin(2 * g) - 0.0001134
              - 0.0000203 * math.sin(om))
    eps = f32(0.4090928 - 6.214e-9 * n + 0.0000396 * math.cos(om))
    sinlam = f32(math.sin(lam))
    alpha = f32(math.atan2(f32(math.cos(eps) * sinlam), f32(math.cos(lam))))
    if alpha < 0:
        alpha = f32(alpha + TWOPI)
    delta = f32(math.asin(math.sin(eps) * sinlam))
    gmst = f32(6.6974243242 + 0.0657098283 * n + hourut)
    lmst = f32((15 * gmst + longit) * D)
    omega = f32(lmst - alpha)
    phi = f32(latit * D)
    cosphi, sinphi, cosomega = f32(math.cos(phi)), f32(math.sin(phi)), f32(math.cos(omega))
    cosz = math.sin(delta) * sinphi + math.cos(delta) * (cosphi * cosomega)
    # Rounded sines and cosines can put the cosine just beyond 1 near the zenith: held there.
    cosz = max(-1.0, min(1.0, cosz))
    theta = f32(math.acos(cosz))
    theta_p = f32((theta + (R / AU) * math.sin(theta)) / D)
    radius = f32(1.00014 - 0.01671 * math.cos(g) - 0.00014 * math.cos(2 * g))
    e = f32(90 - theta_p)
    f = f32(p / tabs_of(t))
    refr = 0.0
    if -2.5 <= e < 15:
        e2 = f32(e * e)
        refr = f32(f * (0.1594 + 0.0196 * e + 0.00002 * e2) / (1 + 0.505 * e + 0.0845 * e2))
    elif 15 <= e < 90:
        refr = f32(0.00452 * f / math.tan(e * D))
    return f32(90 - (e + refr)), radius


# ---- The test file's tables ----

def literal(text):
    """A C++ float literal such as 0.3f, 1013.25f or 0 as the float it names."""
    return f32(float(text.strip().rstrip("fF")))


def block(src, start, end="};"):
    i = src.index(start)
    return src[i:src.index(end, i)]


def table(src, test):
    """The rows of the `cases[]` table of the named test."""
    i = src.index("cases[] = {", src.index(test))
    return src[i + len("cases[] = {"):src.index("};", i)]


def check(src):
    src = re.sub(r"//[^\n]*", "", src)
    results = []  # (case, quantity, here, in the test)

    rows = re.findall(r'\{"([^"]*)",\s*Proc::(\w+),([^}]*)\}', block(src, "press_cases[]"))
    for what, proc, rest in rows:
        idata, ipress, altit, latit, p_typed, p, pcor = (literal(v) for v in rest.split(","))
        got = pressure_case(proc == "StartUp", idata, ipress, altit, latit, p_typed)
        results += [(what, "p", got[0], p), (what, "pcor", got[1], pcor)]

    body = block(src, "PrecipitableWaterIntermediates", "\n}")
    want = dict((k, literal(v)) for k, v in re.findall(r"EXPECT_EQ\(ms\.(\w+), ([^)]*)\)", body))
    got = water(15, 50)
    results += [("water 15 degC 50 %", k, got[k], v) for k, v in want.items()]

    for row in re.findall(r"\{([^{}]*)\}", table(src, "TEST_F(Site, PrecipitableWaterCases)")):
        t, rh, es, t1, hv, w = (literal(v) for v in row.split(","))
        got = water(t, rh)
        what = "water %g degC %g %%" % (t, rh)
        results += [(what, "es", got["es"], es), (what, "t1", got["t1"], t1),
                    (what, "hv", got["hv"], hv), (what, "w", got["w"], w)]

    for what, rest in re.findall(r'\{"([^"]*)",([^}]*)\}', block(src, "sun_cases[]")):
        year, month, day, hourut, latit, longit, p, t, z, radius = (literal(v) for v in rest.split(","))
        got = sun(year, month, day, hourut, latit, longit, p, t)
        results += [(what, "z", got[0], z), (what, "radius", got[1], radius)]

    for row in re.findall(r"\{([^{}]*)\}", table(src, "JulianDateMovesInQuarterDays")):
        hourut, z, radius = (literal(v) for v in row.split(","))
        got = sun(2000, 1, 1, hourut, 0, 0, f32(1013.25), 15)
        what = "1 Jan 2000 %g h UT" % hourut
        results += [(what, "z", got[0], z), (what, "radius", got[1], radius)]
    return results


def whole_run():
    """The run of tests/site_end_to_end_test.cpp: a site at 33.87 S, 151.21 E, 0.05 km, zone
    +10, local time, the pressure asked nowhere; records of 1 January 2024. Returns the values
    as the test quotes them: the start-up pressure ("%.9g") and zenith lines ("%f")."""
    latit, longit, altit, zone = f32(-33.87), f32(151.21), f32(0.05), f32(10)
    p, _ = pressure_case(True, 1, 1, altit, latit, 0)
    out = ["%.9g" % p]

    def zenith(hour, t, pressure):
        hourut, day = f32(hour - zone), f32(1)
        if hourut > 24:
            hourut, day = f32(hourut - 24), f32(day + 1)
        if hourut < 0:
            hourut, day = f32(hourut + 24), f32(day - 1)
        return sun(f32(2024), f32(1), day, hourut, latit, longit, pressure, t)[0]

    out.append("%f" % zenith(f32(9.5), f32(15), p))
    out.append("%f" % zenith(f32(9.5), f32(15), 0.0))  # without the refraction's pressure
    out.append("%f" % zenith(f32(19.11), f32(20), p))
    out.append("%f" % zenith(f32(19.31), f32(20), p))
    return out


def formula_cases():
    """The pressure estimate alone, for the arguments of the direct tests in
    tests/site_test.cpp."""
    out = []
    for args in ((10, 45, EPSILN, False, False), (10, 45, EPSILN, True, True),
                 (2.5, -33.4, EPSILN, False, False), (0, 45.5, 0.5, False, True),
                 (0, 45.5, 0.5, False, False)):
        altit, latit, epsiln = (f32(a) for a in args[:3])
        state = {}
        pressure_estimate(altit, latit, epsiln, args[3], args[4], state)
        out.append("%s: %s" % (args, ", ".join("%s %.9g" % kv for kv in sorted(state.items()))))
    return out


def main(argv):
    if len(argv) == 3 and argv[1] == "--check":
        with open(argv[2], encoding="utf-8") as f:
            source = f.read()
        if "SiteEndToEnd" in source:
            # Each value must stand in the test as it is quoted there.
            results = [("whole run", v, v, v if v in source else "(absent)") for v in whole_run()]
        else:
            results = check(source)
        bad = [r for r in results if r[2] != r[3]]
        for what, name, here, there in bad:
            print("%s: %s is %s here, %s in the test" % (what, name, here, there))
        print("%d passed, %d failed" % (len(results) - len(bad), len(bad)))
        return 1 if bad or not results else 0
    if argv[1:] == ["--formulas"]:
        print("\n".join(formula_cases()))
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
