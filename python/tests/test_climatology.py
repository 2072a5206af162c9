"""clearsky.Climatology: monthly grids interpolated to sites and times, in the columns that
irradiance takes; the typical atmosphere where the grid has no value; clear errors for files
of another layout."""

import numpy as np
import pandas as pd
import pytest
import xarray as xr

import clearsky

MONTHS = np.arange(1, 13)


def grid(values, lat, lon, name="aod550", units="1"):
    """A Dataset of one variable on (month, latitude, longitude)."""
    return xr.Dataset({name: (("month", "latitude", "longitude"), values, {"units": units})},
                      coords=dict(month=MONTHS, latitude=lat, longitude=lon))


def at(clim, time, lat, lon, column="aod550"):
    return float(clim.values(pd.DatetimeIndex([time]), lat, lon)[column].iloc[0])


def test_across_the_date_line():
    # a global grid of 30-degree columns from -180: the value is the column's index
    lon = np.arange(-180.0, 180.0, 30.0)
    values = np.broadcast_to(np.arange(12.0), (12, 3, 12)).copy()
    clim = clearsky.Climatology(grid(values, [-30.0, 0.0, 30.0], lon))
    mid_june = "2021-06-16 00:00"
    assert at(clim, mid_june, 0, 165) == pytest.approx(5.5)        # 150 and 180 = -180
    assert at(clim, mid_june, 0, -172.5) == pytest.approx(0.25)    # -180 and -150
    assert at(clim, mid_june, 0, 195) == pytest.approx(at(clim, mid_june, 0, -165))
    # the same grid on 0 to 360
    shifted = grid(values[:, :, np.r_[6:12, 0:6]], [-30.0, 0.0, 30.0], (lon + 360) % 360)
    assert at(clearsky.Climatology(shifted), mid_june, 0, 165) == pytest.approx(5.5)
    # a regional grid does not wrap: a site off it is an error
    regional = clearsky.Climatology(grid(values[:, :, :4], [-30.0, 0.0, 30.0], lon[:4]))
    with pytest.raises(ValueError, match="outside the grid"):
        at(regional, mid_june, 0, 0)


def test_across_the_year_end():
    # the value is the month's number, 1 to 12, everywhere
    values = np.broadcast_to(MONTHS[:, None, None] * 1.0, (12, 2, 4)).copy()
    clim = clearsky.Climatology(grid(values, [-45.0, 45.0], [-180.0, -90.0, 0.0, 90.0]))
    assert at(clim, "2021-01-16 12:00", 10, 20) == pytest.approx(1)      # mid-January
    assert at(clim, "2021-01-01 00:00", 10, 20) == pytest.approx(6.5)    # halfway Dec-Jan
    assert at(clim, "2020-12-31 12:00", 10, 20) == pytest.approx(12 - 11 * 15 / 31)
    assert at(clim, "2021-12-16 12:00", 10, 20) == pytest.approx(12)
    # the middle of February: 15 February at 00:00, in a leap year at 12:00
    assert at(clim, "2023-02-15 00:00", 10, 20) == pytest.approx(2)
    assert at(clim, "2024-02-15 12:00", 10, 20) == pytest.approx(2)
    # months stored in another order are taken by their coordinate
    shuffled = grid(values, [-45.0, 45.0], [-180.0, -90.0, 0.0, 90.0]).isel(
        month=[6, 7, 8, 9, 10, 11, 0, 1, 2, 3, 4, 5])
    assert at(clearsky.Climatology(shuffled), "2021-12-16 12:00", 10, 20) == pytest.approx(12)


def test_towards_the_poles_the_last_row_holds():
    lat = np.array([-87.5, -30.0, 30.0, 87.5])  # cell centres, no row at the poles
    values = np.broadcast_to(np.array([1.0, 2.0, 3.0, 4.0])[:, None], (12, 4, 6)).copy()
    clim = clearsky.Climatology(grid(values, lat, np.arange(-180.0, 180.0, 60.0)))
    assert at(clim, "2021-06-16", 90, 123) == pytest.approx(4)
    assert at(clim, "2021-06-16", -90, -77) == pytest.approx(1)
    assert at(clim, "2021-06-16", 58.75, 0) == pytest.approx(3.5)


def test_units_lacking_variables_and_missing_values():
    lat, lon = [-60.0, 0.0, 60.0], np.arange(-180.0, 180.0, 90.0)
    ones = np.ones((12, 3, 4))
    ozone = ones * 280.0
    ozone[:, 1, :] = np.nan  # no value on the equator
    ds = xr.Dataset({
        "precipitable_water": (("month", "lat", "lon"), ones * 12.0, {"units": "kg m-2"}),
        "ozone": (("month", "lat", "lon"), ozone, {"units": "Dobsons"}),
    }, coords=dict(month=MONTHS, lat=lat, lon=lon))
    clim = clearsky.Climatology(ds)
    times = pd.date_range("2021-03-01", periods=2, freq="h", tz="UTC")
    got = clim.values(times, 60, 45, 500)
    typical = clearsky.typical_atmosphere(times, 60, 45, 500)
    assert (got["precipitable_water"] == np.float32(1.2)).all()  # 12 mm
    assert (got["ozone"] == np.float32(0.28)).all()               # 280 DU
    for column in ("aod550", "alpha1", "alpha2", "pressure", "albedo"):
        assert (got[column].values == typical[column].values).all(), column
    assert got.attrs["sources"]["aod550"] == "typical"
    # on the equator the ozone is the typical one
    equator = clim.values(times, 0, 45, 500)
    assert (equator["ozone"].values == clearsky.typical_atmosphere(times, 0, 45, 500)["ozone"]
            .values).all()
    assert equator.attrs["sources"]["ozone"] == "climatology and typical"
    # and irradiance takes the frame
    r = clearsky.irradiance(times + pd.Timedelta(hours=8), latitude=60, longitude=45,
                            altitude=500, **clim.values(times + pd.Timedelta(hours=8), 60, 45,
                                                        500).to_dict("series"))
    assert (r["status"] == "ok").all()


def test_files_by_path_netcdf_and_zarr(tmp_path):
    ds = grid(np.full((12, 2, 4), 0.07), [-45.0, 45.0], [0.0, 90.0, 180.0, 270.0])
    ds.to_netcdf(tmp_path / "clim.nc")
    ds.to_zarr(tmp_path / "clim.zarr")
    for path in (tmp_path / "clim.nc", str(tmp_path / "clim.zarr")):
        assert at(clearsky.Climatology(path), "2021-05-01", 10, -100) == pytest.approx(0.07)


@pytest.mark.parametrize("change, text", [
    (lambda ds: ds.rename(aod550="TOTEXTTAU"), "holds none of the climatology's variables"),
    (lambda ds: ds.assign(aod550=ds["aod550"].assign_attrs(units="W m-2")),
     "aod550 is in units 'W m-2'"),
    (lambda ds: ds.isel(month=slice(0, 11)), "holds 11 months, not 12"),
    (lambda ds: ds.rename(month="time"), "not \\(month, latitude, longitude\\)"),
])
def test_bad_files_are_clear_errors(tmp_path, change, text):
    ds = change(grid(np.full((12, 2, 4), 0.07), [-45.0, 45.0], [0.0, 90.0, 180.0, 270.0]))
    ds.to_netcdf(tmp_path / "bad.nc")
    with pytest.raises(ValueError, match=text):
        clearsky.Climatology(tmp_path / "bad.nc")
