"""Sunrise, sunset and solar noon of days at a site."""

import datetime
import math

import numpy as np
import pandas as pd

from . import _clearsky
from ._inputs import check_site, wrap_longitude

# The library's Daylight codes.
_RISE_AND_SET, _POLAR_DAY, _POLAR_NIGHT = 0, 1, 2

# The dates whose times nanoseconds since 1970 hold, as for the times of irradiance: the
# times of a day lie within a day and a half of its 0 h.
_FIRST_DAY = np.datetime64("1678-01-01", "D")
_LAST_DAY = np.datetime64("2262-04-10", "D")
_NS_RANGE = (np.iinfo(np.int64).min + 1, np.iinfo(np.int64).max)  # the smallest is NaT


def _site_value(name, value):
    a = np.asarray(value)
    if a.ndim != 0 or a.dtype.kind not in "iuf":
        raise TypeError(f"{name} must be one number")
    return float(a)


def sun_times(dates, latitude, longitude, altitude=0.0):
    """Sunrise, sunset and solar noon of each date at one site.

    The times come from a sun of their own in double precision (the low-precision solar
    formulas of Meeus [1]_, ch. 25, at each instant), not from the single-precision sun
    position of :func:`clearsky.irradiance`. Against a more precise sun (VSOP87 [2]_), solar
    noon is within 0.04 minute, sunrise and sunset within 0.1 minute below 60 degrees of
    latitude and within about a minute up to the polar circles; beyond them, on the days
    near the edge of polar day or night when the sun grazes the horizon, about 2 minutes to
    80 degrees and more near the poles. Sunrise and sunset are the instants when the true
    elevation of the sun's centre passes -0.8333 degrees at sea level: 34' of refraction,
    scaled with the station pressure of the altitude, and 16' of the sun's semi-diameter
    below the horizon [1]_, [3]_. Solar noon is the sun's transit (hour angle 0). The times of a date are those of the
    solar day whose transit falls on that date of the clock, in any zone (+13 and +14
    included): a day's sunrise may fall on the date before, its sunset on the date after.

    Parameters
    ----------
    dates : pandas.DatetimeIndex, array_like of datetime64, or a date
        The days, from 1678-01-01 to 2262-04-10 (outside: ValueError). With a time zone,
        each date is the local calendar day of that zone and the times are given in it;
        without one, the days are UT days and the times are UT. Only the date of each
        element is used.
    latitude, longitude : float
        Site latitude and longitude [degrees], north and east positive: latitude -90 to 90,
        longitude -360 to 360 (180 to 360 taken as -180 to 0). Outside, or NaN: ValueError.
    altitude : float, default 0
        Site elevation above sea level [m], -1000 to 100000; it lowers the refraction at the
        horizon.

    Returns
    -------
    pandas.DataFrame
        Indexed by the dates, with ``sunrise``, ``sunset`` and ``transit`` (timestamps in
        the dates' zone, to the second; NaT where there is none) and ``status``: ``ok``, ``polar day``
        (the sun stays up: no sunrise or sunset), ``polar night`` (it stays down), or, on
        the day a polar day begins or ends, ``no sunset`` or ``no sunrise``.

    References
    ----------
    .. [1] J. Meeus, *Astronomical Algorithms*, 2nd ed., Willmann-Bell, Richmond, 1998:
       ch. 15 (rising and setting, the sun's -0.8333 degrees) and ch. 25 (the sun's place).
    .. [2] P. Bretagnon and G. Francou, "Planetary theories in rectangular and spherical
       variables. VSOP 87 solutions", *Astronomy and Astrophysics* 202, 309-315, 1988.
    .. [3] U.S. Naval Observatory and H.M. Nautical Almanac Office, *The Astronomical
       Almanac*, section A (sunrise and sunset: the upper limb on the horizon, with 34' of
       refraction and 16' of semi-diameter).

    Examples
    --------
    >>> import pandas as pd, clearsky
    >>> days = pd.DatetimeIndex(["2024-06-21", "2024-12-21"], tz="Europe/Oslo")
    >>> t = clearsky.sun_times(days, latitude=78.2, longitude=15.6)
    >>> list(t["status"]), bool(t["sunrise"].isna().all())
    (['polar day', 'polar night'], True)
    """
    latitude = _site_value("latitude", latitude)
    longitude = _site_value("longitude", longitude)
    altitude = _site_value("altitude", altitude)
    # The site's rules of clearsky.irradiance: values out of range (or NaN) are refused, and
    # longitudes from 180 to 360 are the meridians from -180 to 0.
    check_site("latitude", latitude, np.float32(latitude), None)
    longitude = float(wrap_longitude(longitude))
    check_site("longitude", longitude, np.float32(longitude), None)
    check_site("altitude", altitude, np.float32(altitude / 1000.0), None)
    if isinstance(dates, (pd.Timestamp, datetime.date, np.datetime64, str)):
        dates = [dates]
    index = pd.DatetimeIndex(dates)
    if index.hasnans:
        raise ValueError("dates hold NaT (not a time)")
    tz = index.tz
    local = index.tz_localize(None) if tz is not None else index
    midnight = local.normalize()
    dates_d = midnight.to_numpy(dtype="datetime64[D]")
    if len(dates_d) and (dates_d.min() < _FIRST_DAY or dates_d.max() > _LAST_DAY):
        raise ValueError("dates must lie from 1678-01-01 to 2262-04-10")
    if tz is not None:
        # The clock's offset from UT on each date, at its local noon [h].
        noon = (midnight + pd.Timedelta(hours=12)).tz_localize(tz, nonexistent="shift_forward",
                                                               ambiguous=True)
        zones = np.array([t.utcoffset().total_seconds() / 3600 for t in noon])
    else:
        zones = np.zeros(len(index))
    local_days = dates_d.astype(np.int64)

    # The library is called in universal time, whatever the zone: its times of a date are
    # those of the longitude's solar day of that UT date, in hours from its 0 h UT, and the
    # dates' zone enters only in the conversion of the instants, exactly. The UT date is the
    # one whose transit falls on the clock's date: first by the mean solar noon of the
    # longitude, then, where the equation of time moves the transit across a midnight of the
    # clock, by the transit itself.
    mean_noon = 12 - math.remainder(longitude, 360) / 15  # [h UT], 0 to 24
    shift = np.floor((mean_noon + zones) / 24).astype(np.int64)  # [days]
    elevation = float(_clearsky.km_of_metres(altitude))
    for _ in range(2):
        ut_days = local_days - shift
        noon_h, rise_h, set_h, daylight = _clearsky.sun_times(
            ut_days, latitude, longitude, elevation, np.zeros(len(ut_days)))
        # the days by which the transit on the clock falls after the clock's date
        off = np.floor((noon_h - 24 * shift + zones) / 24).astype(np.int64)
        if not off.any():
            break
        shift += off

    def stamps(hours):
        # Instants of UT to the second from the 0 h UT of the library's dates, then in the
        # dates' zone; NaT where there is none, or past what nanoseconds hold.
        seconds = ut_days * 86400.0 + np.round(np.nan_to_num(hours) * 3600)
        held = ~np.isnan(hours) & (seconds * 1e9 >= _NS_RANGE[0]) & (
            seconds * 1e9 < _NS_RANGE[1])
        ns = np.where(held, seconds, 0).astype(np.int64) * 1_000_000_000
        ut = np.where(held, ns, np.iinfo(np.int64).min).view("datetime64[ns]")
        out = pd.DatetimeIndex(ut)
        return out.tz_localize("UTC").tz_convert(tz) if tz is not None else out

    status = np.select(
        [daylight == _POLAR_DAY, daylight == _POLAR_NIGHT, np.isnan(rise_h), np.isnan(set_h)],
        ["polar day", "polar night", "no sunrise", "no sunset"], "ok").astype(object)
    return pd.DataFrame({
        "sunrise": stamps(rise_h),
        "sunset": stamps(set_h),
        "transit": stamps(noon_h),
        "status": status,
    }, index=index)
