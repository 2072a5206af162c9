"""scripts/merra2_climatology.py on tiny files with MERRA-2's names, dimensions and units,
made here: the climatology it writes drives a run; bad folders are clear errors."""

import os
import subprocess
import sys

import numpy as np
import pandas as pd
import pytest
import xarray as xr

import clearsky

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "merra2_climatology.py")
LAT = np.arange(-90.0, 90.1, 45.0)    # MERRA-2's rows run from pole to pole
LON = np.arange(-180.0, 180.0, 45.0)  # and its columns from the date line eastward


def write_month(folder, year, month, scale=1.0, drop=None, units=None):
    """One month of each collection, as MERRA-2 names its files and variables."""
    time = xr.DataArray([np.datetime64(f"{year}-{month:02d}-01T00:30")], dims="time")
    ones = np.ones((1, len(LAT), len(LON)), dtype=np.float32)
    stamp = f"{year}{month:02d}"
    units = {"TOTEXTTAU": "1", "TOTANGSTR": "1", "TQV": "kg m-2", "TO3": "Dobsons", **(units or {})}
    for collection, variables in (
            ("aer", {"TOTEXTTAU": 0.01 * month * scale, "TOTANGSTR": 1.1}),
            ("slv", {"TQV": 10.0 * scale, "TO3": 250.0 + month})):
        ds = xr.Dataset(
            {v: (("time", "lat", "lon"), ones * value,
                 {"units": units[v], "long_name": v}) for v, value in variables.items()
             if v != drop},
            coords=dict(time=time, lat=LAT, lon=LON))
        ds["time"].encoding.update(units=f"minutes since {year}-{month:02d}-01 00:30:00")
        ds.to_netcdf(folder / f"MERRA2_400.tavgM_2d_{collection}_Nx.{stamp}.nc4")


def run(folder, out):
    return subprocess.run([sys.executable, SCRIPT, str(folder), "-o", str(out)],
                          capture_output=True, text=True)


def test_a_merra2_folder_drives_a_run(tmp_path):
    folder = tmp_path / "merra2"
    folder.mkdir()
    for month in range(1, 13):
        write_month(folder, 2018, month)
    write_month(folder, 2019, 1, scale=3.0)  # a second January: the months are averaged
    out = tmp_path / "clim.nc"
    done = run(folder, out)
    assert done.returncode == 0, done.stderr
    clim = clearsky.Climatology(out)
    assert set(clim.variables) == {"aod550", "angstrom_exponent", "precipitable_water", "ozone"}
    times = pd.DatetimeIndex(["2021-01-16 12:00", "2021-07-16 12:00"], tz="UTC")  # mid-month
    got = clim.values(times, 39.74, -105.18, 1829)
    assert got["aod550"].values == pytest.approx([0.02, 0.07], rel=1e-6)  # (0.01 + 0.03) / 2
    assert got["precipitable_water"].values == pytest.approx([2.0, 1.0], rel=1e-6)  # cm
    assert got["ozone"].values == pytest.approx([0.251, 0.257], rel=1e-6)  # atm-cm
    assert (got["alpha1"] == np.float32(1.1)).all() and (got["alpha2"] == np.float32(1.1)).all()
    noon = times + pd.Timedelta(hours=7)  # local noon
    r = clearsky.irradiance(noon, latitude=39.74, longitude=-105.18, altitude=1829,
                            **clim.values(noon, 39.74, -105.18, 1829).to_dict("series"))
    assert (r["status"] == "ok").all() and (r["ghi"] > 0).all()


@pytest.mark.parametrize("make, text", [
    (lambda f: [write_month(f, 2018, m) for m in range(1, 12)],
     "given for 11 months, not 12: December missing"),
    (lambda f: [write_month(f, 2018, m, drop="TOTANGSTR") for m in range(1, 13)],
     "collection without TOTANGSTR"),
    (lambda f: [write_month(f, 2018, m, units={"TQV": "cm"}) for m in range(1, 13)],
     "TQV is in units 'cm'"),
])
def test_bad_folders_are_clear_errors(tmp_path, make, text):
    make(tmp_path)
    done = run(tmp_path, tmp_path / "out.nc")
    assert done.returncode == 1
    assert text in done.stderr
    assert not (tmp_path / "out.nc").exists()
