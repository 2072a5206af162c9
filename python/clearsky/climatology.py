"""A climatology the user brings: monthly grids of the atmosphere (aerosol, water vapour,
ozone, albedo) in place of the typical atmosphere of the site and date.

The layout is 12 months x latitude x longitude, one variable per input; see
:class:`Climatology`, and ``scripts/merra2_climatology.py`` for one made from MERRA-2's monthly
means."""

import os

import numpy as np
import pandas as pd

from ._atmosphere import COLUMNS, _site, typical_atmosphere

# Each variable of the layout: the units it accepts (lower case, spaces folded) with the
# factor to its own unit, and the columns of the typical atmosphere it replaces.
_DIMENSIONLESS = {"": 1.0, "1": 1.0, "-": 1.0, "~": 1.0, "dimensionless": 1.0, "none": 1.0}
VARIABLES = {
    "aod550": (_DIMENSIONLESS, ("aod550",)),
    "angstrom_exponent": (_DIMENSIONLESS, ("alpha1", "alpha2")),
    "precipitable_water": ({"cm": 1.0, "g cm-2": 1.0, "g/cm2": 1.0, "g cm**-2": 1.0,
                            "mm": 0.1, "kg m-2": 0.1, "kg/m2": 0.1, "kg m**-2": 0.1,
                            "kg m^-2": 0.1, "kg/m^2": 0.1}, ("precipitable_water",)),
    "ozone": ({"atm-cm": 1.0, "atm cm": 1.0, "atm-cm (reduced)": 1.0, "du": 1e-3,
               "dobson": 1e-3, "dobsons": 1e-3, "dobson units": 1e-3, "dobson unit": 1e-3,
               # 1 DU = 2.1415e-5 kg m-2 of ozone (4.4615e-4 mol m-2 x 47.998 g/mol)
               "kg m-2": 1e-3 / 2.1415e-5, "kg m**-2": 1e-3 / 2.1415e-5,
               "kg/m2": 1e-3 / 2.1415e-5}, ("ozone",)),
    "albedo": (dict(_DIMENSIONLESS, **{"%": 0.01, "percent": 0.01}), ("albedo",)),
}
UNITS = {"aod550": "1", "angstrom_exponent": "1", "precipitable_water": "cm",
         "ozone": "atm-cm", "albedo": "1"}
_DIMENSIONS = {"month": ("month",), "latitude": ("latitude", "lat"),
               "longitude": ("longitude", "lon")}


def _unit_key(text):
    return " ".join(str(text).strip().lower().split())


def _open(source):
    import xarray as xr

    if isinstance(source, xr.Dataset):
        return source, repr("the Dataset")
    if isinstance(source, (str, os.PathLike)):
        path = os.fspath(source)
        if not os.path.exists(path):
            raise FileNotFoundError(f"no climatology file {path}")
        if path.rstrip("/").endswith(".zarr") or os.path.isdir(path):
            return xr.open_zarr(path), path
        return xr.open_dataset(path), path
    raise TypeError(f"a climatology is an xarray Dataset or the path of a NetCDF or zarr "
                    f"file, not {type(source).__name__}")


def _dimension(ds, variable, what, name):
    for candidate in _DIMENSIONS[what]:
        if candidate in ds[variable].dims:
            return candidate
    raise ValueError(f"{name}: {variable} has dimensions {ds[variable].dims}, not (month, "
                     "latitude, longitude) (lat and lon are taken too)")


class _Axis:
    """Linear interpolation along one coordinate of the grid: indices and weights of the two
    neighbours of each value, with the longitude periodic when the grid goes round the
    globe and the latitude held at the last row beyond it (towards a pole)."""

    def __init__(self, values, periodic_name, where):
        values = np.asarray(values, dtype=np.float64)
        if values.ndim != 1 or len(values) == 0 or not np.isfinite(values).all():
            raise ValueError(f"{where}: the {periodic_name} coordinate must be finite values")
        self.name = periodic_name
        if periodic_name == "longitude":
            values = (values + 180.0) % 360.0 - 180.0
        self.order = np.argsort(values, kind="stable")
        self.values = values[self.order]
        if len(np.unique(self.values)) != len(self.values):
            raise ValueError(f"{where}: the {periodic_name} coordinate repeats a value")
        steps = np.diff(self.values)
        self.periodic = (periodic_name == "longitude" and len(self.values) > 1
                         and self.values[0] + 360.0 - self.values[-1] <= 1.5 * steps.max())

    def locate(self, x, where):
        """Indices (into the grid as stored) and weights of the lower and upper neighbours."""
        v = self.values
        n = len(v)
        if n == 1:
            i = np.zeros(x.shape, dtype=np.intp)
            return self.order[i], self.order[i], np.zeros(x.shape)
        if self.periodic:
            x = np.where(x < v[0], x + 360.0, x)
            ext = np.append(v, v[0] + 360.0)
            i = np.clip(np.searchsorted(ext, x, side="right") - 1, 0, n - 1)
            w = (x - ext[i]) / (ext[i + 1] - ext[i])
            return self.order[i], self.order[(i + 1) % n], w
        if self.name == "longitude":
            outside = (x < v[0]) | (x > v[-1])
            if outside.any():
                raise ValueError(f"{where}: longitude {x[outside][0]:g} lies outside the grid "
                                 f"({v[0]:g} to {v[-1]:g}), which does not go round the globe")
        x = np.clip(x, v[0], v[-1])
        i = np.clip(np.searchsorted(v, x, side="right") - 1, 0, n - 2)
        w = (x - v[i]) / (v[i + 1] - v[i])
        return self.order[i], self.order[i + 1], w


def _months(ns):
    """For each time: the two months [0-11] around it and the weight of the second, linear in
    time between the middles of the months and across December-January."""
    t = ns.astype("datetime64[ns]")
    years = t.astype("datetime64[Y]")
    year = years.astype(np.int64) + 1970
    # days since 1 January, and the middles of the year's months on the same scale
    since = (t - years).astype("timedelta64[ns]").astype(np.float64) / 86400e9
    leap = ((year % 4 == 0) & (year % 100 != 0)) | (year % 400 == 0)
    lengths = np.array([31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31], dtype=np.float64)
    starts = np.concatenate([[0.0], np.cumsum(lengths)[:-1]])
    mids = np.broadcast_to(starts + lengths / 2, (len(t), 12)).copy()
    mids[:, 2:] += leap[:, None]  # March to December a day later in a leap year
    mids[:, 1] += leap * 0.5      # February a day longer
    length = 365.0 + leap
    first = np.empty(len(t), dtype=np.intp)
    w = np.empty(len(t))
    before = since < mids[:, 0]   # between mid-December of the year before and mid-January
    after = since >= mids[:, 11]  # between mid-December and mid-January of the next year
    inside = ~before & ~after
    k = np.sum(since[:, None] >= mids, axis=1) - 1  # the month whose middle lies at or before
    rows = np.flatnonzero(inside)
    first[rows] = k[rows]
    w[rows] = (since[rows] - mids[rows, k[rows]]) / (mids[rows, k[rows] + 1] - mids[rows, k[rows]])
    first[before] = 11
    w[before] = (since[before] + 15.5) / (mids[before, 0] + 15.5)
    first[after] = 11
    w[after] = (since[after] - mids[after, 11]) / (length[after] + 15.5 - mids[after, 11])
    return first, (first + 1) % 12, w


class Climatology:
    """Monthly grids of the atmosphere, interpolated to sites and times.

    Parameters
    ----------
    source : xarray.Dataset or path
        A Dataset, or a NetCDF file (any engine xarray has: Debian's python3-netcdf4 or
        python3-scipy) or zarr store, holding any of the variables ``aod550`` (aerosol optical
        depth at 550 nm), ``angstrom_exponent`` (both bands), ``precipitable_water`` (cm),
        ``ozone`` (atm-cm) and ``albedo``, each on the dimensions ``month`` (12, January
        first), ``latitude`` and ``longitude`` (or ``lat`` and ``lon``; degrees, east
        positive, -180 to 180 or 0 to 360). Each variable's ``units`` attribute is checked:
        for water ``cm``, ``mm`` or ``kg m-2`` (= mm); for ozone ``atm-cm``, Dobson units
        (``DU``, ``Dobsons``) or ``kg m-2``; for the others ``1`` or none (albedo also ``%``).

    Notes
    -----
    Values are bilinear in latitude and longitude and linear in time between the middles of
    the months, across December-January too. A grid that goes round the globe wraps across
    the date line; beyond its first or last latitude (towards a pole) the last row holds. A
    variable the grid lacks, or a missing (NaN) grid value, gives the typical atmosphere's
    value (:func:`clearsky.typical_atmosphere`), and the pressure is always the standard
    atmosphere's at the site. The grid's values are used as they are: a column of water
    above the grid cell's mean surface is not corrected for a site higher or lower.

    Raises
    ------
    ValueError
        No variable of the layout, another layout of dimensions, not 12 months, a unit it
        does not know, a coordinate that is not finite or repeats a value.
    """

    def __init__(self, source):
        ds, name = _open(source)
        self.source = name
        if "month" in ds.coords and ds["month"].ndim == 1:
            months = ds["month"].values
            if sorted(months.tolist()) == list(range(1, 13)):
                ds = ds.sortby("month")  # January first, whatever the order stored
            elif len(months) == 12:
                raise ValueError(f"{name}: the month coordinate holds {months.tolist()}, not "
                                 "the months 1 to 12")
        present = [v for v in VARIABLES if v in ds.data_vars]
        if not present:
            raise ValueError(f"{name} holds none of the climatology's variables "
                             f"({', '.join(VARIABLES)}); it holds {', '.join(map(str, ds.data_vars)) or 'nothing'}")
        self.grids = {}
        axes = None
        for v in present:
            dims = tuple(_dimension(ds, v, d, name) for d in ("month", "latitude", "longitude"))
            if len(ds[v].dims) != 3:
                raise ValueError(f"{name}: {v} has dimensions {ds[v].dims}, not (month, "
                                 "latitude, longitude)")
            months = ds.sizes[dims[0]]
            if months != 12:
                raise ValueError(f"{name}: {v} holds {months} months, not 12 (January to "
                                 "December)")
            units, _ = VARIABLES[v]
            unit = ds[v].attrs.get("units", "")
            factor = units.get(_unit_key(unit))
            if factor is None:
                raise ValueError(f"{name}: {v} is in units {unit!r}, which the climatology does "
                                 f"not know; give it in {UNITS[v]!r}"
                                 + (" (or mm, kg m-2)" if v == "precipitable_water" else "")
                                 + (" (or DU, kg m-2)" if v == "ozone" else ""))
            grid = ds[v].transpose(*dims).values.astype(np.float64) * factor
            if axes is None:
                axes = (_Axis(ds[dims[1]].values, "latitude", name),
                        _Axis(ds[dims[2]].values, "longitude", name))
                shape = grid.shape[1:]
            elif grid.shape[1:] != shape:
                raise ValueError(f"{name}: {v} lies on another grid than {present[0]}")
            self.grids[v] = grid
        self._lat, self._lon = axes

    @property
    def variables(self):
        """The variables of the layout that the grid holds."""
        return tuple(self.grids)

    def values(self, times, latitude, longitude, altitude=0):
        """The atmosphere at a site and times, as :func:`clearsky.typical_atmosphere` gives it:
        the climatology's values where it has them, the typical ones elsewhere.

        Parameters
        ----------
        times, latitude, longitude, altitude
            As :func:`clearsky.typical_atmosphere` takes them (altitude in m).

        Returns
        -------
        pandas.DataFrame
            Indexed by the times, float32 columns ``ozone``, ``aod550``, ``alpha1``,
            ``alpha2``, ``precipitable_water``, ``pressure``, ``albedo`` (the keywords of
            :func:`clearsky.irradiance`: ``irradiance(times, ..., **clim.values(...))``).
            ``attrs["sources"]`` names, for each column, ``"climatology"`` or ``"typical"``
            (``"climatology and typical"`` where missing grid values were filled).
        """
        frame = typical_atmosphere(times, latitude, longitude, altitude)
        ns, _, site = _site(times, latitude, longitude, altitude)
        ns = np.atleast_1d(ns)
        sources = {c: "typical" for c in COLUMNS}
        if len(ns):
            m0, m1, wt = _months(ns)
            i0, i1, wy = self._lat.locate(site["latitude"], self.source)
            j0, j1, wx = self._lon.locate(site["longitude"], self.source)
            for v, grid in self.grids.items():
                value = _blend(grid, (m0, m1, wt), (i0, i1, wy), (j0, j1, wx))
                missing = np.isnan(value)
                for column in VARIABLES[v][1]:
                    typical = frame[column].values
                    frame[column] = np.where(missing, typical, value.astype(np.float32))
                    sources[column] = ("climatology and typical" if missing.any()
                                       else "climatology")
        frame.attrs["sources"] = sources
        return frame


def _blend(grid, months, lats, lons):
    """The grid's value at each point of the weighted neighbours (month, latitude, longitude);
    a neighbour of weight 0 does not count, so that its NaN spoils nothing."""
    total = np.zeros(len(months[0]))
    for m, wm in ((months[0], 1 - months[2]), (months[1], months[2])):
        for i, wi in ((lats[0], 1 - lats[2]), (lats[1], lats[2])):
            for j, wj in ((lons[0], 1 - lons[2]), (lons[1], lons[2])):
                w = wm * wi * wj
                total += np.where(w == 0, 0.0, w * grid[m, i, j])
    return total
