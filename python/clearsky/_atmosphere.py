"""The typical atmosphere of a site and a date: the inputs of the model for a user who knows
only where and when."""

import numpy as np
import pandas as pd

from . import _clearsky
from ._inputs import check_site, numeric, wrap_longitude
from ._irradiance import _times_ns

# The columns of the typical atmosphere, named as irradiance's keywords.
COLUMNS = ("ozone", "aod550", "alpha1", "alpha2", "precipitable_water", "pressure", "albedo")


def _site(times, latitude, longitude, altitude):
    """The times as nanoseconds with their index, and the site as the records hold it: the
    float32 latitude and longitude (wrapped into -180 to 180) and the float32 km, each as a
    float64 array of the times' length."""
    ns, index = _times_ns(times)
    ns = np.atleast_1d(ns)
    if index is None:
        index = pd.DatetimeIndex(ns.view("datetime64[ns]"), tz="UTC")
    n = len(ns)
    site = {}
    for name, value in (("latitude", latitude), ("longitude", longitude),
                        ("altitude", altitude)):
        a, mask = numeric(name, value, index)
        if mask is not None:
            raise ValueError(f"{name} is missing (masked or NA)")
        if a.ndim > 1 or (a.ndim == 1 and len(a) not in (1, n)):
            raise ValueError(f"{name} must be one value or one per time ({n}), not shape "
                             f"{a.shape}")
        if name == "altitude":
            stored = (a.astype(np.float64) / 1000.0).astype(np.float32)
        elif name == "longitude":
            stored = wrap_longitude(a)
        else:
            stored = a.astype(np.float32)
        check_site(name, a, stored, None)
        site[name] = np.broadcast_to(stored.astype(np.float64), (n,))
    return ns, index, site


def typical_atmosphere(times, latitude, longitude, altitude=0):
    """The typical atmosphere of a site at the given times: the inputs of :func:`irradiance`
    from the site and the date alone.

    Ozone from Van Heuklon's (1979) formula of latitude, longitude and day of the year;
    precipitable water from the AFGL reference atmospheres' columns by latitude and season,
    times exp(-z / 2 km); AOD at 550 nm 0.10 exp(-z / 1.5 km) with Angstrom exponents 1.3;
    the standard atmosphere's pressure at the elevation; albedo 0.2 (docs/atmosphere.md).
    The values are the library's, bit for bit: ``irradiance(times, latitude=...,
    longitude=..., altitude=..., **typical_atmosphere(...).to_dict("series"))`` gives what
    the library gives with the typical atmosphere.

    Parameters
    ----------
    times : pandas.DatetimeIndex or Series, numpy.datetime64, datetime or Timestamp
        Times, as :func:`irradiance` takes them: each gives the calendar date of universal
        time (times without a zone are UT).
    latitude : float or array_like
        Site latitude [degrees], north positive, -90 to 90.
    longitude : float or array_like
        Site longitude [degrees], east positive, -360 to 360 (above 180: less 360).
    altitude : float or array_like, default 0
        Site elevation above sea level [m], -1000 to 100000; the model's km is the float32
        nearest to ``altitude / 1000``.

    Each site argument is one value or one per time (a Series aligned on the times).

    Returns
    -------
    pandas.DataFrame
        Indexed by the times (numpy times as a UTC DatetimeIndex), float32 columns:
        ``ozone`` [atm-cm], ``aod550`` [-], ``alpha1``, ``alpha2`` [-],
        ``precipitable_water`` [cm], ``pressure`` [hPa], ``albedo`` [-].

    Raises
    ------
    ValueError
        A site value out of range or missing, a site array of another length than the
        times, NaT or times out of range.

    Examples
    --------
    >>> import pandas as pd, clearsky
    >>> times = pd.date_range("2021-06-21 18:00", periods=3, freq="h", tz="UTC")
    >>> typical = clearsky.typical_atmosphere(times, 39.74, -105.18, 1829)
    >>> r = clearsky.irradiance(times, latitude=39.74, longitude=-105.18, altitude=1829,
    ...                         **typical.to_dict("series"))
    """
    ns, index, site = _site(times, latitude, longitude, altitude)
    return _frame(typical_values(ns, site["latitude"], site["longitude"], site["altitude"]),
                  index)


def typical_values(ns, latitude, longitude, km):
    """The library's typical atmosphere (a float64 array of shape (6, n) in the order of
    ``_clearsky.TYPICAL_NAMES``) of the UT dates of `ns` (int64 nanoseconds) at the site as the
    records hold it: float32 latitude and longitude (within -180 to 180) and km, each one
    value or one per time."""
    days = np.floor_divide(np.ravel(ns), 86400 * 10**9)
    site = [np.ascontiguousarray(np.ravel(v), dtype=np.float64) for v in (latitude, longitude)]
    # the record's site holds the km as a float32, whose metres the library turns back into it
    site.append(np.ascontiguousarray(np.ravel(km), dtype=np.float64) * 1000.0)
    return _clearsky.typical_atmosphere(days, *site)


def _frame(values, index):
    """The typical values as a frame of irradiance's keywords (float32, as the records hold
    them): the Angstrom exponent in both bands."""
    ozone, aod, alpha, w, p, rog = values.astype(np.float32)
    return pd.DataFrame({"ozone": ozone, "aod550": aod, "alpha1": alpha,
                         "alpha2": alpha.copy(), "precipitable_water": w, "pressure": p,
                         "albedo": rog}, index=index, columns=list(COLUMNS))
