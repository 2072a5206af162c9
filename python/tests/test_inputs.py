"""What clearsky.irradiance makes of its inputs: missing elements (masked and nullable arrays),
pandas series aligned on the times, scalar times, the site's ranges and the longitudes east
of 180, the status as a Categorical, the pvlib conventions, and the messages of bad calls."""

import datetime
import warnings

import numpy as np
import pandas as pd
import pytest
import xarray as xr

import clearsky

BASE = dict(apparent_zenith=30, beta=0.1, precipitable_water=1.5, pressure=1013.25)
SUN = dict(beta=0.1, precipitable_water=1.5)
TIMES = pd.date_range("2008-06-21T04:00", periods=9, freq="2h", tz="UTC")
UT = TIMES.tz_localize(None).to_numpy()  # the same times as numpy datetime64


def bits(a):
    return np.asarray(a, dtype=np.float32).view(np.uint32)


def same_values(a, b):
    for name, _ in clearsky.OUTPUTS:
        assert np.array_equal(bits(a[name]), bits(b[name])), name
    assert list(np.ravel(a["status"])) == list(np.ravel(b["status"]))


# --- missing elements ---------------------------------------------------------------------

@pytest.mark.parametrize("beta, missing", [
    (np.ma.masked_array([0.1, 0.9, -5], mask=[0, 1, 1]), [False, True, True]),
    (pd.array([0.1, None, -5], dtype="Float32"), [False, True, False]),
    (pd.array([0.1, None, -5], dtype="Float64"), [False, True, False]),
    (pd.Series([0.1, 0.9, -5], dtype="Float32"), [False, False, False]),
])
def test_missing_elements_give_nan_and_a_status_saying_so(beta, missing):
    r = clearsky.irradiance(apparent_zenith=[30, 40, 50], beta=beta, precipitable_water=1.5)
    for k in range(3):
        if missing[k]:
            assert r["status"][k] == "missing: beta"
            assert all(np.isnan(r[name][k]) for name, _ in clearsky.OUTPUTS)
        else:
            one = clearsky.irradiance(apparent_zenith=[30, 40, 50][k],
                                      beta=float(np.asarray(beta)[k]), precipitable_water=1.5)
            same_values({n: np.ravel(v)[k] for n, v in r.items()}, one)


def test_missing_elements_of_several_inputs_and_the_site():
    # a masked latitude out of range is not read, so it is no error
    r = clearsky.irradiance(
        TIMES[:4], latitude=np.ma.masked_array([40, 95, 40, 40], mask=[0, 1, 0, 1]),
        ozone=pd.Series([0.3, 0.3, None, None], index=TIMES[:4], dtype="Float64"), **SUN)
    assert list(r["status"][1:]) == ["missing: latitude", "missing: ozone",
                                     "missing: latitude, ozone"]
    assert np.isnan(r["ghi"][1:]).all()
    # integers with NA, and a nullable array without NA is an array like any other
    z = clearsky.irradiance(apparent_zenith=pd.array([30, None], dtype="Int64"), **SUN)
    assert list(z["status"]) == ["ok", "missing: apparent_zenith"]
    same_values(clearsky.irradiance(apparent_zenith=pd.array([30, 60], dtype="Int64"), **SUN),
                clearsky.irradiance(apparent_zenith=np.array([30, 60]), **SUN))


# --- pandas alignment, scalar times, the status -------------------------------------------

def test_series_are_aligned_on_the_index_of_the_times():
    beta = pd.Series(np.linspace(0.05, 0.4, 9), index=TIMES)
    ordered = clearsky.irradiance(TIMES, beta=beta, precipitable_water=1.5)
    shuffled = clearsky.irradiance(TIMES, beta=beta.iloc[::-1], precipitable_water=1.5)
    as_array = clearsky.irradiance(TIMES, beta=beta.to_numpy(), precipitable_water=1.5)
    for r in (shuffled, as_array):
        same_values(ordered, r)
    # a Series of times gives its own index
    labelled = pd.Series(TIMES, index=list("abcdefghi"))
    by_label = clearsky.irradiance(labelled, beta=pd.Series(beta.to_numpy()[::-1],
                                                            index=list("ihgfedcba")),
                                   precipitable_water=1.5)
    assert list(by_label.index) == list("abcdefghi")
    same_values(ordered, by_label)


@pytest.mark.parametrize("times, index, why", [
    (TIMES, pd.RangeIndex(9), "0 is not among the times"),  # positions, not the times
    (TIMES, TIMES + pd.Timedelta("1h"), "2008-06-21 05:00:00.00:00 is not among"),
    (TIMES, TIMES.tz_localize(None), "is not among the times"),  # the clock without its zone
    (TIMES, TIMES[:8], "8 labels, the times 9"),
    (TIMES, TIMES[:8].append(TIMES[:1]), "its index holds 2008-06-21 04:00:00.00:00 more than "
     "once, so that its order cannot be matched"),
    # the times' own labels repeated, and the Series's in another order
    (pd.Series(TIMES[:3], index=["a", "b", "a"]), pd.Index(["a", "a", "b"]),
     "its index holds a more than once"),
    (pd.Series(TIMES[:3], index=["a", "b", "a"]), pd.Index(["b", "a", "c"]),
     "the times' index holds a more than once"),
])
def test_a_series_on_another_index_is_an_error(times, index, why):
    with pytest.raises(ValueError, match="the index of beta differs from the index of times "
                                         rf"\(.*{why}.*\): give a Series on the same index"):
        clearsky.irradiance(times, beta=pd.Series(0.1, index=index), precipitable_water=1.5)


def test_times_finer_than_nanoseconds():
    # picoseconds and femtoseconds hold times within hours of 1970, within the range of times
    ns = np.array(["1970-01-01T01:30", "1970-01-01T02:00:00.000000001"], "datetime64[ns]")
    want = clearsky.irradiance(ns, latitude=0, longitude=150, **SUN)
    assert list(want["status"]) == ["ok", "ok"]
    for unit in ("ps", "fs"):
        same_values(clearsky.irradiance(ns.astype(f"datetime64[{unit}]"), latitude=0,
                                        longitude=150, **SUN), want)


@pytest.mark.parametrize("scalar", [
    datetime.datetime(2008, 6, 21, 10, 30),
    datetime.datetime(2008, 6, 21, 12, 30, tzinfo=datetime.timezone(datetime.timedelta(hours=2))),
    pd.Timestamp("2008-06-21T10:30"),
    pd.Timestamp("2008-06-21T12:30", tz="Europe/Madrid"),
    np.datetime64("2008-06-21T10:30"),
    np.datetime64("2008-06-21T10:30:00.000000000"),
])
def test_scalar_times(scalar):
    one = clearsky.irradiance(scalar, latitude=37, longitude=-2.5, **SUN)
    assert one["ghi"].shape == () and one["status"].shape == ()
    array = clearsky.irradiance(np.array(["2008-06-21T10:30"], "datetime64[s]"), latitude=37,
                                longitude=-2.5, **SUN)
    same_values(one, {k: v[0] for k, v in array.items()})


def test_status_is_a_categorical_with_the_texts_of_the_records():
    frame = clearsky.irradiance(TIMES, beta=[0.1, -0.1, 0.1, -0.2, 0.1, 0.1, 0.1, 0.1, -0.1],
                                precipitable_water=1.5)
    assert isinstance(frame["status"].dtype, pd.CategoricalDtype)
    plain = clearsky.irradiance(UT, beta=[0.1, -0.1, 0.1, -0.2, 0.1, 0.1, 0.1, 0.1, -0.1],
                                precipitable_water=1.5)
    assert list(frame["status"]) == list(plain["status"])
    assert plain["status"].dtype == object
    assert frame["status"].value_counts()["rejected: beta -0.100000 below 0"] == 2
    assert "ok" in frame["status"].cat.categories


# --- the site -----------------------------------------------------------------------------

@pytest.mark.parametrize("site, message", [
    (dict(latitude=91), "latitude must be from -90 to 90 degrees, not 91"),
    (dict(latitude=[10, np.nan]), "latitude must be from -90 to 90 degrees, not nan"),
    (dict(latitude=[-95, 10, -91]), r"not -95 \(2 values\)"),
    (dict(longitude=360.5), "longitude must be from -360 to 360 degrees .*, not 360.5"),
    (dict(longitude=-361), "not -361"),
    (dict(elevation=667), "elevation must be from -1 to 100 km: is it in metres"),
    (dict(elevation=-1.5), "elevation must be from -1 to 100 km, not -1.5"),
    (dict(altitude=100001), "altitude must be from -1000 to 100000 m, not 100001"),
])
def test_site_values_out_of_range_are_errors(site, message):
    with pytest.raises(ValueError, match=message):
        clearsky.irradiance(TIMES, **site, **SUN)


def test_site_values_on_the_bounds_are_kept():
    r = clearsky.irradiance(UT[:1], latitude=[-90, 90], longitude=[[-360], [180]],
                            elevation=[[[-1]], [[100]]], **SUN)
    assert r["status"].shape == (2, 2, 2)


def test_longitudes_east_of_180_are_the_same_meridians_west():
    east = np.array([180.0, 210.0, 275.3, 359.99, 360.0])
    west = east.astype(np.float32) - np.float32(360)  # exact in float32
    for lon in (east, east.astype(np.float32), list(east)):
        wrapped = clearsky.irradiance(UT, latitude=30, longitude=np.reshape(lon, (-1, 1)),
                                      **SUN)
        direct = clearsky.irradiance(UT, latitude=30, longitude=np.where(
            east > 180, west, np.float32(180)).reshape(-1, 1), **SUN)
        same_values(wrapped, direct)
    # a cell at 210 degrees is at its own night, not at Greenwich's day
    noon = clearsky.irradiance(np.datetime64("2008-06-21T12:00"), latitude=20, longitude=210,
                               **SUN)
    assert noon["status"] == "sun below horizon"


# --- the pvlib conventions ----------------------------------------------------------------

def test_pvlib_conventions_pa_float64_zeros_at_night():
    times = pd.date_range("2008-06-21", periods=48, freq="30min", tz="Europe/Madrid")
    site = dict(latitude=40.4, longitude=-3.7, altitude=667)
    exact = clearsky.irradiance(times, pressure=939.0, aod550=0.1, precipitable_water=1.5,
                                **site)
    pv = clearsky.irradiance(times, pressure=93900.0, aod550=0.1, precipitable_water=1.5,
                             conventions="pvlib", **site)
    night = exact["status"] == "sun below horizon"
    assert night.sum() > 10 and (exact["status"][~night] == "ok").all()
    for name, _ in clearsky.OUTPUTS:
        assert pv[name].dtype == np.float64, name
    for name in ("dni", "dhi", "ghi", "beam_illuminance", "diffuse_par", "global_par"):
        assert (pv[name][night] == 0).all(), name
        np.testing.assert_array_equal(pv[name][~night], exact[name][~night].astype(np.float64))
    # the geometry is set at night too, as in the exact interface, in float64
    for name in ("apparent_zenith", "zenith", "azimuth", "dni_extra"):
        np.testing.assert_array_equal(pv[name], exact[name].astype(np.float64))
    assert (pv["apparent_zenith"][night] > 90).all()

    frame = clearsky.pvlib_clearsky(times, 40.4, -3.7, 667, pressure=93900.0, aod550=0.1,
                                    precipitable_water=1.5)
    columns = ["ghi", "dni", "dhi", "apparent_zenith", "zenith", "apparent_elevation",
               "azimuth", "dni_extra", "airmass"]
    assert list(frame.columns) == columns and frame.index.equals(times)
    pd.testing.assert_frame_equal(frame, pv[columns])
    # a plane: its irradiance 0 at night too, its angle of incidence still set
    tilted = clearsky.pvlib_clearsky(times, 40.4, -3.7, 667, pressure=93900.0, aod550=0.1,
                                     precipitable_water=1.5, surface_tilt=30)
    assert list(tilted.columns[len(columns):]) == [n for n, _ in clearsky.PLANE_OUTPUTS]
    plane = [n for n, _ in clearsky.PLANE_OUTPUTS if n != "aoi"]
    assert (tilted[plane][night] == 0).all().all() and tilted["aoi"].notna().all()
    assert (tilted["poa_global"][~night] > 0).all()
    # the columns that pvlib's ModelChain.run_model_from_poa takes, adding up exactly
    pd.testing.assert_series_equal(tilted["poa_direct"] + tilted["poa_diffuse"],
                                   tilted["poa_global"], check_names=False)
    np.testing.assert_allclose(tilted["poa_diffuse"], tilted["poa_sky_diffuse"]
                               + tilted["poa_ground_diffuse"], rtol=1e-6, atol=1e-4)
    # the daily mean counts the night as no light
    assert frame["ghi"].mean() == pytest.approx(exact["ghi"].fillna(0).mean(), rel=1e-6)
    # numpy times, and a scalar, make the index of the frame
    ut = times.tz_convert("UTC").tz_localize(None)
    by_numpy = clearsky.pvlib_clearsky(ut.to_numpy(), 40.4, -3.7, 667, pressure=93900.0,
                                       aod550=0.1, precipitable_water=1.5)
    assert by_numpy.index.equals(ut)
    np.testing.assert_array_equal(by_numpy.to_numpy(), frame.to_numpy())
    one = clearsky.pvlib_clearsky(ut[30], 40.4, -3.7, 667, aod550=0.1, precipitable_water=1.5)
    assert one.shape == (1, 9) and one.index[0] == ut[30]
    with pytest.raises(TypeError, match="conventions"):
        clearsky.pvlib_clearsky(times, 40, 0, conventions="exact", beta=0.1,
                                precipitable_water=1)


class Location:
    """What pvlib's Location holds of a site."""
    latitude, longitude, altitude, tz = 40.4, -3.7, 667, "Europe/Madrid"


def test_pvlib_clearsky_of_a_location():
    times = pd.date_range("2008-06-21", periods=24, freq="h", tz="Europe/Madrid")
    kw = dict(aod550=0.1, precipitable_water=1.5, surface_tilt=20)
    want = clearsky.pvlib_clearsky(times, 40.4, -3.7, 667, **kw)
    for frame in (clearsky.pvlib_clearsky(times, Location(), **kw),
                  clearsky.pvlib_clearsky(times, location=Location(), **kw)):
        pd.testing.assert_frame_equal(frame, want)
    with pytest.raises(ValueError, match="as a location or as latitude, longitude"):
        clearsky.pvlib_clearsky(times, Location(), -3.7, **kw)
    with pytest.raises(TypeError, match="location must have the attributes latitude"):
        clearsky.pvlib_clearsky(times, location=object(), **kw)
    with pytest.raises(TypeError, match="needs the site"):
        clearsky.pvlib_clearsky(times, 40.4, **kw)


def test_pvlib_conventions_clip_negative_irradiance_with_a_count():
    # a low sun in a turbid atmosphere drives the model's diffuse values below 0
    z = np.linspace(84, 90, 61)
    exact = clearsky.irradiance(apparent_zenith=z, beta=0.5, precipitable_water=1.5)
    negative = np.zeros(z.shape, bool)
    for name in ("dni", "dhi", "ghi", "beam_illuminance", "diffuse_illuminance", "beam_par",
                 "diffuse_par", "global_par"):
        negative |= exact[name] < 0
    assert negative.sum() > 5
    with pytest.warns(clearsky.InputWarning,
                      match=f"negative irradiance clipped at 0 in {negative.sum()} records"):
        pv = clearsky.irradiance(apparent_zenith=z, beta=0.5, precipitable_water=1.5,
                                 conventions="pvlib")
    for name in ("dni", "dhi", "ghi", "global_par"):
        v = exact[name].astype(np.float64)
        np.testing.assert_array_equal(pv[name], np.where(v < 0, 0.0, v))
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        clearsky.irradiance(apparent_zenith=z, beta=0.5, precipitable_water=1.5,
                            conventions="pvlib", on_invalid="ignore")


# --- messages -----------------------------------------------------------------------------

@pytest.mark.parametrize("kwargs, error, message", [
    (dict(threads=2**31), ValueError, "threads must be None, 0 .* or 1 to 4096, not 2147483648"),
    (dict(apparent_zenith=np.broadcast_to(np.float32(30), (2**33, 1)),
          beta=np.broadcast_to(0.1, (2**33,))), ValueError,
     r"broadcast to shape \(8589934592, 8589934592\), .* more than an array can hold: "
     "apparent_zenith"),
    (dict(apparent_zenith=np.broadcast_to(np.float32(30), (2**45,))), MemoryError,
     r"no memory for the results of 35184372088832 records.*apparent_zenith \(35184372088832,\)"),
    (dict(apparent_zenith=None, times=np.array(["1677-09-22"], "datetime64[ns]")), ValueError,
     "times must lie from 1678-01-01 to 2262-04-10"),
    (dict(apparent_zenith=None, times=pd.DatetimeIndex(["2262-04-11T00:00"])), ValueError,
     "times must lie from 1678-01-01 to 2262-04-10"),
    (dict(apparent_zenith=None, times=pd.Timestamp("1677-12-31T23:59")), ValueError,
     "times must lie from 1678-01-01"),
    (dict(beta=pd.array([True, False])), TypeError, "beta must be a number"),
    (dict(no2=np.ma.masked_array(0.1, mask=True)), ValueError, "no2 is missing"),
    (dict(on_invalid="drop"), ValueError, "on_invalid must be one of 'warn', 'raise'"),
    (dict(conventions="pv"), ValueError, "conventions must be 'exact' or 'pvlib'"),
])
def test_bad_calls_name_the_argument(kwargs, error, message):
    with pytest.raises(error, match=message):
        clearsky.irradiance(**{**BASE, **kwargs})


@pytest.mark.parametrize("chunks, message", [
    ({"latitude": 2, "nodim": 3},
     r"chunks names 'nodim', not a dimension of the inputs \(time, latitude\)"),
    ({"latitude": 0}, r"chunks\['latitude'\] must be a whole number of elements from 1 up, not 0"),
    ({"latitude": -1}, "not -1"),
    ({"latitude": 2.5}, "not 2.5"),
])
def test_grid_chunks_must_be_positive_lengths(chunks, message):
    grid = xr.Dataset(coords={"time": UT, "latitude": [30.0, 40.0]})
    with pytest.raises(ValueError, match=message):
        clearsky.irradiance_dataset(grid, chunks=chunks, **SUN)


@pytest.mark.parametrize("chunks", [None, {"time": 4}])
def test_grid_times_with_a_zone_are_universal_time(chunks):
    grid = xr.Dataset(coords={"time": TIMES.tz_convert("Asia/Tokyo"), "latitude": [30.0]})
    sky = clearsky.irradiance_dataset(grid, chunks=chunks, **SUN).isel(latitude=0)
    one = clearsky.irradiance(UT, latitude=30, **SUN)
    np.testing.assert_array_equal(sky.ghi.values, one["ghi"])


def test_grid_with_an_empty_dimension():
    grid = xr.Dataset(coords={"time": UT, "latitude": [30.0, 40.0],
                              "longitude": np.zeros(0)})
    for ds, chunks in ((grid, {"latitude": 1}), (grid.chunk({"latitude": 1}), None)):
        sky = clearsky.irradiance_dataset(ds, chunks=chunks, **SUN)
        assert sky.ghi.shape == (9, 2, 0) and sky.status.shape == (9, 2, 0)


# --- replaced inputs ----------------------------------------------------------------------

YEAR = pd.date_range("2009-01-01", periods=8760, freq="h")  # a year of hours, UT
ONE = dict(apparent_zenith=30, beta=0.1, precipitable_water=1.5)


@pytest.mark.parametrize("kwargs, message", [
    (dict(times=YEAR, apparent_zenith=None, pressure=84000),
     "pressure 84000 above 1100 hPa replaced by 1013.25 in 8760 records: is it in Pa?"),
    (dict(pressure=50), "pressure 50 below 100 hPa replaced by the estimate from the site's "
                        "elevation and latitude in 1 record: is it in kPa?"),
    (dict(pressure=np.nan), "pressure nan not a number replaced by 1013.25 in 1 record"),
    (dict(pressure=1013, conventions="pvlib"),
     "pressure 1013 below 10000 Pa replaced by the estimate .* in 1 record: is it in hPa?"),
    (dict(pressure=200000, conventions="pvlib"),
     "pressure 200000 above 110000 Pa replaced by 101325 in 1 record$"),
    (dict(ozone=[0.3, 330, 0.7]), "ozone 330 outside 0 to 0.6 atm-cm replaced by 0.3 in 2 "
                                  r"records: is it in Dobson units\? \(1 atm-cm is 1000 DU\)"),
    (dict(ozone=np.nan), "ozone nan not a number replaced by 0.3"),
    (dict(beta=2), "beta 2 above 1.1 replaced by 1.1 in 1 record"),
    # the value shown is the optical depth, named as such, not the beta it gives
    (dict(beta=None, aod550=3), "^aod550 3 gives a beta above 1.1 replaced by 1.1 in 1 record$"),
    (dict(alpha1=[-2, -0.5, 3]), "alpha1 -2 below -1 replaced by 1.3 in 1 record; alpha1 -0.5 "
                                 "from -1 to 0 replaced by 0 in 1 record; alpha1 3 above 2.5 "
                                 "replaced by 2.5 in 1 record"),
    (dict(alpha2=-5), "alpha2 -5 below -1 replaced by 1.3"),
    # exactly -1 lies in the range that becomes 0
    (dict(alpha2=-1), "^alpha2 -1 from -1 to 0 replaced by 0 in 1 record$"),
    (dict(pi01=1.5, pi02=-1), "pi01 1.5 outside 0 to 1 replaced by 0.95 in 1 record; pi02 -1 "
                              "outside 0 to 1 replaced by 0.9 in 1 record"),
    (dict(albedo=20), r"albedo 20 above 1 replaced by 1 in 1 record: is it in %\?"),
    (dict(albedo=-0.5), "albedo -0.5 below 0 replaced by 0.2"),
    (dict(albedo=np.nan), "^albedo nan not a number replaced by 0.2 in 1 record$"),
    (dict(no2=0.5), "no2 0.5 outside 0 to 0.1 atm-cm replaced by 0.0002 in 1 record"),
])
def test_each_replaced_input_is_named_with_its_rule_and_count(kwargs, message):
    with pytest.warns(clearsky.InputWarning, match=message) as caught:
        clearsky.irradiance(**{**ONE, **kwargs})
    assert len(caught) == 1
    with pytest.raises(ValueError, match=message):
        clearsky.irradiance(**{**ONE, **kwargs}, on_invalid="raise")


@pytest.mark.parametrize("bad, replacement, invalid", [
    (dict(pressure=[1013.25, 84000, 50, 1000]), dict(pressure=[1013.25, 1013.25, 0, 1000]),
     [None, "invalid: pressure", "invalid: pressure", None]),
    (dict(ozone=[0.3, 330, 0.3, 0.7], albedo=[0.2, 0.2, 5, 0.2]),
     dict(ozone=0.3, albedo=[0.2, 0.2, 1, 0.2]),
     [None, "invalid: ozone", "invalid: albedo", "invalid: ozone"]),
])
def test_each_on_invalid_mode(bad, replacement, invalid):
    # warn and ignore give the values of the replacement typed, raise refuses the call, nan
    # takes the values of the replaced records away; the fourth record lies below the horizon
    z = dict(apparent_zenith=[30, 40, 50, 95], beta=0.1, precipitable_water=1.5)
    given = clearsky.irradiance(**z, **replacement)
    with pytest.warns(clearsky.InputWarning) as caught:
        warned = clearsky.irradiance(**z, **bad)
    assert len(caught) == 1
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        ignored = clearsky.irradiance(**z, **bad, on_invalid="ignore")
        nan = clearsky.irradiance(**z, **bad, on_invalid="nan")
    same_values(warned, given)
    same_values(ignored, given)
    with pytest.raises(ValueError, match="replaced by"):
        clearsky.irradiance(**z, **bad, on_invalid="raise")
    for i, status in enumerate(invalid):
        one = {name: v[i] for name, v in nan.items()}
        if status is None:
            same_values(one, {name: v[i] for name, v in given.items()})
        else:
            assert one["status"] == status
            assert all(np.isnan(one[name]) for name, _ in clearsky.OUTPUTS)


@pytest.mark.parametrize("call, category", [
    (lambda: clearsky.irradiance(**{**ONE, "ozone": 330}), clearsky.InputWarning),
    (lambda: clearsky.irradiance(**{**ONE, "apparent_zenith": None, "zenith": 30}),
     FutureWarning),
    (lambda: clearsky.pvlib_clearsky(TIMES, 40, 0, beta=0.1, precipitable_water=1.5,
                                     ozone=330), clearsky.InputWarning),
    (lambda: clearsky.irradiance_dataset(xr.Dataset(coords={"time": UT}), ozone=330, **SUN),
     clearsky.InputWarning),
    (lambda: clearsky.irradiance_dataset(
        xr.Dataset({"zenith": ("z", [30.0, 40.0])}), **ONE | {"apparent_zenith": None}),
     FutureWarning),
])
def test_warnings_name_the_callers_line(call, category):
    with pytest.warns(category) as caught:
        call()
    assert [w.filename for w in caught if w.category is category] == [__file__]


def test_replacements_of_hidden_values_do_not_count():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        r = clearsky.irradiance(apparent_zenith=[30, 40], beta=0.1, precipitable_water=1.5,
                                ozone=np.ma.masked_array([0.3, 330], mask=[0, 1]))
    assert list(r["status"]) == ["ok", "missing: ozone"]


def test_invalid_records_stay_nan_with_the_pvlib_conventions():
    night = np.datetime64("2008-06-21T00:00")
    r = clearsky.irradiance(np.array([night, night]), latitude=40, beta=0.1,
                            precipitable_water=1.5, pressure=[101325, 1013],
                            conventions="pvlib", on_invalid="nan")
    assert list(r["status"]) == ["sun below horizon", "invalid: pressure"]
    assert r["ghi"][0] == 0 and np.isnan(r["ghi"][1])


def test_a_nan_in_a_float_series_follows_the_models_rules_as_in_an_array():
    # Only nullable dtypes have missing values; the NaN of a float64 Series is a value, which
    # the pressure rule replaces (with its warning), as the same NaN in a numpy array.
    times = pd.date_range("2008-06-21 10:00", periods=2, freq="h", tz="UTC")
    values = np.array([np.nan, 1000.0])
    results = []
    for pressure in (values, pd.Series(values, index=times)):
        with pytest.warns(clearsky.InputWarning, match="pressure"):
            results.append(clearsky.irradiance(times, latitude=37, longitude=-2, beta=0.1,
                                               precipitable_water=1.5, pressure=pressure))
    assert list(results[1]["status"]) == ["ok", "ok"]
    pd.testing.assert_frame_equal(results[0], results[1])
