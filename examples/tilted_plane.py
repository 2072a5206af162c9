#!/usr/bin/python3
"""A clear day on a tilted plane, and a year of irradiance on planes of a few tilts, with the
Python package; written to the directory given as the argument (default build/examples):

- tilted-plane-day.png: the global irradiance on a plane tilted 30 degrees towards the south
  against the global horizontal irradiance, on 20 March, 21 June and 21 December 2024, with
  the plane's beam and sky-diffuse parts on 20 March (Perez sky);
- annual-plane.md: the yearly clear-sky irradiation [kWh/m2] on south-facing planes of tilt
  0, 15, 30, 45, 60 and 90 degrees by each sky model, from records every 15 minutes.

Site and atmosphere: Almeria, southern Spain (36.84 N, 2.46 W, 20 m); Angstrom turbidity
beta 0.08 with exponents 1.3, ozone 0.32 atm-cm, precipitable water 1.6 cm, ground albedo
0.2, the station pressure estimated from the site.

    PYTHONPATH=build/python examples/tilted_plane.py [DIRECTORY]
"""

import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pandas as pd  # noqa: E402

import clearsky  # noqa: E402

SITE = dict(latitude=36.84, longitude=-2.46, altitude=20)
SKY = dict(beta=0.08, alpha1=1.3, alpha2=1.3, ozone=0.32, precipitable_water=1.6, albedo=0.2)


def day(date):
    times = pd.date_range(f"{date}T00:00", periods=24 * 12, freq="5min", tz="Europe/Madrid")
    return clearsky.irradiance(times, **SITE, **SKY, surface_tilt=30, surface_azimuth=180,
                               transposition="perez")


def draw(out):
    fig, ax = plt.subplots(figsize=(9.6, 6.0), dpi=100)
    colours = {"2024-03-20": "tab:green", "2024-06-21": "tab:orange", "2024-12-21": "tab:blue"}
    for date, colour in colours.items():
        sky = day(date).fillna(0)
        hours = sky.index.hour + sky.index.minute / 60
        ax.plot(hours, sky["poa_global"], color=colour, lw=2.2,
                label=f"{date}: plane, global")
        ax.plot(hours, sky["ghi"], color=colour, lw=1.2, ls="--",
                label=f"{date}: horizontal, global")
        if date == "2024-03-20":
            ax.plot(hours, sky["poa_direct"], color=colour, lw=1, ls=":",
                    label=f"{date}: plane, beam")
            ax.plot(hours, sky["poa_sky_diffuse"], color=colour, lw=1, ls="-.",
                    label=f"{date}: plane, sky diffuse")
    ax.set_xlim(4, 22)
    ax.set_ylim(0, None)
    ax.set_xticks(range(4, 23, 2))
    ax.set_xlabel("local time (Europe/Madrid) [h]")
    ax.set_ylabel("irradiance [W/m2]")
    ax.set_title("Clear sky at Almeria (36.84 N, 2.46 W): a plane tilted 30 deg to the south "
                 "(Perez sky)\nagainst the horizontal; beta 0.08, w 1.6 cm, ozone 0.32 atm-cm, "
                 "albedo 0.2", fontsize=10)
    ax.grid(alpha=0.3)
    ax.legend(fontsize=8, loc="upper left")
    fig.tight_layout()
    path = os.path.join(out, "tilted-plane-day.png")
    fig.savefig(path)
    print("wrote", path)


def annual(out):
    times = pd.date_range("2024-01-01", "2025-01-01", freq="15min", inclusive="left", tz="UTC")
    tilts = [0, 15, 30, 45, 60, 90]
    lines = ["| tilt [deg] | " + " | ".join(clearsky.TRANSPOSITIONS) + " |",
             "|---:|" + "---:|" * len(clearsky.TRANSPOSITIONS)]
    for tilt in tilts:
        cells = []
        for model in clearsky.TRANSPOSITIONS:
            sky = clearsky.irradiance(times, **SITE, **SKY, surface_tilt=tilt,
                                      surface_azimuth=180, transposition=model)
            # W/m2 over quarter hours to kWh/m2; the night counts as 0.
            cells.append(f"{np.nansum(sky['poa_global'].to_numpy(np.float64)) * 0.25 / 1000:.0f}")
        lines.append(f"| {tilt} | " + " | ".join(cells) + " |")
    path = os.path.join(out, "annual-plane.md")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote", path)
    print("\n".join(lines))


def main(argv):
    out = argv[1] if len(argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "build", "examples")
    os.makedirs(out, exist_ok=True)
    draw(out)
    annual(out)


if __name__ == "__main__":
    main(sys.argv)
