"""clearsky.irradiance_dataset over xarray: a map in memory equals the numpy call, and the
same map with Dask-backed inputs stays lazy and gives the same bits block by block."""

import numpy as np
import pandas as pd
import pytest
import xarray as xr

import clearsky

TIMES = pd.date_range("2008-03-20T00:00", periods=24, freq="h")
LAT = np.linspace(30.0, 60.0, 12)
LON = np.linspace(-20.0, 30.0, 10)


def map_dataset():
    rng = np.random.default_rng(11)
    ds = xr.Dataset(coords={"time": TIMES, "latitude": LAT, "longitude": LON})
    ds["beta"] = (("latitude", "longitude"), rng.uniform(0.02, 0.3, (12, 10)))
    ds["ozone"] = (("time",), rng.uniform(0.25, 0.35, 24))
    ds["precipitable_water"] = (("latitude", "longitude"), rng.uniform(0.5, 4, (12, 10)))
    ds["cloud_cover"] = (("latitude", "longitude"), np.zeros((12, 10)))  # not an argument
    return ds


def numpy_call(ds, **extra):
    return clearsky.irradiance(
        TIMES.to_numpy().reshape(-1, 1, 1), latitude=LAT.reshape(-1, 1), longitude=LON,
        beta=ds.beta.values, ozone=ds.ozone.values.reshape(-1, 1, 1),
        precipitable_water=ds.precipitable_water.values, **extra)


def assert_same(result, expected):
    assert all(v.dims == ("time", "latitude", "longitude") for v in result.data_vars.values())
    for name in expected:
        got = result[name].values
        if name == "status":
            assert (got == expected[name]).all()
        else:
            assert got.dtype == np.float32
            assert np.array_equal(got.view(np.uint32), expected[name].view(np.uint32)), name


def test_a_map_in_memory_equals_the_numpy_call():
    ds = map_dataset()
    result = clearsky.irradiance_dataset(ds, albedo=0.25)
    assert_same(result, numpy_call(ds, albedo=0.25))
    assert result.ghi.attrs["units"] == "W m-2"
    assert set(result.status.values.ravel()) >= {"ok", "sun below horizon"}
    # DataArrays as keywords, a keyword winning over the Dataset's variable
    again = clearsky.irradiance_dataset(ds, albedo=0.25, beta=ds.beta * 1)
    assert_same(again, numpy_call(ds, albedo=0.25))
    # DataArrays alone, without a Dataset
    alone = clearsky.irradiance_dataset(
        times=ds.time, latitude=ds.latitude, longitude=ds.longitude, beta=ds.beta,
        ozone=ds.ozone, precipitable_water=ds.precipitable_water, albedo=0.25)
    assert_same(alone, numpy_call(ds, albedo=0.25))


@pytest.mark.parametrize("how", ["dataset chunked", "chunks argument"])
def test_dask_backed_inputs_stay_lazy_and_equal(how):
    ds = map_dataset()
    if how == "dataset chunked":
        result = clearsky.irradiance_dataset(ds.chunk({"latitude": 5, "longitude": 4}))
    else:
        result = clearsky.irradiance_dataset(ds, chunks={"latitude": 5, "time": 7})
    assert result.ghi.chunks is not None and len(result.ghi.data.chunks[1]) == 3
    assert_same(result.compute(), numpy_call(ds))


def test_bad_grid_input():
    ds = map_dataset()
    with pytest.raises(TypeError, match="unknown arguments: bogus"):
        clearsky.irradiance_dataset(ds, bogus=1)
    with pytest.raises(TypeError, match="xarray.Dataset"):
        clearsky.irradiance_dataset(ds.beta)
    for lazy in (ds, ds.chunk({"latitude": 4})):
        with pytest.raises(ValueError, match="not both beta and aod550"):
            clearsky.irradiance_dataset(lazy, aod550=0.1)
        with pytest.raises(TypeError, match="ozone must be a number"):
            clearsky.irradiance_dataset(lazy, ozone=ds.ozone.astype(str))


# Sets of asked results, each needing another part of the evaluation (or none of them); a
# plane adds its own values, poa_diffuse among them.
@pytest.mark.parametrize("outputs, plane", [
    (["ghi", "dni", "dhi"], False),
    (["azimuth", "status"], False),
    (["taua"], False),
    (["status", "global_par", "earth_sun_distance", "apparent_zenith"], False),
    (["poa_diffuse", "poa_illuminance", "aoi"], True),
    (["poa_global"], True),
])
def test_asked_outputs_alone_with_the_bits_of_all(outputs, plane):
    ds = map_dataset()
    extra = {"surface_tilt": 30.0, "surface_azimuth": 160.0, "transposition": "perez"} \
        if plane else {}
    expected = numpy_call(ds, **extra)
    for chunks in (None, {"time": 5}):
        result = clearsky.irradiance_dataset(ds, variables=outputs, chunks=chunks, **extra)
        assert list(result.data_vars) == outputs
        assert_same(result.compute(), {name: expected[name] for name in outputs})


@pytest.mark.parametrize("outputs", [["ghi", "status"], ["dni"], ["poa_diffuse"]])
def test_asked_outputs_keep_the_invalid_records(outputs):
    # The rule of on_invalid="nan" reads the statuses, asked for or not.
    ds = map_dataset()
    ds["beta"][0, 0] = 5.0  # replaced by the limit: NaN with on_invalid="nan"
    extra = {"surface_tilt": 30.0} if "poa_diffuse" in outputs else {}
    expected = numpy_call(ds, on_invalid="nan", **extra)
    result = clearsky.irradiance_dataset(ds, variables=outputs, on_invalid="nan", **extra)
    assert_same(result, {name: expected[name] for name in outputs})
    assert np.isnan(result[outputs[0]].values[:, 0, 0]).all()
    with pytest.warns(clearsky.InputWarning, match="beta 5 above 1.1"):
        clearsky.irradiance_dataset(ds, variables=["dni"]).compute()


@pytest.mark.parametrize("outputs, message", [
    (["ghi", "poa_global"], "not 'poa_global'"),
    (["ghi", "ghi"], "each once"),
    ([], "variables must name"),
])
def test_bad_outputs(outputs, message):
    with pytest.raises(ValueError, match=message):
        clearsky.irradiance_dataset(map_dataset(), variables=outputs)


def test_a_block_leaves_no_array_to_the_cycle_collector():
    # A block's values freed when it returns, not held by a reference cycle until the
    # collector runs: otherwise the blocks of a large grid pile up in memory.
    import gc

    ds = map_dataset().chunk({"time": 6})
    extra = {"surface_tilt": 30.0, "surface_azimuth": 160.0}
    gc.collect()
    gc.disable()
    gc.set_debug(gc.DEBUG_SAVEALL)
    try:
        for outputs in (["ghi", "poa_diffuse"], None):
            clearsky.irradiance_dataset(ds, variables=outputs, **extra).compute(
                scheduler="synchronous")
        gc.collect()
        # arrays are not tracked themselves: those that the garbage holds
        arrays = [r for o in gc.garbage for r in gc.get_referents(o)
                  if isinstance(r, np.ndarray) and r.size >= 6 * 12 * 10]
    finally:
        gc.set_debug(0)
        gc.garbage.clear()
        gc.enable()
    assert arrays == []


# Sets of results without the apparent zenith angle, whose evaluation may then decide a
# record below the horizon from the sun's height alone: each of its values, and its status,
# must keep the bits that it has beside the zenith angle.
@pytest.mark.parametrize("outputs, extra", [
    (["ghi", "dni", "dhi"], {}),
    (["ghi", "status", "beam_par", "taua"], {}),
    (["apparent_elevation", "zenith", "azimuth", "airmass", "status"], {}),
    (["poa_global", "poa_diffuse", "aoi", "status"],
     {"surface_tilt": 40.0, "surface_azimuth": 90.0, "transposition": "perez"}),
])
def test_results_without_the_zenith_angle_keep_their_bits_near_the_horizon(outputs, extra):
    # Minutes across sunrise and sunset on a meridian from the equator to the polar circle:
    # apparent zenith angles from above 89 to below 95 deg, on both sides of the horizon.
    times = np.concatenate([
        pd.date_range("2008-06-21T03:00", "2008-06-21T06:30", freq="7min").to_numpy(),
        pd.date_range("2008-06-21T17:30", "2008-06-21T21:00", freq="7min").to_numpy()])
    ds = xr.Dataset(coords={"time": times, "latitude": np.linspace(0.0, 66.0, 23),
                            "longitude": [0.0, 2.5]})
    ds["beta"] = 0.12
    ds["ozone"] = 0.31
    ds["precipitable_water"] = 2.0
    full = clearsky.irradiance_dataset(ds, **extra)
    z = full.apparent_zenith.values
    assert ((z > 89) & (z < 90)).any() and ((z > 90) & (z < 95)).any()
    for chunks in (None, {"time": 7}):
        asked = clearsky.irradiance_dataset(ds, variables=outputs, chunks=chunks, **extra)
        assert_same(asked.compute(), {name: full[name].values for name in outputs})


def test_a_zenith_angle_given_near_the_horizon_keeps_the_bits_without_it():
    # The sun given by its apparent zenith angle, 88 to 96 deg in steps of a 16th degree.
    ds = xr.Dataset(coords={"apparent_zenith": np.arange(88.0, 96.0, 1 / 16)})
    full = clearsky.irradiance_dataset(ds, beta=0.1, ozone=0.3, precipitable_water=1.5)
    assert set(full.status.values) == {"ok", "sun below horizon"}
    asked = clearsky.irradiance_dataset(ds, beta=0.1, ozone=0.3, precipitable_water=1.5,
                                        variables=["ghi", "dni", "dhi", "status"])
    for name in ["ghi", "dni", "dhi"]:
        assert np.array_equal(asked[name].values.view(np.uint32),
                              full[name].values.view(np.uint32)), name
    assert (asked.status.values == full.status.values).all()
