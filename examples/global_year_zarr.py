#!/usr/bin/python3
"""A global 1-degree grid of clear-sky GHI, DNI and DHI, every hour of 2008 (180 x 360 cells x
8,784 hours, 569 million records), written to a zarr store, in this process or on a Dask
LocalCluster, with the time it took and the peak memory.

    PYTHONPATH=build/python examples/global_year_zarr.py STORE            # threads here
    PYTHONPATH=build/python examples/global_year_zarr.py STORE --cluster  # 3 workers x 5 threads
    PYTHONPATH=build/python examples/global_year_zarr.py STORE --hours 720  # the first 30 days

The atmosphere is the same everywhere (beta 0.1, 1.5 cm of water, ozone 0.3 atm-cm, the
pressure estimated at sea level); the store holds float32 arrays `ghi`, `dni` and `dhi` on
(time, latitude, longitude), NaN where the sun is below the horizon. Zarr comes from Debian's
python3-zarr.
"""

import argparse
import resource
import time

import numpy as np
import pandas as pd
import xarray as xr

import clearsky


def write_block(*blocks, store, names, block_info=None):
    """Writes the blocks of `names` (one block of each, for the same cells) into their arrays of
    the zarr store; a block of one element, 0, for the graph."""
    import zarr

    region = tuple(slice(*where) for where in block_info[0]["array-location"])
    for name, block in zip(names, blocks):
        zarr.open_array(f"{store}/{name}", mode="r+")[region] = block
    return np.zeros((1,) * blocks[0].ndim, np.int8)


def to_zarr(sky, store):
    """`sky.to_zarr(store, mode="w")`, its variables written block by block, each block of
    every variable in one task: the store's own tasks write each variable on its own, which
    Dask orders so that the blocks of one wait in memory until all are computed."""
    import dask.array as da

    sky.to_zarr(store, mode="w", compute=False)  # the metadata and coordinates
    names = list(sky.data_vars)
    arrays = [sky[name].data for name in names]
    written = da.map_blocks(write_block, *arrays, store=store, names=names, dtype=np.int8,
                            chunks=tuple((1,) * len(c) for c in arrays[0].chunks))
    written.sum().compute()


def peak_mib(who):
    return resource.getrusage(who).ru_maxrss / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("store", help="zarr store to write (replaced)")
    parser.add_argument("--cluster", action="store_true",
                        help="compute on a LocalCluster of 3 worker processes x 5 threads")
    parser.add_argument("--hours", type=int, default=8784, help="hours from 2008-01-01")
    parser.add_argument("--chunk-hours", type=int, default=None,
                        help="hours per block (default 12 in this process, 24 on the cluster, "
                        "whose scheduler pays for each task)")
    args = parser.parse_args()
    if args.chunk_hours is None:
        args.chunk_hours = 24 if args.cluster else 12

    grid = xr.Dataset(coords={
        "time": pd.date_range("2008-01-01", periods=args.hours, freq="h"),
        "latitude": np.arange(-89.5, 90.0, 1.0),
        "longitude": np.arange(-179.5, 180.0, 1.0),
    })
    client = cluster = None
    if args.cluster:
        from distributed import Client, LocalCluster
        cluster = LocalCluster(n_workers=3, threads_per_worker=5, processes=True,
                               host="127.0.0.1", dashboard_address=None)
        client = Client(cluster)
    start = time.perf_counter()
    sky = clearsky.irradiance_dataset(grid, beta=0.1, ozone=0.3, precipitable_water=1.5,
                                      chunks={"time": args.chunk_hours},
                                      variables=["ghi", "dni", "dhi"])
    to_zarr(sky, args.store)
    seconds = time.perf_counter() - start
    records = args.hours * grid.latitude.size * grid.longitude.size
    if client is not None:
        workers = client.run(lambda: peak_mib(resource.RUSAGE_SELF)).values()
        memory = f"workers' peak {max(workers):.0f} MiB each"
        client.close()
        cluster.close()
    else:
        memory = f"peak {peak_mib(resource.RUSAGE_SELF):.0f} MiB"
    print(f"{records:,} records in {seconds:.1f} s ({records / seconds / 1e6:.1f} million "
          f"records/s), {memory}")


if __name__ == "__main__":
    main()
