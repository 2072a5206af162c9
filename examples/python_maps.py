#!/usr/bin/python3
"""Clear-sky maps over the Iberian Peninsula with the Python package, written to DIR:

- DIR/python-ghi-map.png: global horizontal irradiance at 2008-06-21T12:00 UT;
- DIR/python-daily-insolation.png: the clear-sky insolation of that day (kWh/m2), from the
  global irradiance every 10 minutes, computed through Dask block by block.

The atmosphere is made up for the picture: a turbidity rising towards the south-east (dust
from the Sahara), precipitable water falling from the Atlantic coast inland, ozone 0.32
atm-cm, the pressure estimated from the elevation (sea level here) and latitude.

    PYTHONPATH=build/python examples/python_maps.py [DIR]

DIR defaults to build/examples; docs redraws the documentation's pictures.
"""

import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pandas as pd  # noqa: E402
import xarray as xr  # noqa: E402

import clearsky  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def atmosphere(latitude, longitude):
    lat, lon = np.meshgrid(latitude, longitude, indexing="ij")
    dims = ("latitude", "longitude")
    beta = 0.04 + 0.10 * np.clip((44 - lat) / 9 * 0.6 + (lon + 10) / 14 * 0.4, 0, 1)
    water = 2.2 - 1.2 * np.clip((lon + 10) / 14, 0, 1) + 0.3 * np.cos(np.radians(lat * 8))
    coords = {"latitude": latitude, "longitude": longitude}
    return xr.Dataset({"beta": (dims, beta), "precipitable_water": (dims, water)},
                      coords=coords)


def draw(field, title, label, path, cmap):
    fig, ax = plt.subplots(figsize=(7.5, 5.2), dpi=110)
    mesh = ax.pcolormesh(field.longitude, field.latitude, field, shading="auto", cmap=cmap)
    fig.colorbar(mesh, ax=ax, label=label)
    ax.set_xlabel("longitude [deg east]")
    ax.set_ylabel("latitude [deg north]")
    ax.set_title(title, fontsize=10)
    ax.set_aspect(1 / np.cos(np.radians(39.5)))
    fig.tight_layout()
    fig.savefig(path)
    print("wrote", os.path.relpath(path))


def main(out):
    os.makedirs(out, exist_ok=True)
    latitude = np.arange(35.0, 44.01, 0.1)
    longitude = np.arange(-10.0, 4.01, 0.1)
    air = atmosphere(latitude, longitude)

    # One instant, in memory.
    noon = air.assign_coords(time=[np.datetime64("2008-06-21T12:00")])
    ghi = clearsky.irradiance_dataset(noon, ozone=0.32).ghi.isel(time=0)
    draw(ghi, "Clear-sky global horizontal irradiance, 2008-06-21 12:00 UT",
         "GHI [W/m²]", os.path.join(out, "python-ghi-map.png"), "inferno")

    # A whole day every 10 minutes, lazily: 144 x 91 x 141 records in blocks of 24 x 31 x 47.
    step = pd.Timedelta(minutes=10)
    day = air.assign_coords(time=pd.date_range("2008-06-21", periods=144, freq=step))
    lazy = clearsky.irradiance_dataset(
        day, ozone=0.32, chunks={"time": 24, "latitude": 31, "longitude": 47})
    insolation = lazy.ghi.fillna(0).sum("time") * (step / pd.Timedelta(hours=1)) / 1000
    insolation = insolation.compute()  # the default Dask scheduler: threads, block by block
    draw(insolation, "Clear-sky insolation of 2008-06-21 (every 10 minutes, through Dask)",
         "insolation [kWh/m² per day]", os.path.join(out, "python-daily-insolation.png"),
         "viridis")
    print("insolation from %.2f to %.2f kWh/m2" % (insolation.min(), insolation.max()))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "examples"))
