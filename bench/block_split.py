#!/usr/bin/python3
"""A global grid block of one degree, six hourly steps, on one thread: ns per record of all,
of the day records and of the night records (the best of five calls of the grid's block
function each). Run from the source tree after a build:
    PYTHONPATH=build/python /usr/bin/python3 bench/block_split.py
BENCH_CPU=n pins it to core n."""
import os, time, sys
import numpy as np, pandas as pd, xarray as xr
import clearsky
from clearsky import grid as g
if os.environ.get("BENCH_CPU"):
    os.sched_setaffinity(0, {int(os.environ["BENCH_CPU"])})
times = pd.date_range("2008-03-01", periods=6, freq="h")
lat = np.arange(-89.5, 90.0, 1.0); lon = np.arange(-179.5, 180.0, 1.0)
T = xr.DataArray(times.to_numpy(), dims="time"); LA = xr.DataArray(lat, dims="latitude"); LO = xr.DataArray(lon, dims="longitude")
Tb, LAb, LOb = xr.broadcast(T, LA, LO)
arrs = [np.asarray(Tb.data).ravel(), np.asarray(LAb.data).ravel(), np.asarray(LOb.data).ravel()]
kw = dict(names=["times","latitude","longitude"], scalars=dict(beta=0.1, ozone=0.3, precipitable_water=1.5), threads=1, outputs=["ghi","status"])
ghi, st = g._block(*arrs, **kw)
kw["outputs"] = ["ghi","dni","dhi"]
for label, sel in (("all", np.ones(ghi.shape, bool)), ("day", np.isfinite(ghi)), ("night", ~np.isfinite(ghi))):
    a = [x[sel] for x in arrs]
    best = 1e9
    for i in range(5):
        t = time.perf_counter(); g._block(*a, **kw); best = min(best, time.perf_counter() - t)
    print(f"grid block, 1 thread, {label}: {best / a[0].size * 1e9:.0f} ns/record "
          f"({a[0].size} records)")
