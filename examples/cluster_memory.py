#!/usr/bin/python3
"""Peak memory of the Dask workers against the size of the grid and of its chunks: the daily
clear-sky insolation of growing grids (48 half-hours a day) on a LocalCluster of two worker
processes with two threads each, on the loopback interface. Each worker's peak resident
memory is measured from its start (after one small warm-up grid) to the end of the run.

    PYTHONPATH=build/python examples/cluster_memory.py
"""

import numpy as np
import pandas as pd
import xarray as xr
from distributed import Client, LocalCluster

import clearsky


def reset_peak():
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")


def peak_mib():
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def insolation(cells, chunk):
    ds = xr.Dataset(coords={
        "time": pd.date_range("2008-06-21", periods=48, freq="30min"),
        "latitude": np.linspace(35.0, 44.0, cells),
        "longitude": np.linspace(-10.0, 4.0, cells),
    })
    ghi = clearsky.irradiance_dataset(
        ds, beta=0.1, ozone=0.32, precipitable_water=1.5,
        chunks={"latitude": chunk, "longitude": chunk}).ghi
    return (ghi.fillna(0).sum("time") * 0.5 / 1000).compute()


def main():
    print("| grid (cells x hours) | records | chunk (cells x hours) | records per chunk "
          "| peak worker memory |")
    print("|---|---|---|---|---|")
    with LocalCluster(n_workers=2, threads_per_worker=2, processes=True, host="127.0.0.1",
                      dashboard_address=None) as cluster, Client(cluster) as client:
        insolation(20, 10)
        for cells, chunk in ((100, 50), (200, 50), (400, 50), (800, 50),
                             (400, 100), (400, 200)):
            client.run(reset_peak)
            insolation(cells, chunk)
            peaks = client.run(peak_mib).values()
            print(f"| {cells} x {cells} x 48 | {cells * cells * 48:,} | {chunk} x {chunk} x 48 "
                  f"| {chunk * chunk * 48:,} | {max(peaks):.0f} MiB |")


if __name__ == "__main__":
    main()
