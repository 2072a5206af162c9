#!/usr/bin/python3
"""Where the model's outputs stop being physical: sweeps of the zenith angle and the Angstrom
turbidity coefficient beta in one fixed atmosphere.

Atmosphere of every sweep: precipitable water 1.5 cm, ozone 0.3 atm-cm, NO2 0.0002 atm-cm,
pressure 1013 hPa, Angstrom exponents 1.3, single-scattering albedos 0.95 and 0.9, ground
albedo 0.2; the zenith angle is given (no date, sun-earth distance factor 1).

It writes into the directory given as its argument (default build/validity):
- validity-sweep.png: GHI against beta at four zenith angles, each relative to its value at
  beta 0 (the minimum near beta 0.4-0.5 and the rise at the clean end), and the zenith angle
  from which GHI and DHI are negative, against beta;
- negative-boundary.csv: that zenith angle for beta 0.05 to 1.1;
- ghi-minimum.csv: the beta of least GHI, and the clean-end rise, at zenith 0 to 75 degrees;
and prints both tables.

    PYTHONPATH=build/python /usr/bin/python3 examples/validity_sweep.py [DIRECTORY]
"""

import os
import sys

import numpy as np

import clearsky

ATMOSPHERE = dict(precipitable_water=1.5, ozone=0.3, no2=0.0002, pressure=1013.0,
                  alpha1=1.3, alpha2=1.3, pi01=0.95, pi02=0.9, albedo=0.2)

ZENITH_STEP = 0.01  # degrees, resolution of the negative boundary
BETA_STEP = 0.0005  # resolution of the beta of least GHI


def model(zenith, beta):
    """DNI, DHI, GHI [W/m2] of the sweeps' atmosphere, broadcast over zenith and beta."""
    r = clearsky.irradiance(apparent_zenith=zenith, beta=beta, **ATMOSPHERE)
    return {k: np.asarray(r[k], dtype=float) for k in ("dni", "dhi", "ghi")}


def negative_from(beta, component="ghi"):
    """The least zenith angle [degrees] at which `component` is negative, for each beta
    (NaN where it stays at or above 0 up to 90 degrees), to ZENITH_STEP."""
    beta = np.atleast_1d(np.asarray(beta, dtype=float))
    zenith = np.arange(0.0, 90.0 + ZENITH_STEP / 2, ZENITH_STEP)
    values = model(zenith[None, :], beta[:, None])[component]
    negative = values < 0
    first = np.where(negative.any(axis=1), zenith[np.argmax(negative, axis=1)], np.nan)
    return first


def ghi_minimum(zenith):
    """The beta of least GHI at each zenith angle (beta 0 to 1.1, to BETA_STEP), and the
    GHI there [W/m2]."""
    zenith = np.atleast_1d(np.asarray(zenith, dtype=float))
    beta = np.arange(0.0, 1.1 + BETA_STEP / 2, BETA_STEP)
    ghi = model(zenith[:, None], beta[None, :])["ghi"]
    k = np.argmin(ghi, axis=1)
    return beta[k], ghi[np.arange(len(zenith)), k]


def clean_rise(zenith, upto=0.05):
    """At the clean end: the beta of most GHI between 0 and `upto`, and how far that GHI
    lies above the GHI at beta 0 [%]."""
    zenith = np.atleast_1d(np.asarray(zenith, dtype=float))
    beta = np.arange(0.0, upto + BETA_STEP / 2, BETA_STEP)
    ghi = model(zenith[:, None], beta[None, :])["ghi"]
    k = np.argmax(ghi, axis=1)
    peak = ghi[np.arange(len(zenith)), k]
    return beta[k], 100.0 * (peak / ghi[:, 0] - 1.0)


ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main(argv):
    out = argv[1] if len(argv) > 1 else os.path.join(ROOT, "build", "validity")
    os.makedirs(out, exist_ok=True)

    betas = np.round(np.arange(0.05, 1.1001, 0.05), 2)
    ghi_z, dhi_z = negative_from(betas, "ghi"), negative_from(betas, "dhi")
    with open(os.path.join(out, "negative-boundary.csv"), "w") as f:
        f.write("beta,ghi_negative_from_zenith_deg,dhi_negative_from_zenith_deg\n")
        for b, g, d in zip(betas, ghi_z, dhi_z):
            f.write(f"{b:.2f},{g:.2f},{d:.2f}\n")
    print("beta  GHI < 0 from z  DHI < 0 from z  [degrees]")
    for b, g, d in zip(betas, ghi_z, dhi_z):
        print(f"{b:4.2f}  {g:14.2f}  {d:14.2f}")

    zeniths = np.array([0.0, 15.0, 30.0, 45.0, 60.0, 75.0])
    least, at_least = ghi_minimum(zeniths)
    peak_beta, rise = clean_rise(zeniths)
    with open(os.path.join(out, "ghi-minimum.csv"), "w") as f:
        f.write("zenith_deg,beta_of_least_ghi,least_ghi_wm2,clean_end_peak_beta,"
                "clean_end_rise_pct\n")
        for row in zip(zeniths, least, at_least, peak_beta, rise):
            f.write("{:.0f},{:.4f},{:.2f},{:.4f},{:.3f}\n".format(*row))
    print("\nz [deg]  beta of least GHI  least GHI [W/m2]  clean-end peak at beta  rise [%]")
    for z, b, g, pb, r in zip(zeniths, least, at_least, peak_beta, rise):
        print(f"{z:7.0f}  {b:17.4f}  {g:16.1f}  {pb:22.4f}  {r:8.2f}")

    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, (left, right) = plt.subplots(1, 2, figsize=(10, 4))
    beta = np.arange(0.0, 1.1 + 0.001, 0.002)
    for z in (0, 30, 45, 60):
        ghi = model(z, beta)["ghi"]
        left.plot(beta, ghi / ghi[0], label=f"z {z}°")
    left.axhline(1.0, color="0.6", lw=0.6)
    left.set_xlabel("Angström turbidity coefficient β")
    left.set_ylabel("GHI / GHI at β = 0")
    left.set_title("GHI against β: not monotonic", fontsize=10)
    left.legend(fontsize=8, loc="lower right")
    inset = left.inset_axes([0.52, 0.55, 0.44, 0.4])
    clean = np.arange(0.0, 0.03 + 0.0001, 0.0005)
    for z in (0, 30, 45, 60):
        ghi = model(z, clean)["ghi"]
        inset.plot(clean, 100 * (ghi / ghi[0] - 1))
    inset.set_title("clean end, % above β = 0", fontsize=7)
    inset.tick_params(labelsize=6)

    fine = np.arange(0.02, 1.1 + 0.001, 0.01)
    right.plot(fine, negative_from(fine, "ghi"), label="GHI < 0 above this zenith")
    right.plot(fine, negative_from(fine, "dhi"), ls="--", label="DHI < 0 above this zenith")
    right.set_xlabel("Angström turbidity coefficient β")
    right.set_ylabel("zenith angle, degrees")
    right.set_title("Negative irradiance near the horizon", fontsize=10)
    right.legend(fontsize=8)
    fig.suptitle("w 1.5 cm, ozone 0.3 atm-cm, 1013 hPa, α 1.3, albedos 0.95/0.9, ground 0.2",
                 fontsize=9)
    fig.tight_layout()
    path = os.path.join(out, "validity-sweep.png")
    fig.savefig(path, dpi=90)
    print(f"\nwrote {path}, negative-boundary.csv, ghi-minimum.csv")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
