"""irradiance from the site and time alone: the typical atmosphere of the library's run for the
inputs a call does not give, a climatology the user brings before it, and the outputs a call
asks for."""

import numpy as np
import pandas as pd
import pytest
import xarray as xr

import clearsky
from conftest import shown

GOLDEN = dict(latitude=39.74, longitude=-105.18, altitude=1829)
# a day in summer and one in winter, every two hours, at Golden, Colorado
TIMES = pd.DatetimeIndex(list(pd.date_range("2021-06-21 12:00", periods=6, freq="2h"))
                         + list(pd.date_range("2021-12-21 15:00", periods=4, freq="2h")),
                         tz="UTC")
EVERY_INPUT = ("ozone", "aod550", "alpha1", "alpha2", "precipitable_water", "pressure",
               "albedo")


def bits(result):
    """The values of a frame (or dict) as their bits, by key; the status as text."""
    return {k: (np.asarray(v).astype(str) if k == "status"
                else np.asarray(v).view(np.uint32 if np.asarray(v).dtype == np.float32
                                        else np.uint64))
            for k, v in (result.items() if isinstance(result, dict) else result.items())}


def assert_same_bits(a, b):
    a, b = bits(a), bits(b)
    assert list(a) == list(b)
    for k in a:
        assert np.array_equal(a[k], b[k]), k


def test_site_and_time_alone_is_the_typical_atmosphere_given():
    alone = clearsky.irradiance(TIMES, **GOLDEN)
    typical = clearsky.typical_atmosphere(TIMES, **GOLDEN)
    assert (alone["status"] == "ok").all()
    assert_same_bits(alone, clearsky.irradiance(TIMES, **GOLDEN, **typical))
    assert alone.attrs["atmosphere"] == ("typical atmosphere of the site and date: "
                                         + ", ".join(EVERY_INPUT))
    # the values differ from those the defaults and a fixed guess would give: a summer and
    # a winter day, and the altitude, make a difference
    assert typical["precipitable_water"].iloc[0] > 1.5 * typical["precipitable_water"].iloc[-1]
    assert typical["pressure"].iloc[0] < 820
    guess = clearsky.irradiance(TIMES, **GOLDEN, aod500=0.1, precipitable_water=1.5)
    assert (alone["dni"] > guess["dni"]).all()
    # a call that gives its atmosphere says nothing
    assert "atmosphere" not in guess.attrs


def test_pvlib_clearsky_from_the_site_and_time():
    alone = clearsky.pvlib_clearsky(TIMES, 39.74, -105.18, 1829)
    typical = clearsky.typical_atmosphere(TIMES, **GOLDEN)
    # pvlib's pressure is in Pa
    given = clearsky.pvlib_clearsky(TIMES, 39.74, -105.18, 1829,
                                    **typical.assign(pressure=typical["pressure"].astype(float) * 100))
    assert_same_bits(alone, given)
    assert alone.attrs["atmosphere"].startswith("typical atmosphere of the site and date")


def test_a_grid_of_sites_and_times_takes_each_records_own_site_and_date():
    # numpy times broadcast against latitudes and longitudes: each record's typical
    # atmosphere is that of its own cell, as one call per cell gives it
    times = np.array(["2021-01-15T18:00", "2021-07-15T18:00"], dtype="datetime64[ns]")
    lat = np.array([-33.9, 0.5, 52.0, 69.6])
    lon = np.array([-150.0, 18.4, 210.0])
    alt = 500.0
    grid = clearsky.irradiance(times[:, None, None], latitude=lat[None, :, None],
                               longitude=lon[None, None, :], altitude=alt)
    assert grid["ghi"].shape == (2, 4, 3)
    for i, t in enumerate(times):
        for j, la in enumerate(lat):
            for k, lo in enumerate(lon):
                typical = clearsky.typical_atmosphere(t, la, lo, alt)
                one = clearsky.irradiance(t, latitude=la, longitude=lo, altitude=alt,
                                          **{c: typical[c].iloc[0] for c in EVERY_INPUT})
                for key in ("ghi", "dni", "tau550", "status"):
                    a, b = grid[key][i, j, k], one[key]
                    assert a == b or (np.isnan(a) and np.isnan(b)), (key, t, la, lo)


@pytest.mark.parametrize("given, typical", [
    # the inputs without a default of their own come from the typical atmosphere; the others
    # keep their defaults, so that no call that worked before changes
    (dict(beta=0.08), ["precipitable_water"]),
    (dict(ozone=0.32, albedo=0.3), ["aod550", "precipitable_water"]),
    (dict(temp_air=20.0, relative_humidity=40.0), ["aod550"]),
    (dict(precipitable_water=1.0, alpha2=1.1), ["aod550"]),
])
def test_some_inputs_given_the_turbidity_and_water_come_from_the_typical_atmosphere(given,
                                                                                     typical):
    some = clearsky.irradiance(TIMES, **GOLDEN, **given)
    assert some.attrs["atmosphere"] == ("typical atmosphere of the site and date: "
                                        + ", ".join(typical))
    values = clearsky.typical_atmosphere(TIMES, **GOLDEN)
    explicit = clearsky.irradiance(TIMES, **GOLDEN, **given, **values[typical])
    assert_same_bits(some, explicit)


def test_a_zenith_angle_has_no_date_for_the_typical_atmosphere():
    with pytest.raises(ValueError, match="give the turbidity.*no date"):
        clearsky.irradiance(apparent_zenith=30, precipitable_water=1.5)
    with pytest.raises(ValueError, match="water vapour.*no date"):
        clearsky.irradiance(apparent_zenith=30, beta=0.1)


def climatology(variables=("aod550", "precipitable_water")):
    """A global grid of 30 x 60 degrees whose values vary with month, latitude and longitude."""
    lat = np.array([-75.0, -45.0, -15.0, 15.0, 45.0, 75.0])
    lon = np.arange(-180.0, 180.0, 60.0)
    m, y, x = np.meshgrid(np.arange(12.0), np.arange(6.0), np.arange(6.0), indexing="ij")
    fields = {"aod550": (0.05 + 0.01 * m + 0.02 * y + 0.005 * x, "1"),
              "precipitable_water": (5.0 + m + 3 * y + x, "mm"),
              "ozone": (250.0 + 10 * y + m, "DU")}
    ds = xr.Dataset({v: (("month", "latitude", "longitude"), fields[v][0],
                         {"units": fields[v][1]}) for v in variables},
                    coords=dict(month=np.arange(1, 13), latitude=lat, longitude=lon))
    return clearsky.Climatology(ds)


def test_a_climatology_gives_what_it_holds_and_the_typical_atmosphere_the_rest():
    clim = climatology()
    got = clearsky.irradiance(TIMES, **GOLDEN, climatology=clim)
    values = clim.values(TIMES, **GOLDEN)
    assert_same_bits(got, clearsky.irradiance(TIMES, **GOLDEN, **values))
    assert got.attrs["atmosphere"] == (
        f"climatology {clim.source}: aod550, precipitable_water; typical atmosphere of the "
        "site and date: ozone, alpha1, alpha2, pressure, albedo")
    # a value the call gives wins over the climatology's, and with a climatology the inputs
    # of the call's defaults come from it or from the typical atmosphere too
    wet = clearsky.irradiance(TIMES, **GOLDEN, precipitable_water=3.0, climatology=clim)
    assert_same_bits(wet, clearsky.irradiance(TIMES, **GOLDEN,
                                              **values.assign(precipitable_water=3.0)))
    assert wet.attrs["atmosphere"].startswith(f"climatology {clim.source}: aod550; typical")


def test_a_climatology_over_a_grid_in_irradiance_and_irradiance_dataset():
    clim = climatology(("aod550", "ozone"))
    grid = xr.Dataset(coords={"time": pd.date_range("2021-03-20 10:00", periods=4, freq="3h"),
                              "latitude": [-40.0, 10.0, 50.0],
                              "longitude": [-170.0, 0.0, 175.0]})
    for chunks in (None, {"latitude": 2}):
        sky = clearsky.irradiance_dataset(grid, altitude=300, climatology=clim, chunks=chunks)
        assert sky.attrs["atmosphere"] == (
            f"climatology {clim.source}: ozone, aod550; typical atmosphere of the site and "
            "date: alpha1, alpha2, precipitable_water, pressure, albedo")
        ghi = sky.ghi.values
        for j, la in enumerate(grid.latitude.values):
            for k, lo in enumerate(grid.longitude.values):
                times = pd.DatetimeIndex(grid.time.values)
                one = clearsky.irradiance(times, latitude=la, longitude=lo, altitude=300,
                                          **clim.values(times, la, lo, 300))
                assert np.array_equal(ghi[:, j, k], one["ghi"].to_numpy(), equal_nan=True)


def test_a_climatology_must_be_one():
    with pytest.raises(TypeError, match="clearsky.Climatology"):
        clearsky.irradiance(TIMES, **GOLDEN, climatology={"aod550": 0.1})
    with pytest.raises(ValueError, match="needs times"):
        clearsky.irradiance(apparent_zenith=30, climatology=climatology())
    # the site's shapes checked as without a climatology
    with pytest.raises(ValueError, match="do not broadcast to one shape"):
        clearsky.irradiance(TIMES, latitude=[40.0, 41.0], longitude=0, climatology=climatology())


PLANE = dict(surface_tilt=30, surface_azimuth=180, transposition="perez")


@pytest.mark.parametrize("outputs", [[], ["geometry"], ["illuminance_par"], ["aod"],
                                     ("aod", "geometry"), "illuminance_par"])
@pytest.mark.parametrize("plane", [{}, PLANE])
def test_only_the_outputs_asked_for(outputs, plane):
    everything = clearsky.irradiance(TIMES, **GOLDEN, **plane)
    some = clearsky.irradiance(TIMES, **GOLDEN, **plane, outputs=outputs)
    asked = {outputs} if isinstance(outputs, str) else set(outputs)
    left_out = {n for g, names in clearsky.OUTPUT_GROUPS.items() if g not in asked
                for n in names}
    assert list(some.columns) == [c for c in everything.columns if c not in left_out]
    assert_same_bits(some, everything[list(some.columns)])
    # the dict of arrays the same
    numpy_times = TIMES.tz_localize(None).to_numpy()
    some_dict = clearsky.irradiance(numpy_times, **GOLDEN, **plane, outputs=outputs)
    assert list(some_dict) == list(some.columns)
    assert np.array_equal(some_dict["ghi"], some["ghi"].to_numpy(), equal_nan=True)


def test_outputs_in_pvlib_clearsky_and_irradiance_dataset():
    cs = clearsky.pvlib_clearsky(TIMES, 39.74, -105.18, 1829, outputs=[])
    assert list(cs.columns) == ["ghi", "dni", "dhi"]
    grid = xr.Dataset(coords={"time": TIMES.tz_localize(None), "latitude": [39.74, 40.0]})
    sky = clearsky.irradiance_dataset(grid, longitude=-105.18, altitude=1829,
                                      outputs=["aod"], chunks={"time": 4})
    assert list(sky.data_vars) == ["apparent_zenith", "tau550", "taua", "dni", "dhi", "ghi",
                                   "status"]
    full = clearsky.irradiance_dataset(grid, longitude=-105.18, altitude=1829)
    assert np.array_equal(sky.taua.values, full.taua.values, equal_nan=True)


@pytest.mark.parametrize("outputs, error, text", [
    (["plane"], ValueError, "outputs may list 'geometry', 'illuminance_par', 'aod', not 'plane'"),
    (3, TypeError, "outputs must be a list of the groups"),
])
def test_bad_outputs(outputs, error, text):
    with pytest.raises(error, match=text):
        clearsky.irradiance(TIMES, **GOLDEN, outputs=outputs)


@pytest.mark.parametrize("site", [(39.74, -105.18, 1829.0), (-33.9, 18.4, 10.0),
                                  (64.1, -21.9, 50.0), (1.3, 103.8, 15.0)])
def test_site_and_time_alone_equals_the_table_program_with_typical(batch, site):
    # random instants of a year at each site, through clearsky-batch --typical (the same
    # library run, read from a table) and through the package
    lat, lon, alt = site
    rng = np.random.default_rng(int(abs(lat) * 100))
    seconds = np.sort(rng.integers(0, 365 * 86400, 120))
    times = np.datetime64("2021-01-01T00:00:00") + seconds.astype("m8[s]")
    text = "time\n" + "".join(f"{t}Z\n" for t in times)
    rows = batch(["--latitude", str(lat), "--longitude", str(lon), "--altitude", str(alt),
                  "--typical", "--typical-columns"], text)
    got = clearsky.irradiance(times.astype("datetime64[ns]"), latitude=lat, longitude=lon,
                              altitude=alt)
    assert list(got["status"]) == [r["status"] for r in rows]
    assert (got["status"] == "ok").sum() > 30
    typical = clearsky.typical_atmosphere(times, lat, lon, alt)
    for i, r in enumerate(rows):
        for key, column in (("dni", "DNI"), ("dhi", "Dif"), ("ghi", "Glo"),
                            ("tau550", "tau550"), ("global_par", "gpar")):
            assert shown(got[key][i]) == r[column], (times[i], key)
        if r["status"] == "ok":
            for key, column in (("ozone", "typical_uo"), ("aod550", "typical_aod550"),
                                ("precipitable_water", "typical_w"),
                                ("pressure", "typical_p")):
                assert shown(typical[key].iloc[i]) == r[column], (times[i], key)
