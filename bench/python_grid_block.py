#!/usr/bin/python3
"""Time per record of one block of the global 1-degree grid as irradiance_dataset computes it
for GHI, DNI and DHI (the block function that each Dask task calls) on one thread: HOURS (6)
hours from 2008-03-01T00:00 UT on 180 x 360 cells, about half of them at night, beta 0.1,
1.5 cm of water, ozone 0.3; the best of ROUNDS calls (5). The hours and the share of the
night records also give the figure of the whole year: the year's 8,784 hours on 15 threads
take about 8784 / HOURS blocks of this time, over 15.

    PYTHONPATH=build/python bench/python_grid_block.py

BENCH_CPU=n pins the runs to core n.
"""

import os
import time

import numpy as np
import pandas as pd
import xarray as xr

from clearsky import grid

HOURS = int(os.environ.get("HOURS", 6))
ROUNDS = int(os.environ.get("ROUNDS", 5))

if os.environ.get("BENCH_CPU"):
    os.sched_setaffinity(0, {int(os.environ["BENCH_CPU"])})
# The coordinates broadcast as apply_ufunc hands them to a block: each along its own axis.
time_axis = xr.DataArray(pd.date_range("2008-03-01", periods=HOURS, freq="h").to_numpy(),
                         dims="time")
latitude = xr.DataArray(np.arange(-89.5, 90.0, 1.0), dims="latitude")
longitude = xr.DataArray(np.arange(-179.5, 180.0, 1.0), dims="longitude")
arrays = [np.asarray(a.data) for a in xr.broadcast(time_axis, latitude, longitude)]
kwargs = dict(names=["times", "latitude", "longitude"],
              scalars=dict(beta=0.1, ozone=0.3, precipitable_water=1.5), threads=1,
              outputs=["ghi", "dni", "dhi"])
ghi = grid._block(*arrays, **kwargs)[0]  # the first call pays for first-touch memory
best = float("inf")
for _ in range(ROUNDS):
    start = time.perf_counter()
    grid._block(*arrays, **kwargs)
    best = min(best, time.perf_counter() - start)
n = arrays[0].size
print(f"grid block of {HOURS} hours, GHI/DNI/DHI, 1 thread: {best / n * 1e9:.0f} ns/record "
      f"({n:,} records, {np.isnan(ghi).mean():.0%} at night)")
