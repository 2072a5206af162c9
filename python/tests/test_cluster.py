"""A chunked map computed on a Dask distributed cluster of two worker processes on the
loopback interface equals, bit for bit, the same call without Dask."""

import numpy as np
import pandas as pd
import pytest
import xarray as xr

import clearsky

distributed = pytest.importorskip("distributed")


def test_local_cluster_equals_the_call_without_dask():
    ds = xr.Dataset(coords={
        "time": pd.date_range("2008-06-21", periods=48, freq="30min"),
        "latitude": np.linspace(35.0, 44.0, 40),
        "longitude": np.linspace(-9.5, 4.5, 40),
    })
    rng = np.random.default_rng(5)
    ds["beta"] = (("latitude", "longitude"), rng.uniform(0.03, 0.2, (40, 40)))
    ds["temp_air"] = (("time", "latitude"), rng.uniform(5, 35, (48, 40)))
    ds["relative_humidity"] = (("time", "longitude"), rng.uniform(10, 90, (48, 40)))
    expected = clearsky.irradiance_dataset(ds, ozone=0.31, altitude=100)

    with distributed.LocalCluster(n_workers=2, threads_per_worker=2, processes=True,
                                  host="127.0.0.1", dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        lazy = clearsky.irradiance_dataset(
            ds, ozone=0.31, altitude=100, chunks={"latitude": 10, "longitude": 20, "time": 24})
        assert lazy.ghi.data.npartitions == 16
        with distributed.get_task_stream(client) as stream:
            result = client.compute(lazy).result()
        # both worker processes took part
        assert len({task["worker"] for task in stream.data}) == 2

    assert set(result.status.values.ravel()) >= {"ok", "sun below horizon"}
    for name in expected.data_vars:
        a, b = result[name].values, expected[name].values
        if name == "status":
            assert (a == b).all()
        else:
            assert np.array_equal(a.view(np.uint32), b.view(np.uint32)), name

