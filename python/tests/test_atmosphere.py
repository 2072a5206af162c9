"""clearsky.typical_atmosphere: the library's values for the record's site and date, in the
columns that irradiance takes."""

import csv
import os

import numpy as np
import pandas as pd
import pytest

import clearsky

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CASES = os.path.join(ROOT, "tests", "reference", "atmosphere_cases.csv")


def test_the_independently_computed_cases():
    # the cases whose km the float32 of the metres / 1000 holds exactly
    with open(CASES) as f:
        rows = [r for r in csv.DictReader(f)
                if np.float32(float(r["elevation_km"])) == float(r["elevation_km"])]
    assert len(rows) >= 8
    for r in rows:
        time = pd.Timestamp(int(r["year"]), int(r["month"]), 1, 12) + pd.Timedelta(
            days=int(r["day"]) - 1)
        got = clearsky.typical_atmosphere(pd.DatetimeIndex([time]), float(r["latitude"]),
                                          float(r["longitude"]),
                                          float(r["elevation_km"]) * 1000).iloc[0]
        for column, name in (("ozone", "ozone"), ("precipitable_water", "w"),
                             ("aod550", "aod550"), ("pressure", "p")):
            assert got[column] == np.float32(r[name]), (column, r)
        assert (got["alpha1"], got["alpha2"], got["albedo"]) == (
            np.float32(1.3), np.float32(1.3), np.float32(0.2))


def test_the_date_is_that_of_universal_time_as_irradiance_takes_it():
    # 01:00 at UTC+5 on 1 January is 31 December in UT; numpy times and naive times are UT
    zoned = pd.DatetimeIndex(["2021-01-01 01:00"]).tz_localize("Etc/GMT-5")
    ut = clearsky.typical_atmosphere(pd.DatetimeIndex(["2020-12-31 20:00"]), 50, 10, 300)
    other_day = clearsky.typical_atmosphere(pd.DatetimeIndex(["2021-01-01 20:00"]), 50, 10, 300)
    got = clearsky.typical_atmosphere(zoned, 50, 10, 300)
    assert got.index.equals(zoned)
    assert (got.values == ut.values).all()
    assert (got["ozone"].values != other_day["ozone"].values).all()
    as_numpy = clearsky.typical_atmosphere(np.array(["2020-12-31T20:00"], dtype="datetime64[s]"),
                                           50, 10, 300)
    assert (as_numpy.values == ut.values).all()
    assert str(as_numpy.index.tz) == "UTC"


def test_irradiance_takes_the_frame_and_a_site_per_time():
    times = pd.date_range("2021-06-21 12:00", periods=4, freq="6h", tz="UTC")
    # one site per time, and a longitude above 180 is the meridian less 360
    lat = pd.Series([39.74, -33.9, 64.1, 1.3], index=times)
    lon = np.array([-105.18, 18.4, 338.0, 103.8])
    alt = [1829, 10, 50, 15]
    typical = clearsky.typical_atmosphere(times, lat, lon, alt)
    assert list(typical.columns) == ["ozone", "aod550", "alpha1", "alpha2",
                                     "precipitable_water", "pressure", "albedo"]
    assert typical.index.equals(times)
    assert (typical.iloc[2].values == clearsky.typical_atmosphere(
        times[2:3], 64.1, -22.0, 50).iloc[0].values).all()
    r = clearsky.irradiance(times, latitude=lat, longitude=lon, altitude=alt,
                            **typical.to_dict("series"))
    # each record is its own site's: the same bits as one call per site
    for k in range(len(times)):
        one = clearsky.irradiance(times[k:k + 1], latitude=lat.iloc[k], longitude=lon[k],
                                  altitude=alt[k], **typical.iloc[k:k + 1].to_dict("series"))
        assert r["ghi"].iloc[k:k + 1].equals(one["ghi"]) or (
            np.isnan(r["ghi"].iloc[k]) and np.isnan(one["ghi"].iloc[0]))


@pytest.mark.parametrize("site, text", [
    (dict(latitude=95, longitude=0), "latitude must be from -90 to 90"),
    (dict(latitude=40, longitude=0, altitude=200000), "altitude must be from"),
    (dict(latitude=[40, 41, 42], longitude=0), "one value or one per time"),
    (dict(latitude=40, longitude=np.ma.masked_array([1.0, 2.0], [True, False])), "missing"),
])
def test_bad_sites_are_errors(site, text):
    times = pd.date_range("2021-06-21", periods=2, freq="h")
    with pytest.raises(ValueError, match=text):
        clearsky.typical_atmosphere(times, **site)
