#!/usr/bin/python3
"""Reference values of the PAR and the illuminance on a tilted plane, written from their
definition alone and independent of the C++ sources, added as columns to
tests/data/transposition.csv (the columns already there are left as they are).

A horizontal quantity with a beam part b, a diffuse part d and a global part g = b + d goes
onto the plane as the irradiance does: the beam by the ratio of the plane's to the
horizontal's cosine (max(cos aoi, 0) / max(cos z, 0.01745), the horizontal cosine held at
about cos 89 deg), the diffuse by the sky model's ratio of sky diffuse on the plane to diffuse
horizontal (the isotropic view (1 + cos tilt) / 2 without diffuse light), and the global by
the ground's view albedo (1 - cos tilt) / 2. The horizontal PAR [W/m2] and illuminance [klux]
of each case are fixed shares of its beam horizontal (ghi - dhi) and diffuse horizontal
irradiance, rounded to single precision as the model stores them:

    bpar = 0.43 (ghi - dhi), dpar = 0.5 dhi, gpar = bpar + dpar,
    blum = 0.105 (ghi - dhi), dlum = 0.12 dhi, and the global illuminance blum + dlum.

It also appends, once, the cases after the first 240 (which came with the table): a low sun
(zenith 72, 78 and 84 deg) whose sky clearness lies 0.5 % below and above each edge of
Perez's clearness bins, where a wrong kappa or a zenith in degrees moves the case into the
next bin. Their every column is computed here: the angle of incidence, the isotropic sky, Hay
and Davies (1980) and Perez et al. (1990, all-sites composite coefficients, Table 6):

    eps = ((dhi + dni) / dhi + kappa z^3) / (1 + kappa z^3), kappa = 1.041, z in radians,
    delta = dhi airmass / dni_extra, F1 = max(0, f11 + f12 delta + f13 z),
    F2 = f21 + f22 delta + f23 z,
    sky = dhi ((1 - F1) (1 + cos tilt) / 2 + F1 max(cos aoi, 0) / max(cos z, cos 85) + F2 sin tilt).

Run from the repository root; it rewrites the file in place:

    /usr/bin/python3 tests/reference/plane_reference.py tests/data/transposition.csv
"""

import csv
import math
import sys

import numpy as np

MODELS = ("isotropic", "haydavies", "perez")
ADDED = ["bpar", "dpar", "gpar", "blum", "dlum"] + [
    f"{m}_{q}" for m in MODELS for q in ("poa_par", "poa_illuminance")]


def f32(v):
    return float(np.float32(v))


# Perez et al. (1990), Table 6, all sites: f11 f12 f13 f21 f22 f23 by clearness bin, and the
# bins' lower edges from the second on.
PEREZ = [
    (-0.008, 0.588, -0.062, -0.060, 0.072, -0.022), (0.130, 0.683, -0.151, -0.019, 0.066, -0.029),
    (0.330, 0.487, -0.221, 0.055, -0.064, -0.026), (0.568, 0.187, -0.295, 0.109, -0.152, -0.014),
    (0.873, -0.392, -0.362, 0.226, -0.462, 0.001), (1.132, -1.237, -0.412, 0.288, -0.823, 0.056),
    (1.060, -1.600, -0.359, 0.264, -1.127, 0.131), (0.678, -0.327, -0.250, 0.156, -1.377, 0.251),
]
EDGES = [1.065, 1.23, 1.5, 1.95, 2.8, 4.5, 6.2]
KAPPA = 1.041


def edge_case(zenith, eps):
    """A case at `zenith` [deg] whose sky clearness is `eps`, with every column."""
    z = math.radians(zenith)
    kz3 = KAPPA * z ** 3
    dhi = 60.0
    dni = dhi * (eps * (1 + kz3) - kz3 - 1)
    v = {"solar_zenith": zenith, "solar_azimuth": 200.0, "surface_tilt": 40.0,
         "surface_azimuth": 180.0, "dni": dni, "dhi": dhi, "ghi": dni * math.cos(z) + dhi,
         "dni_extra": 1361.0, "airmass": 1 / math.cos(z), "albedo": 0.2}
    t = math.radians(v["surface_tilt"])
    cos_aoi = (math.cos(z) * math.cos(t) + math.sin(z) * math.sin(t)
               * math.cos(math.radians(v["solar_azimuth"] - v["surface_azimuth"])))
    v["aoi"] = math.degrees(math.acos(cos_aoi))
    direct = dni * max(cos_aoi, 0.0)
    ground = v["ghi"] * v["albedo"] * (1 - math.cos(t)) / 2
    ai = dni / v["dni_extra"]
    rb = max(cos_aoi, 0.0) / max(math.cos(z), 0.01745)
    delta = dhi * v["airmass"] / v["dni_extra"]
    f = PEREZ[sum(1 for e in EDGES if eps >= e)]
    f1 = max(0.0, f[0] + f[1] * delta + f[2] * z)
    f2 = f[3] + f[4] * delta + f[5] * z
    skies = {
        "isotropic": dhi * (1 + math.cos(t)) / 2,
        "haydavies": dhi * ((1 - ai) * (1 + math.cos(t)) / 2 + ai * rb),
        "perez": dhi * ((1 - f1) * (1 + math.cos(t)) / 2
                        + f1 * max(cos_aoi, 0.0) / max(math.cos(z), math.cos(math.radians(85)))
                        + f2 * math.sin(t)),
    }
    for m in MODELS:
        assert skies[m] > 0
        v[f"{m}_poa_direct"] = direct
        v[f"{m}_poa_sky_diffuse"] = skies[m]
        v[f"{m}_poa_ground_diffuse"] = ground
        v[f"{m}_poa_global"] = direct + skies[m] + ground
    return {k: "%.6f" % x for k, x in v.items()}


def main(path):
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    names = [n for n in rows[0].keys() if n not in ADDED]
    if len(rows) == 240:
        rows += [edge_case(zenith, edge * side) for zenith in (72, 78, 84) for edge in EDGES
                 for side in (0.995, 1.005)]
    for r in rows:
        v = {k: float(r[k]) for k in names}
        beam_h = v["ghi"] - v["dhi"]
        h = {"bpar": f32(0.43 * beam_h), "dpar": f32(0.5 * v["dhi"]),
             "blum": f32(0.105 * beam_h), "dlum": f32(0.12 * v["dhi"])}
        h["gpar"] = f32(h["bpar"] + h["dpar"])
        cos_t = math.cos(math.radians(v["surface_tilt"]))
        rb = max(math.cos(math.radians(v["aoi"])), 0.0) / max(
            math.cos(math.radians(v["solar_zenith"])), 0.01745)
        ground = v["albedo"] * (1 - cos_t) / 2
        for k in ("bpar", "dpar", "gpar", "blum", "dlum"):
            r[k] = "%.9g" % h[k]
        for m in MODELS:
            sky = v[f"{m}_poa_sky_diffuse"]
            fd = sky / v["dhi"] if v["dhi"] > 0 else (1 + cos_t) / 2
            par = h["bpar"] * rb + h["dpar"] * fd + h["gpar"] * ground
            lum = h["blum"] * rb + h["dlum"] * fd + (h["blum"] + h["dlum"]) * ground
            r[f"{m}_poa_par"] = "%.6f" % par
            r[f"{m}_poa_illuminance"] = "%.6f" % lum
    with open(path, "w", newline="") as f:
        w = csv.DictWriter(f, fieldnames=names + ADDED, lineterminator="\n")
        w.writeheader()
        for r in rows:
            w.writerow({k: r[k] for k in names + ADDED})


if __name__ == "__main__":
    main(sys.argv[1])
