#!/usr/bin/python3
"""Reference rendering of the two-band clear-sky model, written from the model's formulas
alone and independent of the C++ sources.

Every stored quantity is rounded to single precision with numpy.float32 (f32 below); the
arithmetic inside one formula is Python float (IEEE double) and the library functions are
those of the math module, the C library's double functions. Products and sums are written
in the order of the formulas, and no expression is regrouped.

Run from the repository root:

    /usr/bin/python3 tests/reference/model_reference.py            # print every case
    /usr/bin/python3 tests/reference/model_reference.py --check tests/model_test.cpp
    /usr/bin/python3 tests/reference/model_reference.py --check tests/model_end_to_end_test.cpp

With --check it reads the table of reported results in the test file (the records and the
digits the test expects; for the end-to-end test the records as typed and the zenith line
too), evaluates each record here and exits with status 1 if any printed digit differs. To extend the table, add a record to the CASES list in the test, run this
without --check and paste the ten printed values.
"""

import math
import re
import sys

import numpy as np


def f32(v):
    """Round a double to single precision, as a value is stored."""
    return float(np.float32(v))


# Fixed values of the model, stored in single precision.
EN0D = f32(1366.1)
P0 = f32(1013.25)
DEGRAD = f32(0.017453292)
AMD = f32(1.66)
F1 = f32(0.46512)
F2 = f32(0.51951)


class State:
    """The named quantities of one record; every attribute holds a float32 value."""

    def __init__(self, **kw):
        self.radius = 1.0
        self.al0 = [0.0] * 3
        self.al1 = [0.0] * 3
        self.al2 = [0.0] * 3
        self.al3 = [0.0] * 3
        self.wvlth = [0.0] * 3
        for k, v in kw.items():
            setattr(self, k, f32(v))


def geometry(s):
    """Extraterrestrial irradiance, zenith angle in radians, its cosine, relative pressure."""
    s.en0 = f32(EN0D / (s.radius * s.radius))
    s.zr = f32(s.z * DEGRAD)
    s.zcos = f32(math.cos(s.zr))
    s.pp0 = f32(s.p / P0)


def mass(s, a, b, c, d):
    z = s.z
    m = 1 / (s.zcos + a * math.pow(z, b) / math.pow(c - z, d))
    return 1.0 if m < 1 else f32(m)


def volmek(s):
    s.am = mass(s, 0.48353, 0.095846, 96.741, 1.754)
    s.masr = f32(s.pp0 * s.am)
    s.masw = mass(s, 0.10648, 0.11423, 93.781, 1.9203)
    s.maso = mass(s, 1.0651, 0.6379, 101.8, 2.2694)
    s.masa = mass(s, 0.16851, 0.18198, 95.318, 1.9542)
    s.masr2 = f32(s.masr * s.masr)
    s.maso2 = f32(s.maso * s.maso)
    s.masw2 = f32(s.masw * s.masw)
    s.uo2 = f32(s.uo * s.uo)
    s.un2 = f32(s.un * s.un)
    s.w2 = f32(s.w * s.w)
    s.am2 = f32(s.am * s.am)


def trans_band1(s):
    masr, masr2, masw, masw2 = s.masr, s.masr2, s.masw, s.masw2
    s.tranr1 = f32((1 + 1.8169 * masr - 0.033454 * masr2) / (1 + 2.063 * masr + 0.31978 * masr2))
    s.trang1 = f32((1 + 0.95885 * masr + 0.012871 * masr2) / (1 + 0.96321 * masr + 0.015455 * masr2))
    uo, uo2 = s.uo, s.uo2
    s.trano1 = 1.0
    if uo > 0.01:
        o1 = f32(uo * (10.979 - 8.5421 * uo) / (1 + 2.0115 * uo + 40.189 * uo2))
        o2 = f32(uo * (-0.027589 - 0.005138 * uo) / (1 - 2.4857 * uo + 13.942 * uo2))
        o3 = f32(uo * (10.995 - 5.5001 * uo) / (1 + 1.6784 * uo + 42.406 * uo2))
        s.trano1 = f32((1 + o1 * s.maso + o2 * s.maso2) / (1 + o3 * s.maso))
    un, un2 = s.un, s.un2
    n1 = f32((0.17499 + 41.654 * un - 2146.4 * un2) / (1 + 22295 * un2))
    n2 = f32(un * (-1.2134 + 59.324 * un) / (1 + 8847.8 * un2))
    n3 = f32((0.17499 + 61.658 * un + 9196.4 * un2) / (1 + 74109 * un2))
    r = (1 + n1 * masw + n2 * masw2) / (1 + n3 * masw)
    s.trann1 = f32(r) if r < 1 else 1.0
    r = (1 + n1 * AMD + n2 * s.amd2) / (1 + n3 * AMD)
    s.tnp1 = f32(r) if r < 1 else 1.0
    w = s.w
    v1 = f32(w * (0.065445 + 0.00029901 * w) / (1 + 1.2728 * w))
    v2 = f32(w * (0.065687 + 0.0013218 * w) / (1 + 1.2008 * w))
    s.tranw1 = f32((1 + v1 * masw) / (1 + v2 * masw))
    s.twp1 = f32((1 + v1 * AMD) / (1 + v2 * AMD))


def trans_band2(s):
    masr, masr2, masw, masw2 = s.masr, s.masr2, s.masw, s.masw2
    s.tranr2 = f32((1 - 0.010394 * masr) / (1 - 0.00011042 * masr2))
    s.trang2 = f32((1 + 0.27284 * masr - 0.00063699 * masr2) / (1 + 0.30306 * masr))
    s.trano2 = s.trann2 = s.tnp2 = s.tranw2 = s.twp2 = 1.0
    w, w2 = s.w, s.w2
    if w > 0:
        q1 = f32(w * (19.566 - 1.6506 * w + 1.0672 * w2) / (1 + 5.4248 * w + 1.6005 * w2))
        q2 = f32(w * (0.50158 - 0.14732 * w + 0.047584 * w2) / (1 + 1.1811 * w + 1.0699 * w2))
        q3 = f32(w * (21.286 - 0.39232 * w + 1.2692 * w2) / (1 + 4.8318 * w + 1.412 * w2))
        q4 = f32(w * (0.70992 - 0.23155 * w + 0.096514 * w2) / (1 + 0.44907 * w + 0.75425 * w2))
        s.tranw2 = f32((1 + q1 * masw + q2 * masw2) / (1 + q3 * masw + q4 * masw2))
        s.twp2 = f32((1 + q1 * AMD + q2 * s.amd2) / (1 + q3 * AMD + q4 * s.amd2))


def band_turbidities(s):
    s.beta2 = s.beta
    s.beta1 = s.beta
    s.difal = f32(s.alfa1 - s.alfa2)
    if abs(s.difal) > 0.001:
        s.beta1 = f32(s.beta * math.pow(0.7, s.difal))


def coeff_of_alpha(s):
    s.alfa12 = f32(s.alfa1 * s.alfa1)
    s.alfa22 = f32(s.alfa2 * s.alfa2)
    a, a2 = s.alfa1, s.alfa12
    if abs(a - 1.3) <= 0.001:
        s.al0[1], s.al1[1], s.al2[1], s.al3[1] = (
            f32(0.544474), f32(0.00877874), f32(0.196771), f32(0.294559))
    else:
        s.al0[1] = f32(0.57664 - 0.024743 * a)
        s.al1[1] = f32((0.093942 - 0.2269 * a + 0.12848 * a2) / (1 + 0.6418 * a))
        s.al2[1] = f32((-0.093819 + 0.36668 * a - 0.12775 * a2) / (1 - 0.11651 * a))
        s.al3[1] = f32(a * (0.15232 - 0.087214 * a + 0.012664 * a2) / (1 - 0.90454 * a + 0.26167 * a2))
    a, a2 = s.alfa2, s.alfa22
    if abs(a - 1.3) <= 0.001:
        s.al0[2], s.al1[2], s.al2[2], s.al3[2] = (
            f32(1.038076), f32(-0.105559), f32(0.0643067), f32(-0.109243))
    else:
        s.al0[2] = f32((1.183 - 0.022989 * a + 0.020829 * a2) / (1 + 0.11133 * a))
        s.al1[2] = f32((-0.50003 - 0.18329 * a + 0.23835 * a2) / (1 + 1.6756 * a))
        s.al2[2] = f32((-0.50001 + 1.1414 * a + 0.0083589 * a2) / (1 + 11.168 * a))
        s.al3[2] = f32((-0.70003 - 0.73587 * a + 0.51509 * a2) / (1 + 4.7665 * a))


def mass_turbidities_and_wavelengths(s):
    s.betam1 = f32(s.masa * s.beta1)
    s.betam2 = f32(s.masa * s.beta2)
    s.betama = s.betam2
    s.alm1 = f32(math.log(1 + s.betam1))
    s.alm2 = f32(math.log(1 + s.betam2))
    s.alm12 = f32(s.alm1 * s.alm1)
    s.alm22 = f32(s.alm2 * s.alm2)
    s.wvlth[1] = f32((s.al0[1] + s.al1[1] * s.alm1 + s.al2[1] * s.alm12) / (1 + s.al3[1] * s.alm12))
    s.wvlth[2] = f32((s.al0[2] + s.al1[2] * s.alm2 + s.al2[2] * s.alm22) / (1 + s.al3[2] * s.alm2))


def exp_or_nan(x):
    try:
        return math.exp(x)
    except OverflowError:
        return math.inf


def pow_or_nan(x, y):
    # The C library's pow: a negative base to a non-integer power is not a number, and a
    # zero base to a negative power is infinite (math.pow raises for both).
    try:
        return math.pow(x, y)
    except ValueError:
        return math.nan
    except ZeroDivisionError:
        return math.inf


def band_aerosol(s, betam, wvlth, alfa, pi0):
    t = exp_or_nan(-betam / pow_or_nan(wvlth, alfa))
    trana = f32(t) if t > 0.00001 else f32(0.00001)
    if trana >= 1:
        trana = 1.0
    taua = f32(-math.log(trana) / s.masa)
    trand = f32(math.exp(-s.masa * taua * pi0))
    return trana, taua, trand


def aerosol_albedos_trans_2bands(s):
    s.trana1 = s.trana2 = s.trand1 = s.trand2 = 1.0
    s.taua1 = s.taua2 = 0.0
    if s.beta > 0:
        s.trana1, s.taua1, s.trand1 = band_aerosol(s, s.betam1, s.wvlth[1], s.alfa1, s.pi01)
        s.trana2, s.taua2, s.trand2 = band_aerosol(s, s.betam2, s.wvlth[2], s.alfa2, s.pi02)
    s.ta125 = f32(math.pow(s.trana1, 0.55))
    s.tad125 = f32(1 - math.pow(s.trand1, 0.15))
    s.ta225 = f32(math.pow(s.trana2, 0.55))
    s.tad225 = f32(1 - math.pow(s.trand2, 0.15))
    b = s.betama
    if b < 0.2:
        s.ratio = f32(math.exp((0.606 - 2.9998 * math.pow(b, 0.57)) / (0.2 - b)) + 4.58033)
    else:
        s.ratio = f32(4.7488 - 0.84236 * b)


def band(s, k):
    """band1 (k = 1) or band2 (k = 2)."""
    g = lambda name: getattr(s, name + str(k))
    put = lambda name, v: setattr(s, name + str(k), v)
    F = F1 if k == 1 else F2
    put("esc", f32(s.en0 * F))
    put("ehor", f32(g("esc") * s.zcos))
    put("tran", f32(g("trano") * g("trang")))
    put("tranp", f32(g("tnp") * g("twp")))
    put("enorm", f32(g("tran") * g("trann") * g("tranw") * g("tranr") * g("trana") * g("esc")))
    t25 = s.ta125 if k == 1 else s.ta225
    td25 = s.tad125 if k == 1 else s.tad225
    put("edifr", f32(g("br") * g("tran") * g("tranp") * (1 - g("tranr")) * t25 * g("ehor")))
    put("edifa", f32(s.ba * g("tranp") * td25 * g("tran") * (g("tranr") * s.ratio) * g("ehor")))
    setattr(s, "edif%d0" % k, f32(g("edifr") + g("edifa")))
    put("edir", f32(g("enorm") * s.zcos))


def broadband(s):
    s.enorm0 = f32(s.enorm1 / s.trana1 + s.enorm2 / s.trana2)
    q = f32(s.ebn / s.enorm0) if s.enorm0 != 0 else (math.nan if s.ebn == 0 else math.copysign(math.inf, s.ebn))
    s.trana = f32(0.000001) if q < 0.000001 else q
    s.taua = f32(9.99)
    if s.trana > 0.000000001:
        s.taua = f32(-math.log(s.trana) / s.masa)


XA = [
    (0.21437, 0.021878, -0.0037737, 0.00032857, -0.000020789, 0.00000067972),
    (0.0040867, 0.031571, 0.0037634, -0.003198, 0.00056847, -0.000027302),
    (-0.030167, 0.013214, -0.02685, 0.0076755, -0.00093458, 0.000036227),
    (0.67565, -1.3181, 0.87706, -0.1964, 0.022028, -0.000846),
]
XC = [
    (0.21317, 0.010589, -0.0033043, 0.00041787, -0.000027531, 0.00000078175),
    (-0.19312, 0.16898, -0.072244, 0.013549, -0.00092559, 0.000021105),
    (0.034794, -0.05233, 0.023064, -0.0046273, 0.0003151, -0.0000069504),
    (-0.81119, 0.64533, -0.2673, 0.048401, -0.0032342, 0.000072347),
]
YA = [
    (0.90227, 0.29, 0.22928, -0.0046842, 0.35474, 0.19721),
    (-0.10591, 0.15416, -0.048486, 0.0045932, -0.29044, 0.026267),
    (0.47291, -0.44639, 0.1414, -0.014978, -0.37798, 0.052154),
    (0.077407, 0.18897, -0.072869, 0.0068684, -0.25237, 0.020566),
]
YC = [
    (0.82725, 0.86015, 0.007136, 0.00020289, 0.90358, 0.015481),
    (-0.089088, 0.089226, -0.021442, 0.0017054, -0.28573, 0.024153),
    (-0.05342, -0.0034387, 0.0050661, -0.00062569, -0.32663, 0.029382),
    (-0.17797, 0.13134, -0.030129, 0.0023343, -0.28211, 0.023712),
]


def illuminance(s):
    s.bb = f32(s.beta1 * pow_or_nan(s.wvlth[1], 1.3 - s.alfa1))
    s.bb2 = f32(s.bb * s.bb)
    s.x = 11.0 if s.am > 11 else s.am
    s.x2 = f32(s.x * s.x)
    s.x3 = f32(s.x * s.x2)
    s.x4 = f32(s.x * s.x3)
    s.x5 = f32(s.x * s.x4)
    x = (1.0, s.x, s.x2, s.x3, s.x4, s.x5)
    # Each coefficient c0 + c1 x + ... + c5 x^5, summed from the linear term.
    fit = lambda c: f32(c[1] * x[1] + c[0] + c[2] * x[2] + c[3] * x[3] + c[4] * x[4] + c[5] * x[5])
    s.xa = [fit(c) for c in XA]
    s.xc = [fit(c) for c in XC]
    xa, xc, bb, bb2 = s.xa, s.xc, s.bb, s.bb2
    s.rib1 = f32((xa[0] + xa[1] * bb + xa[2] * bb2) / (1 + xa[3] * bb2))
    s.rig1 = f32((xc[0] + xc[1] * bb + xc[2] * bb2) / (1 + xc[3] * bb))
    if not s.rib1 > 0:
        s.rib1 = 0.0
    if not s.rig1 > 0.05:
        s.rig1 = f32(0.05)
    if s.rib1 > 0.4:
        s.rib1 = f32(0.4)
    if s.rig1 > 0.3:
        s.rig1 = f32(0.3)
    s.glum = f32(s.etot1 * s.rig1)
    s.blum = f32(s.edir1 * s.rib1)
    d = s.glum - s.blum
    s.dlum = 0.0 if d < 0 else f32(d)


def par(s):
    s.y = 15.0 if s.am > 15 else s.am
    s.y2 = f32(s.y * s.y)
    s.y3 = f32(s.y * s.y2)
    y, y2, y3 = s.y, s.y2, s.y3
    fit = lambda c: f32((c[0] + c[1] * y + c[2] * y2 + c[3] * y3) / (1 + c[4] * y + c[5] * y2))
    s.ya = [fit(c) for c in YA]
    s.yc = [fit(c) for c in YC]
    ya, yc, bb, bb2 = s.ya, s.yc, s.bb, s.bb2
    s.rpb1 = f32((ya[0] + ya[1] * bb + ya[2] * bb2) / (1 + ya[3] * bb2))
    s.rpg1 = f32((yc[0] + yc[1] * bb + yc[2] * bb2) / (1 + yc[3] * bb2))
    if not s.rpb1 > 0:
        s.rpb1 = 0.0
    if not s.rpg1 > 0.3:
        s.rpg1 = f32(0.3)
    if s.rpb1 > 1.2:
        s.rpb1 = f32(1.2)
    if s.rpg1 > 1.2:
        s.rpg1 = f32(1.2)
    s.gpar = f32(s.etot1 * s.rpg1)
    s.bpar = f32(s.edir1 * s.rpb1)
    d = s.gpar - s.bpar
    s.dpar = 0.0 if d < 0 else f32(d)


def tarsilv2(s):
    s.amd2 = f32(AMD * AMD)
    band_turbidities(s)
    volmek(s)
    trans_band1(s)
    trans_band2(s)
    coeff_of_alpha(s)
    mass_turbidities_and_wavelengths(s)
    s.ba = 1.0
    if s.beta > 0:
        s.ba = f32(1 - math.exp(-0.6931 - 1.8326 * s.zcos))
    s.br1 = f32(0.4625 * (1.0024 - 0.0055808 * s.am + 0.000051487 * s.am2))
    s.br2 = f32(0.588)
    aerosol_albedos_trans_2bands(s)
    s.tau550 = f32(s.beta / math.pow(0.55, s.alfa2))
    a1, b1, a2, b2 = s.alfa1, s.beta1, s.alfa2, s.beta2
    s.rsky1 = f32((0.13363 + 0.00077358 * a1 + b1 * (0.37567 + 0.22946 * a1) / (1 - 0.10832 * a1))
                  / (1 + b1 * (0.84057 + 0.68683 * a1) / (1 - 0.08158 * a1)))
    s.rsky2 = f32((0.010191 + 0.00085547 * a2 + b2 * (0.14618 + 0.062758 * a2) / (1 - 0.19402 * a2))
                  / (1 + b2 * (0.58101 + 0.17426 * a2) / (1 - 0.17586 * a2)))
    beta = s.beta
    s.bet22 = f32(beta * beta)
    s.am6 = 6.0 if s.am > 6 else s.am
    s.r1a0 = f32((0.02255 + 0.27375 * beta - 0.41817 * s.bet22) / (1 + 4.5555 * beta))
    s.r1a1 = f32((0.044773 + 0.15345 * beta - 0.30157 * s.bet22) / (1 + 3.4223 * beta))
    s.r1corr = f32((1 + s.r1a0 * (s.am6 - 1)) / (1 + s.r1a1 * s.am6))
    s.rsky1 = f32(s.rsky1 * s.r1corr)
    band(s, 1)
    band(s, 2)
    for k in (1, 2):
        g = lambda name: getattr(s, name + str(k))
        rsky, edir, edif0 = g("rsky"), g("edir"), getattr(s, "edif%d0" % k)
        r = f32(rsky * s.rog)
        edifd = f32(r * (edir + edif0) / (1 - r))
        edif = f32(edif0 + edifd)
        etot = f32(edif + edir)
        for name, v in (("r", r), ("edifd", edifd), ("edif", edif), ("etot", etot)):
            setattr(s, name + str(k), v)
    s.ebn = f32(s.enorm1 + s.enorm2)
    s.DNI = s.ebn
    s.Dif = f32(s.edif1 + s.edif2)
    s.Glo = f32(s.etot1 + s.etot2)
    broadband(s)
    illuminance(s)
    par(s)


RESULTS = ("tau550", "taua", "DNI", "Dif", "Glo", "blum", "dlum", "bpar", "dpar", "gpar")
FIELDS = ("z", "uo", "beta", "alfa1", "alfa2", "pi01", "pi02", "w", "p", "rog", "un")


def run(record):
    """The model for one record as the main loop hands it over (the zenith angle typed)."""
    s = State(**dict(zip(FIELDS, record)))
    geometry(s)
    tarsilv2(s)
    return s


def shown(v):
    """A stored value as "%f" prints it."""
    return "%f" % v


def literal(text):
    """A C++ float literal such as 0.3f, 1013.25f or 0 as the float it names."""
    return f32(float(text.strip().rstrip("fF")))


def cases_of(test_source):
    """The records and expected digits of the table of reported results in the test file."""
    src = re.sub(r"//[^\n]*", "", test_source)
    records = {}
    for name, body in re.findall(r"const Record (kRecord\w+) = \{([^}]*)\};", src):
        records[name] = [literal(t) for t in body.split(",")]
    start = src.index("ReportedResultsMatchIndependentCalculation")
    table = src[start:src.index("};", src.index("const Case cases[]", start))]
    entry = re.compile(r'\{\s*"([^"]*)",\s*(\{[^}]*\}|kRecord\w+),\s*\{([^}]*)\}\s*\}')
    cases = []
    for what, rec, want in entry.findall(table):
        if rec.startswith("kRecord"):
            values = records[rec]
        else:
            values = [literal(t) for t in rec.strip("{}").split(",")]
        cases.append((what, values, re.findall(r'"([^"]*)"', want)))
    return cases


def formula_cases():
    """The formulas of the model evaluated alone for the arguments of the direct tests of
    tests/model_test.cpp (section "Formulas called directly"); printed as float literals."""
    out = []
    lit = lambda v: "%.9g" % v
    # Air masses: (z, stored cos z, field) for each coefficient set.
    sets = {"am": (0.48353, 0.095846, 96.741, 1.754), "masw": (0.10648, 0.11423, 93.781, 1.9203),
            "maso": (1.0651, 0.6379, 101.8, 2.2694), "masa": (0.16851, 0.18198, 95.318, 1.9542)}
    for z, zcos in ((60, 0.5), (90, -4.37113883e-08), (0.5, 0.99996191)):
        s = State(z=z, zcos=zcos)
        out.append("air mass z %g zcos %s: %s" % (z, lit(s.zcos), ", ".join(
            "%s %s" % (k, lit(mass(s, *c))) for k, c in sets.items())))
    # One band's aerosol transmittances: (betam, wvlth, alfa, pi0, masa).
    for args in ((0.115, 0.546, 1.3, 0.95, 1.15), (40, 1, 1.3, 0.9, 2), (1, -0.4, 0.5, 0.9, 2),
                 (0.6, 1.04, 1.6, 0.85, 2)):
        betam, wvlth, alfa, pi0, masa = (f32(a) for a in args)
        s = State(masa=masa)
        out.append("band aerosol %s: trana, taua, trand %s" % (
            args, ", ".join(lit(v) for v in band_aerosol(s, betam, wvlth, alfa, pi0))))
    # Aerosol diffuse factor of a mass turbidity.
    for b in (0, 0.1, 0.19, 0.6, 6.27):
        b = f32(b)
        v = (math.exp((0.606 - 2.9998 * math.pow(b, 0.57)) / (0.2 - b)) + 4.58033 if b < 0.2
             else 4.7488 - 0.84236 * b)
        out.append("ratio betama %s: %s" % (lit(b), lit(f32(v))))
    # Forward scattering, sky albedos and the band-1 correction.
    zcos = f32(0.866025388)
    out.append("ba zcos %s: %s" % (lit(zcos), lit(f32(1 - math.exp(-0.6931 - 1.8326 * zcos)))))
    for am in (1, 2):
        am = f32(am)
        am2 = f32(am * am)
        out.append("br1 am %s: %s" % (lit(am), lit(f32(0.4625 * (1.0024 - 0.0055808 * am + 0.000051487 * am2)))))
    for a, b in ((1.3, 0.1), (0.8, 0.398878), (2.5, 1.1)):
        s = State(alfa1=a, beta1=b, alfa2=a, beta2=b, beta=b, am=1, am2=1, rog=0, z=0, zcos=1, p=1013.25,
                  uo=0, un=0, w=0, pi01=1, pi02=1, radius=1)
        a1, b1 = s.alfa1, s.beta1
        r1 = f32((0.13363 + 0.00077358 * a1 + b1 * (0.37567 + 0.22946 * a1) / (1 - 0.10832 * a1))
                 / (1 + b1 * (0.84057 + 0.68683 * a1) / (1 - 0.08158 * a1)))
        r2 = f32((0.010191 + 0.00085547 * a1 + b1 * (0.14618 + 0.062758 * a1) / (1 - 0.19402 * a1))
                 / (1 + b1 * (0.58101 + 0.17426 * a1) / (1 - 0.17586 * a1)))
        out.append("sky albedos alfa %s beta %s: rsky1 %s, rsky2 %s" % (lit(a1), lit(b1), lit(r1), lit(r2)))
    for beta, am in ((0.1, 1.15), (0.3, 6), (1.1, 38.2), (0, 1)):
        beta, am = f32(beta), f32(am)
        bet22 = f32(beta * beta)
        am6 = 6.0 if am > 6 else am
        r1a0 = f32((0.02255 + 0.27375 * beta - 0.41817 * bet22) / (1 + 4.5555 * beta))
        r1a1 = f32((0.044773 + 0.15345 * beta - 0.30157 * bet22) / (1 + 3.4223 * beta))
        r1corr = f32((1 + r1a0 * (am6 - 1)) / (1 + r1a1 * am6))
        out.append("sky correction beta %s am %s: bet22 %s, am6 %s, r1a0 %s, r1a1 %s, r1corr %s" % (
            lit(beta), lit(am), lit(bet22), lit(am6), lit(r1a0), lit(r1a1), lit(r1corr)))
    # Ground-sky reflection: (rsky, rog, edir, edif0).
    for args in ((0.171, 0.2, 327, 103), (0.0875, 0.3, 60.9, 132)):
        rsky, rog, edir, edif0 = (f32(a) for a in args)
        r = f32(rsky * rog)
        edifd = f32(r * (edir + edif0) / (1 - r))
        edif = f32(edif0 + edifd)
        out.append("reflection %s: r %s, edifd %s, edif %s, etot %s" % (
            args, lit(r), lit(edifd), lit(edif), lit(f32(edif + edir))))
    return out


def typed_cases_of(test_source):
    """The records typed at the console (every switch 0, NO2 column 0.0002) and the zenith
    line and results that tests/model_end_to_end_test.cpp expects for them."""
    src = re.sub(r"//[^\n]*", "", test_source)
    entry = re.compile(r'\{\s*"([^"]*)",\s*"([^"]*)",\s*"([^"]*)",\s*\{([^}]*)\}\s*\}')
    cases = []
    for what, typed, zenith, want in entry.findall(src):
        # Each answer read as "%f" reads it; these records need none of the console's defaults.
        values = [f32(float(t)) for t in typed.split()] + [f32(0.0002)]
        cases.append((what, values, [zenith] + re.findall(r'"([^"]*)"', want)))
    return cases


def main(argv):
    if argv[1:] == ["--formulas"]:
        print("\n".join(formula_cases()))
        return 0
    if len(argv) == 3 and argv[1] == "--check":
        with open(argv[2], encoding="utf-8") as f:
            source = f.read()
        typed = "ModelEndToEnd" in source
        cases = typed_cases_of(source) if typed else cases_of(source)
        names = (("z",) if typed else ()) + RESULTS
        if not cases:
            print("no cases found in", argv[2])
            return 1
        bad = 0
        for what, values, want in cases:
            s = run(values)
            got = [shown(getattr(s, r)) for r in names]
            for r, g, w in zip(names, got, want):
                if g != w:
                    bad += 1
                    print("%s: %s is %s here, %s in the test" % (what, r, g, w))
        n = len(names) * len(cases)
        print("%d records, %d values: %d passed, %d failed" % (len(cases), n, n - bad, bad))
        return 1 if bad else 0
    if len(argv) == 1:
        with open("tests/model_test.cpp", encoding="utf-8") as f:
            cases = cases_of(f.read())
        for what, values, _ in cases:
            s = run(values)
            print("%s: %s" % (what, ", ".join('"%s"' % shown(getattr(s, r)) for r in RESULTS)))
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
