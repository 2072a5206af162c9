"""The sun's geometry, the tilted plane and the sun's times through the package: a year of
half-hourly instants at three latitudes against an independent reference of the sun's
position (tests/reference/sun_reference.py), sunrise and sunset against the same reference,
and the plane's arguments."""

import pathlib
import sys

import numpy as np
import pandas as pd
import pytest

import clearsky

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "reference"))
import sun_reference  # noqa: E402

# North, tropics, south: latitude, longitude [degrees].
SITES = {"north": (52.0, 5.0), "tropics": (10.0, -70.0), "south": (-35.0, 150.0)}
YEAR = np.arange("2024-01-01", "2025-01-01", np.timedelta64(30, "m"), dtype="datetime64[s]")


def reference(times, latitude, longitude):
    t = pd.DatetimeIndex(times)
    jd = sun_reference.julian_day(t.year, t.month, t.day, t.hour + t.minute / 60)
    return sun_reference.position(jd, latitude, longitude)


def angle_difference(a, b):
    return np.abs((np.asarray(a, float) - b + 180) % 360 - 180)


@pytest.mark.parametrize("site", SITES)
def test_a_year_of_azimuths_and_zenith_angles_against_the_reference(site):
    latitude, longitude = SITES[site]
    r = clearsky.irradiance(YEAR, latitude=latitude, longitude=longitude, beta=0.1,
                            precipitable_water=1.5, pressure=1013.25)
    azimuth, zenith, _, _ = reference(YEAR, latitude, longitude)
    up = 90 - zenith > 5
    d_az = angle_difference(r["azimuth"], azimuth)[up]
    d_z = np.abs(r["zenith"] - zenith)[up]
    spread = ("azimuth error p50 %.4f p95 %.4f p99 %.4f max %.4f deg; zenith max %.4f"
              % (*np.percentile(d_az, [50, 95, 99, 100]), d_z.max()))
    # The azimuth is carried over the quarter-day steps of the model's Julian date; the
    # zenith angle moves in them (up to 0.05 deg), as the model uses it.
    assert d_az.max() <= 0.05, spread
    assert np.percentile(d_az, 99) <= 0.02, spread
    assert d_z.max() <= 0.06, spread
    # The night has its geometry too (the azimuth error as an angle on the sky, since the
    # azimuth turns fast near the nadir).
    night = r["status"] == "sun below horizon"
    assert night.sum() > 5000
    sky = angle_difference(r["azimuth"], azimuth) * np.sin(np.radians(zenith))
    assert sky[night].max() <= 0.01


@pytest.mark.parametrize("site", SITES)
def test_a_year_of_sunrises_and_sunsets_against_the_reference(site):
    latitude, longitude = SITES[site]
    zone = round(longitude / 15)
    days = pd.date_range("2024-01-01", "2024-12-31", freq="7D")
    tz = f"Etc/GMT{-zone:+d}" if zone else "UTC"
    t = clearsky.sun_times(days.tz_localize(tz), latitude, longitude)
    assert (t["status"] == "ok").all()
    errors = {"sunrise": [], "sunset": [], "transit": []}
    for day, row in zip(days, t.itertuples()):
        noon, rise, set_, what = sun_reference.sun_times(
            day.year, day.month, day.day, latitude, longitude, zone)
        assert what == "ok"
        midnight = pd.Timestamp(day.date()).tz_localize(tz)
        for key, hours in (("sunrise", rise), ("sunset", set_), ("transit", noon)):
            got = (getattr(row, key) - midnight) / pd.Timedelta(hours=1)
            errors[key].append(abs(got - hours) * 60)
    worst = {k: max(v) for k, v in errors.items()}
    assert max(worst.values()) <= 1.0, worst  # minutes


def test_sun_times_of_polar_days_and_their_edges():
    days = pd.date_range("2024-04-10", "2024-04-25", freq="D", tz="Europe/Oslo")
    t = clearsky.sun_times(days, latitude=78.2, longitude=15.6, altitude=10)
    assert list(t.columns) == ["sunrise", "sunset", "transit", "status"]
    assert t.index.equals(days) and str(t["sunrise"].dt.tz) == "Europe/Oslo"
    status = list(t["status"])
    assert status[0] == "ok" and status[-1] == "polar day"
    assert "no sunset" in status  # the day the polar day begins: the sun rises only
    polar = t[t["status"] == "polar day"]
    assert polar["sunrise"].isna().all() and polar["sunset"].isna().all()
    assert polar["transit"].notna().all()
    naive = clearsky.sun_times(np.datetime64("2024-12-21"), 78.2, 15.6)
    assert list(naive["status"]) == ["polar night"] and naive["sunrise"].isna().all()
    with pytest.raises(TypeError, match="latitude must be one number"):
        clearsky.sun_times(days, latitude=[1, 2], longitude=0)


def test_plane_results_identities_and_errors():
    times = pd.date_range("2024-06-21T04:00Z", periods=40, freq="30min")
    base = dict(latitude=40, longitude=-3.7, beta=0.1, precipitable_water=1.5)
    flat = clearsky.irradiance(times, **base, surface_tilt=0, transposition="perez")
    assert [k for k, _ in clearsky.PLANE_OUTPUTS] == list(flat.columns[-9:-1])
    ok = flat["status"] == "ok"
    assert ok.sum() > 20
    # Perez holds the sun's cosine at cos 85 degrees: a horizontal plane below that sun gets
    # less than the diffuse horizontal irradiance.
    high = ok & (flat["apparent_zenith"] <= 85)
    np.testing.assert_allclose(flat["poa_global"][high], flat["ghi"][high], rtol=1e-5)
    assert (flat["poa_ground_diffuse"][ok] == 0).all()
    # A plane facing south at 30 degrees, for each sky model, against the same record
    # through the array form of numpy.
    for model in clearsky.TRANSPOSITIONS:
        frame = clearsky.irradiance(times, **base, surface_tilt=30, surface_azimuth=180,
                                    transposition=model)
        arrays = clearsky.irradiance(times.tz_localize(None).to_numpy(), **base,
                                     surface_tilt=np.float32(30), surface_azimuth=180,
                                     transposition=model)
        np.testing.assert_array_equal(frame["poa_global"].to_numpy(), arrays["poa_global"])
        assert (frame["poa_global"][ok] > 0).all()
    # the sun behind a north-facing wall at noon
    wall = clearsky.irradiance(times, **base, surface_tilt=90, surface_azimuth=0)
    noon = wall.index.get_loc(pd.Timestamp("2024-06-21T12:00Z"))
    assert wall["poa_direct"].iloc[noon] == 0 and wall["aoi"].iloc[noon] > 90
    bad = clearsky.irradiance(times[:3], **base, surface_tilt=[10, 200, np.nan])
    assert list(bad["status"]) == [
        "sun below horizon", "invalid plane: surface tilt 200.000000 outside 0 to 180",
        "invalid plane: surface tilt nan not a number"]
    with pytest.raises(ValueError, match="transposition must be one of"):
        clearsky.irradiance(times, **base, surface_tilt=10, transposition="klucher")


def test_dataset_with_a_plane():
    xr = pytest.importorskip("xarray")
    grid = xr.Dataset(coords={
        "time": pd.date_range("2024-06-21T08:00", periods=4, freq="2h"),
        "surface_tilt": [0.0, 30.0, 60.0]})
    sky = clearsky.irradiance_dataset(grid, latitude=45, longitude=0, beta=0.1,
                                      precipitable_water=1.5, transposition="haydavies")
    assert sky.poa_global.dims == ("time", "surface_tilt")
    assert sky.poa_global.attrs["units"] == "W m-2" and "azimuth" in sky
    one = clearsky.irradiance(np.datetime64("2024-06-21T10:00"), latitude=45, longitude=0,
                              beta=0.1, precipitable_water=1.5, surface_tilt=30,
                              transposition="haydavies")
    assert float(sky.poa_global.sel(surface_tilt=30).isel(time=1)) == float(one["poa_global"])


@pytest.mark.parametrize("site, words", [
    (dict(latitude=95, longitude=0), "latitude must be from -90 to 90"),
    (dict(latitude=np.nan, longitude=0), "latitude must be from -90 to 90"),
    (dict(latitude=0, longitude=400), "longitude must be from -360 to 360"),
    (dict(latitude=0, longitude=0, altitude=667000), "altitude must be from -1000 to 100000 m"),
])
def test_sun_times_refuse_sites_out_of_range(site, words):
    with pytest.raises(ValueError, match=words):
        clearsky.sun_times(pd.DatetimeIndex(["2024-03-20"]), **site)


def test_sun_times_take_longitudes_east_of_180_as_west():
    days = pd.DatetimeIndex(["2024-03-20"])
    east = clearsky.sun_times(days, latitude=37, longitude=250)
    west = clearsky.sun_times(days, latitude=37, longitude=-110)
    pd.testing.assert_frame_equal(east, west)


def reference_times(day, latitude, longitude, zone):
    """The reference's noon, sunrise and sunset of the solar day whose transit falls on `day`
    of the clock of `zone` [h east of UT], in hours from that day's 0 h of the clock."""
    for step in (0, -1, 1):
        d = pd.Timestamp(day) + pd.Timedelta(days=step)
        noon, rise, set_, _ = sun_reference.sun_times(d.year, d.month, d.day, latitude,
                                                      longitude, zone)
        if 0 <= noon + 24 * step < 24:
            return [h + 24 * step for h in (noon, rise, set_)]
    raise AssertionError("no transit on the day")


@pytest.mark.parametrize("tz, day, latitude, longitude", [
    ("Pacific/Auckland", "2024-12-21", -36.85, 174.76),  # +13, daylight saving time
    ("Pacific/Kiritimati", "2024-06-21", 1.87, -157.4),  # +14, west of 180
    ("Pacific/Chatham", "2024-12-21", -43.95, -176.55),  # +13:45
    ("Pacific/Chatham", "2024-06-21", -43.95, -176.55),  # +12:45
    ("Pacific/Tongatapu", "2024-06-21", -21.14, -175.2),  # +13
    ("Pacific/Apia", "2024-06-21", -13.83, -171.76),  # +13
    ("Pacific/Pago_Pago", "2024-06-21", -14.27, -170.7),  # -11, the same meridians
    ("Etc/GMT+12", "2024-03-20", 10.0, 179.0),  # -12 east of 180
    # the mean solar noon at 23:56, the transit after midnight: the one of the day before
    ("UTC", "2024-02-11", 0.0, -179.0),
])
def test_sun_times_in_zones_far_from_the_longitude(tz, day, latitude, longitude):
    t = clearsky.sun_times(pd.DatetimeIndex([day], tz=tz), latitude, longitude)
    row = t.iloc[0]
    assert row["status"] == "ok"
    midnight = pd.Timestamp(day).tz_localize(tz)
    zone = midnight.utcoffset().total_seconds() / 3600
    expected = reference_times(day, latitude, longitude, zone)
    for key, hours in zip(("transit", "sunrise", "sunset"), expected):
        got = (row[key] - midnight) / pd.Timedelta(hours=1)
        assert abs(got - hours) * 60 <= 1.0, (key, row[key], hours)
    assert row["transit"].strftime("%Y-%m-%d") == day


@pytest.mark.parametrize("dates", [
    pd.DatetimeIndex(["2262-04-11"]),  # its sunset at -179.9 lies past what ns hold
    pd.DatetimeIndex(["2024-01-01", "1677-12-31"]),
    pd.DatetimeIndex(["2262-04-11"], tz="Etc/GMT+12"),
])
def test_sun_times_refuse_dates_past_the_nanosecond_range(dates):
    with pytest.raises(ValueError, match="dates must lie from 1678-01-01 to 2262-04-10"):
        clearsky.sun_times(dates, latitude=0, longitude=-179.9)
