#!/usr/bin/python3
"""Time and instructions per record of clearsky.irradiance on one thread for each choice of
``outputs`` (every group, no geometry, none), without and with a Perez plane: 1,000,000 times
at one site (one a minute from 2008-01-01T00:00 UT), the sun's position derived; the best of
ROUNDS runs (5). With valgrind on the machine, also the instructions per record, counted by
callgrind as the difference of two processes of the same call on RECORDS_COUNTED (100,000)
records and on one, so that start-up is not counted.

    PYTHONPATH=build/python bench/python_outputs.py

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
BASE = dict(latitude=36.84, longitude=-2.46, beta=0.1, ozone=0.3, precipitable_water=1.5,
            pressure=1013.25, threads=1)
PLANE = dict(surface_tilt=30.0, surface_azimuth=180.0, transposition="perez")
CASES = {"every output": None, "no geometry": ["illuminance_par", "aod"], "outputs=[]": []}


def times(n):
    return (np.datetime64("2008-01-01T00:00", "m") + np.arange(n)).astype("datetime64[ns]")


def arguments(case, plane):
    return dict(BASE, **(PLANE if plane else {}), outputs=CASES[case])


def instructions(n, case, plane):
    """Instructions of a process that makes one call on n records (None without valgrind)."""
    if shutil.which("valgrind") is None:
        return None
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "cg.out")
        r = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                            sys.executable, os.path.abspath(__file__), "count", str(n), case,
                            str(int(plane))], capture_output=True, text=True)
        m = re.search(r"refs:\s+([\d,]+)", r.stderr)
        return int(m.group(1).replace(",", "")) if m else None


if len(sys.argv) == 5 and sys.argv[1] == "count":
    clearsky.irradiance(times(int(sys.argv[2])), **arguments(sys.argv[3], sys.argv[4] == "1"))
    sys.exit(0)

if os.environ.get("BENCH_CPU"):
    os.sched_setaffinity(0, {int(os.environ["BENCH_CPU"])})
t = times(N)
for plane in (False, True):
    for case in CASES:
        args = arguments(case, plane)
        clearsky.irradiance(t, **args)  # loading and first-touch memory
        best = float("inf")
        for _ in range(int(os.environ.get("ROUNDS", 5))):
            start = time.perf_counter()
            clearsky.irradiance(t, **args)
            best = min(best, time.perf_counter() - start)
        many, one = instructions(COUNTED, case, plane), instructions(1, case, plane)
        counted = ("" if many is None or one is None
                   else f", {(many - one) / (COUNTED - 1):,.0f} instructions/record")
        print(f"{'Perez plane' if plane else 'no plane'}, {case}: {best / N * 1e6:.3f} "
              f"us/record{counted}", flush=True)
