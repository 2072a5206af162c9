"""clearsky.irradiance over numpy and pandas: the worked record, broadcasting, times, the
statuses, threads, the site elevation in metres, and every bad input."""

import datetime
from fractions import Fraction

import numpy as np
import pandas as pd
import pytest

import clearsky
from clearsky import _clearsky
from conftest import f32, shown

# The worked example record: every value typed, zenith angle 30 degrees.
WORKED = dict(apparent_zenith=30, ozone=0.3, beta=0.1, alpha1=1.3, alpha2=1.3, pi01=0.95,
              pi02=0.9, precipitable_water=1.5, pressure=1013.25, albedo=0.2, no2=0.0002)
WORKED_VALUES = {
    "zenith": "30.000000", "tau550": "0.217535", "taua": "0.152567", "dni": "850.116577",
    "dhi": "151.895294", "ghi": "888.117798", "beam_illuminance": "77.950745",
    "diffuse_illuminance": "20.847267", "beam_par": "300.307556", "diffuse_par": "93.734436",
    "global_par": "394.041992",
}

DAY = np.arange("2008-06-21T00:00", "2008-06-22T00:00", np.timedelta64(20, "m"),
                dtype="datetime64[s]")
SITE = dict(latitude=36.84, longitude=-2.46, elevation=0.02)
WEATHER = dict(beta=0.08, ozone=0.32, temp_air=24.0, relative_humidity=48, pressure=1012)


def same(a, b):
    """Equal bit for bit (NaN where the other is NaN) and with the same statuses."""
    for key in a:
        if key == "status":
            assert list(np.ravel(a[key])) == list(np.ravel(b[key]))
        else:
            x, y = np.asarray(a[key]), np.asarray(b[key])
            assert x.dtype == y.dtype == np.float32, key
            assert np.array_equal(x.view(np.uint32), y.view(np.uint32)), key


def test_worked_record_and_its_float64_inputs():
    for inputs in (WORKED, {k: np.float32(v) for k, v in WORKED.items()},
                   {k: np.array([[v]]) for k, v in WORKED.items() if k != "no2"}):
        r = clearsky.irradiance(**inputs)
        assert {k: shown(np.ravel(r[k])[0]) for k in WORKED_VALUES} == WORKED_VALUES
        assert list(np.ravel(r["status"])) == ["ok"]
    # float64 is rounded once to float32: 0.1 and float32(0.1) are the same record
    wide = clearsky.irradiance(**{**WORKED, "beta": np.float64(0.1)})
    narrow = clearsky.irradiance(**{**WORKED, "beta": np.float32(0.1)})
    same(wide, narrow)


def test_broadcasting_a_grid_equals_each_cell_alone():
    lat = np.array([[-30.0], [0.0], [36.84], [60.0]])  # (4, 1)
    lon = np.array([-100.0, -2.46, 15.0])  # (3,)
    times = DAY[::6].reshape(-1, 1, 1)  # (12, 1, 1)
    beta = np.array([0.05, 0.1, 0.3])  # (3,), along the longitudes
    grid = clearsky.irradiance(times, latitude=lat, longitude=lon, beta=beta, ozone=0.3,
                               precipitable_water=1.4)
    assert grid["ghi"].shape == grid["status"].shape == (12, 4, 3)
    assert (grid["status"] == "ok").any() and (grid["status"] == "sun below horizon").any()
    for t in range(12):
        for i in range(4):
            for j in range(3):
                one = clearsky.irradiance(times[t, 0, 0], latitude=lat[i, 0], longitude=lon[j],
                                          beta=beta[j], ozone=0.3, precipitable_water=1.4)
                same(one, {k: v[t, i, j] for k, v in grid.items()})


def test_pandas_times_with_and_without_a_zone():
    madrid = pd.date_range("2008-06-21T05:00", periods=20, freq="50min", tz="Europe/Madrid")
    ut = madrid.tz_convert("UTC").tz_localize(None)  # naive: taken as universal time
    zoned = clearsky.irradiance(madrid, **SITE, **WEATHER)
    assert isinstance(zoned, pd.DataFrame) and zoned.index.equals(madrid)
    assert list(zoned.columns) == [k for k, _ in clearsky.OUTPUTS] + ["status"]
    naive = clearsky.irradiance(ut, **SITE, **WEATHER)
    series = clearsky.irradiance(pd.Series(madrid, index=range(20)), **SITE, **WEATHER)
    assert list(series.index) == list(range(20))
    numpy_s = clearsky.irradiance(ut.to_numpy().astype("datetime64[s]"), **SITE, **WEATHER)
    for r in (naive, series, numpy_s):
        same({k: zoned[k].to_numpy() for k in zoned}, {k: np.asarray(r[k]) for k in r})
    assert (zoned["status"] == "ok").sum() >= 10


def test_times_become_the_ut_date_and_hour():
    # a nanosecond is far below one float32 step of the hour; the sun stands at the zenith of
    # the tropic at noon UT on the solstice, to the equation of time (under a degree)
    t = np.array(["2008-06-21T10:30:00", "2008-06-21T10:30:00.000000001"], "datetime64[ns]")
    r = clearsky.irradiance(t, **SITE, **WEATHER)
    assert r["zenith"][0] == r["zenith"][1]
    noon = clearsky.irradiance(np.datetime64("2008-06-21T12:00"), latitude=23.44, longitude=0,
                               beta=0, precipitable_water=1)
    assert 0 <= noon["zenith"] < 1


def test_times_in_any_order_each_take_their_own_date_and_hour():
    # Back and forth across midnight and across the years, before 1970 (negative counts),
    # one time again after others, seconds of one day apart and a fraction of a second: in
    # one call each record has the values it has alone.
    t = np.array(["2008-06-21T23:59:59", "2008-06-22T00:00:00", "2008-06-21T23:59:59",
                  "1969-12-31T23:30:00", "1970-01-01T00:30:00", "2008-06-22T00:00:00",
                  "2008-06-22T00:00:01", "2008-06-22T00:00:01.5", "2031-02-28T13:00:00",
                  "2008-06-22T00:00:01"], "datetime64[ns]")
    site = dict(latitude=-60.0, longitude=170.0, beta=0.1, precipitable_water=1.5)
    together = clearsky.irradiance(t, threads=1, **site)
    assert len(set(together["zenith"])) == 7  # one for each distinct time
    for k in range(len(t)):
        same(clearsky.irradiance(t[k:k + 1], **site), {n: v[k:k + 1] for n, v in together.items()})


def test_statuses_and_nan_cells():
    r = clearsky.irradiance(
        apparent_zenith=[30, 91, -0.5, 30, 30, 30, 95],
        beta=[0.1, 0.1, 0.1, -0.1, 0.1, 0.1, -0.1],
        temp_air=[15, 15, 15, 15, 80, 45, 15],
        relative_humidity=[50, 50, 50, 50, 10, 100, 50],
    )
    assert list(r["status"]) == [
        "ok", "sun below horizon", "zenith out of range", "rejected: beta -0.100000 below 0",
        "rejected: t 80.000000 outside -70 to 70", r["status"][5],
        "rejected: beta -0.100000 below 0"]
    assert r["status"][5].startswith("rejected: w 14.")
    geometry = {"apparent_zenith", "zenith", "apparent_elevation", "dni_extra",
                "earth_sun_distance"}
    for k, _ in clearsky.OUTPUTS:
        if k == "azimuth":  # not known for a typed zenith angle
            assert np.isnan(r[k]).all()
            continue
        assert not np.isnan(r[k][0]) and np.isnan(r[k][3:]).all(), k
        # the sun outside 0 to 90 degrees keeps its geometry, the air mass excepted
        assert (not np.isnan(r[k][1:3]).any()) if k in geometry else np.isnan(r[k][1:3]).all(), k
    assert list(r["apparent_elevation"][:3]) == [60, -1, 90.5]
    typed = clearsky.irradiance(apparent_zenith=30, beta=0.1,
                                precipitable_water=[-1, 10.5, 10])
    assert list(typed["status"]) == ["rejected: w -1.000000 typed below 0; w -1.000000 "
                                     "outside 0 to 10", "rejected: w 10.500000 outside 0 to 10",
                                     "ok"]


def test_one_thread_equals_many():
    rng = np.random.default_rng(7)
    n = 50_000  # several blocks on each thread
    inputs = dict(
        times=np.datetime64("2010-01-01") + rng.integers(0, 365 * 86400, n).astype("m8[s]"),
        latitude=rng.uniform(-70, 70, n), longitude=rng.uniform(-180, 180, n),
        altitude=rng.uniform(0, 3000, n), beta=rng.uniform(-0.05, 0.5, n),
        ozone=rng.uniform(0.2, 0.4, n), temp_air=rng.uniform(-20, 40, n),
        relative_humidity=rng.uniform(0, 100, n))
    one = clearsky.irradiance(threads=1, **inputs)
    assert len(set(one["status"])) > 3
    for threads in (3, 16, None):
        same(one, clearsky.irradiance(threads=threads, **inputs))


def nearest_f32(exact):
    f = np.float32(float(exact))
    c = [np.nextafter(f, np.float32(-np.inf)), f, np.nextafter(f, np.float32(np.inf))]
    return min(c, key=lambda v: (abs(Fraction(float(v)) - exact),
                                 int(np.array(v).view(np.uint32)) & 1))


def test_altitude_in_metres_is_the_nearest_float32_of_km():
    rng = np.random.default_rng(3)
    metres = [20.0, 500.0, 36.6, 1234.5, 8848.86, -415.0] + list(rng.uniform(-1000, 1e5, 3000))
    # just beside the metres whose km lie halfway between two floats
    for km in rng.uniform(0.001, 100, 1000).astype(np.float32):
        half = (float(km) + float(np.nextafter(km, np.float32(np.inf)))) / 2
        metres += [float(np.nextafter(half * 1000, d)) for d in (-np.inf, np.inf)]
    for m in metres:
        assert np.float32(_clearsky.km_of_metres(m)) == nearest_f32(Fraction(m) / 1000), m
    # and so 20 m is the record of --elevation 0.02
    times = DAY[30:40]
    same(clearsky.irradiance(times, altitude=20, beta=0.1, precipitable_water=1),
         clearsky.irradiance(times, elevation=f32("0.02"), beta=0.1, precipitable_water=1))


def test_aerosol_optical_depth_instead_of_beta():
    aod = np.array([0.05, 0.2, 0.5])
    r = clearsky.irradiance(apparent_zenith=40, aod550=aod, alpha1=1.3, alpha2=1.3,
                            precipitable_water=1)
    np.testing.assert_allclose(r["tau550"], aod.astype(np.float32), rtol=2e-6)
    r = clearsky.irradiance(apparent_zenith=40, aod500=aod, alpha1=1.1, alpha2=1.1,
                            precipitable_water=1)
    np.testing.assert_allclose(r["tau550"], aod * (0.55 / 0.5) ** -1.1, rtol=2e-6)


def test_zenith_is_taken_as_the_apparent_zenith_with_a_warning_saying_so():
    kw = dict(beta=0.1, precipitable_water=1.5, pressure=1013.25)
    with pytest.warns(FutureWarning, match=r"zenith= is taken as the apparent zenith angle "
                      r"\(refraction included\), whereas the result zenith.* is the true one: "
                      "give apparent_zenith= instead"):
        old = clearsky.irradiance(zenith=[30, 60], **kw)
    same(old, clearsky.irradiance(apparent_zenith=[30, 60], **kw))


@pytest.mark.parametrize("kwargs, error, message", [
    (dict(apparent_zenith=[30, 40], beta=[0.1, 0.2, 0.3], precipitable_water=1), ValueError,
     r"do not broadcast to one shape: apparent_zenith \(2,\), beta \(3,\)"),
    (dict(apparent_zenith=30, beta=0.1, aod550=0.2, precipitable_water=1), ValueError,
     "not both beta and aod550"),
    (dict(apparent_zenith=30, precipitable_water=1), ValueError, "beta, aod500 or aod550"),
    (dict(apparent_zenith=30, beta=0.1, precipitable_water=1, turbidity=0.1), TypeError,
     "unexpected keyword argument 'turbidity'"),
    (dict(apparent_zenith=30, beta="0.1", precipitable_water=1), TypeError,
     "beta must be a number"),
    (dict(apparent_zenith=30, beta=0.1, precipitable_water=np.array([1 + 2j])), TypeError,
     "precipitable_water must be a number"),
    (dict(apparent_zenith=30, beta=0.1, precipitable_water=1, latitude=[None, 3]), TypeError,
     "latitude must be a number"),
    (dict(apparent_zenith=np.array(["2008-06-21"], "datetime64[D]"), beta=0.1,
          precipitable_water=1), TypeError, "apparent_zenith must be a number"),
    (dict(times=[1.0, 2.0], beta=0.1, precipitable_water=1), TypeError, "times must be"),
    (dict(times=np.array(["2008-06-21", "NaT"], "datetime64[s]"), beta=0.1,
          precipitable_water=1), ValueError, "NaT"),
    (dict(beta=0.1, precipitable_water=1), ValueError, "give times"),
    (dict(times=DAY, apparent_zenith=30, beta=0.1, precipitable_water=1), ValueError,
     "not both"),
    (dict(zenith=30, apparent_zenith=30, beta=0.1, precipitable_water=1), ValueError,
     "not both zenith and apparent_zenith"),
    (dict(apparent_zenith=30, beta=0.1), ValueError, "water vapour"),
    (dict(apparent_zenith=30, beta=0.1, temp_air=20), ValueError,
     "relative_humidity is missing"),
    (dict(apparent_zenith=30, beta=0.1, precipitable_water=1, temp_air=20), ValueError,
     "not both"),
    (dict(apparent_zenith=30, beta=0.1, precipitable_water=1, altitude=1, elevation=1),
     ValueError, "not both altitude and elevation"),
    (dict(apparent_zenith=30, beta=0.1, precipitable_water=1, no2=[0.1, 0.2]), ValueError,
     "no2"),
    (dict(apparent_zenith=30, beta=0.1, precipitable_water=1, threads=-1), ValueError,
     "threads"),
    (dict(apparent_zenith=30, beta=0.1, precipitable_water=1, threads=1.5), TypeError,
     "integer"),
    # the model's spellings of the exponents are not arguments
    (dict(apparent_zenith=30, beta=0.1, precipitable_water=1, alfa1=1.1), TypeError,
     "unexpected keyword argument 'alfa1'"),
    # a sky model without a plane to put it on
    (dict(apparent_zenith=30, beta=0.1, precipitable_water=1, transposition="perez"),
     ValueError, "transposition='perez' is the sky model of a plane: give surface_tilt"),
    (dict(times=pd.date_range("2008-06-21", periods=3, freq="h"), latitude=[[1], [2]],
          beta=0.1, precipitable_water=1), ValueError, "times' length 3"),
])
def test_bad_input_raises_a_clear_exception(kwargs, error, message):
    with pytest.raises(error, match=message):
        clearsky.irradiance(**kwargs)


def test_out_of_range_and_odd_values_get_the_console_rules():
    # ozone 0.6 (0.60000002) counts as above 0.6 and becomes 0.3; NaN and inf run through
    base = dict(apparent_zenith=30, beta=0.1, precipitable_water=1.5, pressure=1013.25)
    same(clearsky.irradiance(ozone=0.6, **base), clearsky.irradiance(ozone=0.3, **base))
    r = clearsky.irradiance(ozone=[np.nan, np.inf], albedo=[np.nan, 5], **base)
    assert r["ghi"].shape == (2,)
    # other layouts of the same numbers: big-endian, integers, float16, a strided view
    beta = np.array([0.0, 0.25, 0.5, 1.0])
    native = clearsky.irradiance(apparent_zenith=[0, 10, 20, 30], beta=beta,
                                 precipitable_water=2)
    for z, b in ((np.array([0, 10, 20, 30], ">i4"), beta.astype(">f8")),
                 (np.array([0, 10, 20, 30], np.float16), np.repeat(beta, 2)[::2])):
        same(native, clearsky.irradiance(apparent_zenith=z, beta=b, precipitable_water=2))
    empty = clearsky.irradiance(apparent_zenith=np.zeros((0, 3)), beta=0.1,
                                precipitable_water=1)
    assert empty["ghi"].shape == empty["status"].shape == (0, 3)
    assert isinstance(clearsky.irradiance(datetime.datetime(2008, 6, 21, 12), beta=0.1,
                                          precipitable_water=1)["ghi"], np.ndarray)


def test_the_gil_is_released_while_computing():
    # With forced switching between threads off, the main thread, woken by the worker just
    # before its call, can run before that call ends only if the call lets go of the GIL.
    import sys
    import threading

    zenith = np.linspace(0, 89, 400_000, dtype=np.float32)
    started, state = threading.Event(), {"done": False}

    def worker():
        started.set()
        clearsky.irradiance(apparent_zenith=zenith, beta=0.1, precipitable_water=1.5,
                            threads=1)
        state["done"] = True

    interval = sys.getswitchinterval()
    sys.setswitchinterval(100)
    try:
        thread = threading.Thread(target=worker)
        thread.start()
        started.wait()
        done_when_woken = state["done"]
        thread.join()
    finally:
        sys.setswitchinterval(interval)
    assert not done_when_woken and state["done"]
