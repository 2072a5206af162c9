#!/usr/bin/python3
"""A global grid block of one degree, six hourly steps, on one thread: the best of N runs
[ns per record], for a profile of the grid path. Run from the source tree after a build:
    PYTHONPATH=build/python /usr/bin/python3 bench/block_prof.py [N]"""
import time, sys
import numpy as np, pandas as pd, xarray as xr
import clearsky
from clearsky import grid as g
times = pd.date_range("2008-03-01", periods=6, freq="h")
lat = np.arange(-89.5, 90.0, 1.0); lon = np.arange(-179.5, 180.0, 1.0)
T = xr.DataArray(times.to_numpy(), dims="time"); LA = xr.DataArray(lat, dims="latitude"); LO = xr.DataArray(lon, dims="longitude")
Tb, LAb, LOb = xr.broadcast(T, LA, LO)
arrs = [np.asarray(Tb.data), np.asarray(LAb.data), np.asarray(LOb.data)]
kw = dict(names=["times","latitude","longitude"], scalars=dict(beta=0.1, ozone=0.3, precipitable_water=1.5), threads=1, outputs=["ghi","dni","dhi"])
g._block(*arrs, **kw)
n = int(sys.argv[1]) if len(sys.argv) > 1 else 5
best = 1e9
for i in range(n):
    t = time.perf_counter(); g._block(*arrs, **kw); best = min(best, time.perf_counter() - t)
print(f"{best/ arrs[0].size*1e9:.0f} ns/record ({arrs[0].size} records)")
