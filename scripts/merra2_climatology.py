#!/usr/bin/python3
"""A monthly climatology of the atmosphere from MERRA-2's monthly means, in the layout that
clearsky.Climatology reads.

Reads every NetCDF file (*.nc4, *.nc) in FOLDER: the aerosol collection M2TMNXAER
(tavgM_2d_aer_Nx: TOTEXTTAU, the total aerosol extinction optical depth at 550 nm, and
TOTANGSTR, the Angstrom parameter from 470 to 870 nm) and the single-level collection
M2TMNXSLV (tavgM_2d_slv_Nx: TQV, the precipitable water in kg m-2, and TO3, the total ozone
in Dobson units). Each variable is averaged over the years per calendar month and written as

    aod550 (1), angstrom_exponent (1), precipitable_water (cm), ozone (atm-cm)

on the dimensions month (1 to 12), latitude and longitude. A collection in the folder must
give both its variables for all twelve months, on one grid.

    /usr/bin/python3 scripts/merra2_climatology.py FOLDER -o merra2-climatology.nc

Then, in Python: clearsky.Climatology("merra2-climatology.nc"). An output path ending in
.zarr writes a zarr store. Needs xarray with a NetCDF engine (Debian: python3-netcdf4).
"""

import argparse
import glob
import os
import sys

import numpy as np

# MERRA-2's variable: the collection, the layout's variable, the units accepted and the
# factor to the layout's unit.
MERRA2 = {
    "TOTEXTTAU": ("aerosol (M2TMNXAER)", "aod550", {"1", "", "-"}, 1.0, "1"),
    "TOTANGSTR": ("aerosol (M2TMNXAER)", "angstrom_exponent", {"1", "", "-"}, 1.0, "1"),
    "TQV": ("single-level (M2TMNXSLV)", "precipitable_water", {"kg m-2", "kg m**-2", "kg/m2"},
            0.1, "cm"),
    "TO3": ("single-level (M2TMNXSLV)", "ozone", {"dobsons", "dobson", "du", "dobson units"},
            1e-3, "atm-cm"),
}
LONG_NAMES = {
    "aod550": "aerosol optical depth at 550 nm (MERRA-2 TOTEXTTAU)",
    "angstrom_exponent": "Angstrom exponent, 470 to 870 nm (MERRA-2 TOTANGSTR)",
    "precipitable_water": "precipitable water (MERRA-2 TQV)",
    "ozone": "total ozone, reduced vertical pathlength (MERRA-2 TO3)",
}
MONTH_NAMES = ("January", "February", "March", "April", "May", "June", "July", "August",
               "September", "October", "November", "December")


class Merra2Error(Exception):
    pass


def _grid(ds, path):
    for lat, lon in (("lat", "lon"), ("latitude", "longitude")):
        if lat in ds.coords and lon in ds.coords:
            return lat, lon
    raise Merra2Error(f"{path}: no lat and lon coordinates")


def climatology(folder):
    """The climatology of the files in `folder` as an xarray Dataset."""
    import xarray as xr

    paths = sorted(glob.glob(os.path.join(folder, "*.nc4")) +
                   glob.glob(os.path.join(folder, "*.nc")))
    if not paths:
        raise Merra2Error(f"{folder}: no NetCDF file (*.nc4, *.nc)")
    sums, counts, years = {}, {}, set()
    grid = None
    for path in paths:
        with xr.open_dataset(path) as ds:
            found = [v for v in MERRA2 if v in ds.data_vars]
            if not found:
                continue
            # both variables of the file's collection
            collection = MERRA2[found[0]][0]
            for v, (its_collection, *_) in MERRA2.items():
                if its_collection == collection and v not in ds.data_vars:
                    raise Merra2Error(f"{path}: a file of the {collection} collection without "
                                      f"{v}")
            lat, lon = _grid(ds, path)
            coords = (ds[lat].values.astype(float), ds[lon].values.astype(float))
            if grid is None:
                grid = coords
            elif any(a.shape != b.shape or not np.allclose(a, b) for a, b in zip(grid, coords)):
                raise Merra2Error(f"{path}: another grid than {paths[0]}'s")
            if "time" not in ds.coords:
                raise Merra2Error(f"{path}: no time coordinate, so no month")
            months = ds["time"].dt.month.values
            years.update(int(y) for y in ds["time"].dt.year.values)
            for v in found:
                _, name, units, factor, _ = MERRA2[v]
                unit = " ".join(str(ds[v].attrs.get("units", "")).lower().split())
                if unit not in units:
                    raise Merra2Error(f"{path}: {v} is in units {ds[v].attrs.get('units')!r}, "
                                      f"not MERRA-2's {sorted(units)[0]!r}")
                values = ds[v].transpose("time", lat, lon).values.astype(np.float64) * factor
                for k, month in enumerate(months):
                    key = (name, int(month))
                    sums[key] = sums.get(key, 0.0) + values[k]
                    counts[key] = counts.get(key, 0) + 1
    if grid is None:
        raise Merra2Error(f"{folder}: no file holds MERRA-2's {', '.join(MERRA2)}")
    data = {}
    for v, (collection, name, _, _, unit) in MERRA2.items():
        have = sorted(m for (n, m) in counts if n == name)
        if not have:
            continue
        if len(have) != 12:
            missing = [MONTH_NAMES[m - 1] for m in range(1, 13) if m not in have]
            raise Merra2Error(f"{v} ({collection}) is given for {len(have)} months, not 12: "
                              f"{', '.join(missing)} missing")
        mean = np.stack([sums[(name, m)] / counts[(name, m)] for m in range(1, 13)])
        data[name] = (("month", "latitude", "longitude"), mean.astype(np.float32),
                      {"units": unit, "long_name": LONG_NAMES[name]})
    out = xr.Dataset(data, coords=dict(month=np.arange(1, 13), latitude=grid[0],
                                       longitude=grid[1]))
    out["latitude"].attrs["units"] = "degrees_north"
    out["longitude"].attrs["units"] = "degrees_east"
    out.attrs["source"] = "MERRA-2 monthly means (M2TMNXAER, M2TMNXSLV), NASA GMAO"
    out.attrs["years"] = ", ".join(map(str, sorted(years)))
    return out


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("folder", help="folder of MERRA-2 monthly files")
    parser.add_argument("-o", "--output", default="merra2-climatology.nc",
                        help="NetCDF file (or .zarr store) to write")
    args = parser.parse_args(argv)
    try:
        ds = climatology(args.folder)
    except (Merra2Error, OSError, ValueError) as e:
        print(f"merra2_climatology: {e}", file=sys.stderr)
        return 1
    if args.output.rstrip("/").endswith(".zarr"):
        ds.to_zarr(args.output, mode="w")
    else:
        ds.to_netcdf(args.output)
    print(f"wrote {args.output}: {', '.join(ds.data_vars)} on {ds.sizes['latitude']} x "
          f"{ds.sizes['longitude']} points, years {ds.attrs['years']}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
