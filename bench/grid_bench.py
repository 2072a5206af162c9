#!/usr/bin/python3
"""The global 1-degree hourly year (examples/global_year_zarr.py) in this process and on a
Dask LocalCluster of 3 workers x 5 threads, one after the other in one run, with the ratio of
the two times and the load of the machine before each.

    PYTHONPATH=build/python bench/grid_bench.py [--hours H] [--store DIR]

The stores are written under DIR (a temporary directory by default) and removed at the end.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples",
                       "global_year_zarr.py")


def run(store, hours, cluster):
    command = [sys.executable, EXAMPLE, store, "--hours", str(hours)]
    if cluster:
        command.append("--cluster")
    load = os.getloadavg()[0]
    done = subprocess.run(command, capture_output=True, text=True, check=True)
    line = done.stdout.strip().splitlines()[-1]
    seconds = float(re.search(r" in ([0-9.]+) s", line).group(1))
    print(f"  {'LocalCluster 3 x 5' if cluster else 'in process':20} {line} (load {load:.1f})")
    return seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--hours", type=int, default=8784)
    parser.add_argument("--store", default=None)
    args = parser.parse_args()
    work = args.store or tempfile.mkdtemp(prefix="grid-bench-")
    try:
        print(f"global 1-degree grid, {args.hours} hours, GHI/DNI/DHI to zarr "
              f"({os.cpu_count()} cores):")
        here = run(os.path.join(work, "here.zarr"), args.hours, False)
        there = run(os.path.join(work, "cluster.zarr"), args.hours, True)
        print(f"  cluster over in process: {there / here:.2f} (target at most 1.15); "
              f"in process {here:.1f} s (target at most 15 s for the year)")
    finally:
        if args.store is None:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
