#!/usr/bin/python3
"""Time per record of clearsky.irradiance with a tilted plane by the Perez model, on one
thread: 1,000,000 times at one site (one a minute from 2008-01-01T00:00 UT), the sun's
position derived; the best of ROUNDS runs (5). It times the call that gives every result,
and the call that gives the results a pvlib chain of solar position, Ineichen clear sky and
Perez transposition gives (``outputs=["geometry"]``: the sun's geometry, GHI, DNI, DHI and
the plane's irradiances, without the illuminance, PAR and optical depths). With valgrind on
the machine, also the instructions per record of the call with every result, counted by
callgrind as the difference of two calls of the same process, on RECORDS_COUNTED (100,000)
and on no record, so that start-up is not counted.

    PYTHONPATH=build/python bench/python_plane.py

BENCH_CPU=n pins the runs to core n.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np

import clearsky

N = int(os.environ.get("RECORDS", 1_000_000))
COUNTED = int(os.environ.get("RECORDS_COUNTED", 100_000))
ARGS = dict(latitude=36.84, longitude=-2.46, beta=0.1, ozone=0.3, precipitable_water=1.5,
            pressure=1013.25, surface_tilt=30.0, surface_azimuth=180.0, transposition="perez",
            threads=1)


def times(n):
    return (np.datetime64("2008-01-01T00:00", "m") + np.arange(n)).astype("datetime64[ns]")


def seconds(t, **more):
    start = time.perf_counter()
    clearsky.irradiance(t, **ARGS, **more)
    return time.perf_counter() - start


def instructions(n):
    """Instructions of one call on n records, as callgrind counts them (None without it)."""
    if shutil.which("valgrind") is None:
        return None
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "cg.out")
        code = ("import sys; sys.argv = ['x', 'count', '%d']; exec(open(%r).read())"
                % (n, os.path.abspath(__file__)))
        r = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                            sys.executable, "-c", code], capture_output=True, text=True)
        m = re.search(r"refs:\s+([\d,]+)", r.stderr)
        return int(m.group(1).replace(",", "")) if m else None


if len(sys.argv) == 3 and sys.argv[1] == "count":
    n = int(sys.argv[2])
    if n > 0:
        clearsky.irradiance(times(n), **ARGS)
    else:
        clearsky.irradiance(times(1), **ARGS)  # the same code loaded, one record
    sys.exit(0)

if os.environ.get("BENCH_CPU"):
    os.sched_setaffinity(0, {int(os.environ["BENCH_CPU"])})
t = times(N)
seconds(t)  # the first call pays for loading and first-touch memory
rounds = int(os.environ.get("ROUNDS", 5))
every, pvlib_set = [], []
for _ in range(rounds):  # the two calls in turn, so that the load touches both alike
    every.append(seconds(t))
    pvlib_set.append(seconds(t, outputs=["geometry"]))
for label, runs in (("every result", every), ('outputs=["geometry"]', pvlib_set)):
    best = min(runs)
    print(f"irradiance, Perez plane, 1 thread, {label}: {best / N * 1e6:.3f} us/record "
          f"({N / best / 1e6:.2f} million records/s)")
many, one = instructions(COUNTED), instructions(0)
if many is not None and one is not None:
    print(f"instructions per record (callgrind): {(many - one) / (COUNTED - 1):,.0f}")
else:
    print("instructions per record: valgrind not found")
