"""The aerosol turbidity that makes the model's direct normal irradiance fit a measured one."""

import datetime

import numpy as np
import pandas as pd

from ._inputs import numeric
from ._irradiance import irradiance, warn_zenith

# The turbidity parameters that can be fitted, and the search interval of each when none is
# given: 0 to past the model's limit beta = 1.1, above which the model holds 1.1 (an AOD at
# 500 nm of 3 is a beta of 1.22 with the default exponent 1.3).
_PARAMETERS = {"aod500": (0.0, 3.0), "aod550": (0.0, 3.0), "beta": (0.0, 1.1)}

# Values tried across the search interval before the golden-section search narrows the best
# of them down; a sum of squares over many points can have more than one dip.
_GRID = 33

_GOLDEN = (np.sqrt(5.0) - 1.0) / 2.0  # 0.618...


def _groups(by, times, n):
    """The group label of every point and the sorted distinct labels."""
    if by is None:
        return np.zeros(n, dtype=np.int64), None
    if isinstance(by, str):
        if by != "day":
            raise ValueError(f'by must be "day", None or an array of labels, not {by!r}')
        if times is None:
            raise ValueError('by="day" needs times')
        if isinstance(times, (pd.Timestamp, datetime.datetime)):
            times = pd.DatetimeIndex([times])  # one point, as irradiance takes it
        if isinstance(times, (pd.Series, pd.DatetimeIndex)):
            index = pd.DatetimeIndex(times)
            if index.tz is not None:
                index = index.tz_localize(None)  # the wall-clock date in the times' zone
            labels = np.asarray(index.normalize(), dtype="datetime64[ns]")
        else:
            a = np.asarray(times)
            if a.dtype.kind != "M":
                raise TypeError(f'by="day" needs times that are dates, not dtype {a.dtype}')
            labels = a.astype("datetime64[D]").astype("datetime64[ns]").reshape(-1)
        name = "day"
    else:
        labels = np.asarray(by).reshape(-1)
        name = getattr(by, "name", None)
    if labels.shape != (n,):
        raise ValueError(f"by must give one label for each of the {n} points, not {labels.shape}")
    keys, group = np.unique(labels, return_inverse=True)
    index = pd.Index(keys, name=name)
    if name == "day":
        index = pd.DatetimeIndex(keys, name="day")
    return group.reshape(-1), index


def fit_turbidity(
    times=None,
    dni_measured=None,
    *,
    by="day",
    parameter="aod500",
    bounds=None,
    xtol=1e-6,
    **inputs,
):
    """Aerosol turbidity that best fits measured clear-sky direct normal irradiance.

    For every group of points (by default every day) this finds the value of one turbidity
    parameter, the aerosol optical depth at 500 nm unless ``parameter`` says otherwise, that
    minimises the sum of squared differences between the model's direct normal irradiance
    (DNI) and the measured one, all other inputs held as given. This is how a pyrheliometer
    record of clear periods gives the turbidity of a day: the DNI is fitted, and the diffuse
    and global irradiance that the model then gives are predictions.

    The model's DNI falls monotonically as the turbidity grows, so each point alone has one
    best value; the search tries values evenly spread over ``bounds`` and then narrows the
    best of them down by golden-section search to ``xtol``. Give only clear points: a
    cloud in front of the sun pulls the fit towards a hazier sky.

    Parameters
    ----------
    times : pandas.DatetimeIndex, pandas.Series, numpy.datetime64 array or one time, optional
        Times of the points, one-dimensional (a single Timestamp, datetime or datetime64 is
        one point), as :func:`clearsky.irradiance` takes them (the sun's position is
        derived from them and the site). Without times, give ``zenith``
        among ``inputs`` and ``by`` None or labels.
    dni_measured : array_like
        Measured direct normal irradiance at the times [W/m^2], one value per point. Points
        where it is NaN or missing (NA of a nullable dtype, a masked element), or where the
        model gives no result (sun below the horizon, a rejected record), are left out of
        the fit. With pandas times, a Series is aligned on their index (reordered when it
        holds the same labels in another order); an array is taken in the order of the
        times.
    by : "day", None or array_like, default "day"
        How the points are grouped, one fitted value per group: ``"day"``, by the calendar
        date of the times (of their wall-clock time in their own zone for tz-aware pandas
        times, of universal time otherwise); None, one value for all points; or one label
        per point (any values that numpy can sort).
    parameter : {"aod500", "aod550", "beta"}, default "aod500"
        The turbidity fitted: the aerosol optical depth at 500 or 550 nm [-] (converted to
        the model's Angstrom beta with the exponent ``alpha2``), or beta itself [-].
    bounds : (float, float), optional
        The interval searched, finite, from 0 up (a negative turbidity rejects the record).
        Default: 0 to 3 for an optical depth, 0 to 1.1 for beta (the model holds a beta
        above 1.1 as 1.1). A result at the lower bound 0 means the measured DNI is at or
        above the model's DNI of an aerosol-free sky.
    xtol : float, default 1e-6
        Width of the interval to which the search narrows each value [-]; the search also
        ends where the interval no longer shrinks (a width below the spacing of doubles).
    **inputs
        Every other input of :func:`clearsky.irradiance` (``latitude``, ``longitude``,
        ``altitude``, ``precipitable_water`` or ``temp_air`` and ``relative_humidity``,
        ``pressure``, ``ozone``, ``alpha1``, ``alpha2``, ``albedo``, ...), as scalars or as
        arrays with one value per point. Not ``beta``, ``aod500`` or ``aod550``.

    Returns
    -------
    pandas.Series or float
        With ``by="day"``, a Series of the fitted values indexed by the days (a
        DatetimeIndex named ``day``); with labels, indexed by the sorted distinct labels;
        with ``by=None``, one float. NaN for a group without a usable point; an empty Series
        for no points at all. The Series is named after ``parameter``.

    Raises
    ------
    ValueError
        No ``dni_measured``; a turbidity among ``inputs``; an unknown ``parameter`` or
        ``by``; ``by="day"`` without times; labels or measurements that do not give one
        value per point; a Series of measurements on another index than the pandas times';
        bounds that are not increasing, not finite or below 0; a non-positive ``xtol``. The
        errors of :func:`clearsky.irradiance` for its inputs.

    Examples
    --------
    A day's DNI made by the model with an AOD at 500 nm of 0.12 gives that AOD back:

    >>> import pandas as pd, clearsky
    >>> times = pd.date_range("2019-06-21 08:00", "2019-06-21 16:00", freq="10min",
    ...                       tz="Etc/GMT+7")
    >>> site = dict(latitude=39.74, longitude=-105.18, altitude=1829,
    ...             precipitable_water=1.2, ozone=0.3)
    >>> dni = clearsky.irradiance(times, aod500=0.12, **site)["dni"]
    >>> aod = clearsky.fit_turbidity(times, dni, **site)
    >>> round(float(aod.iloc[0]), 4)
    0.12
    """
    for name in _PARAMETERS:
        if name in inputs:
            raise ValueError(f"{name} is what is fitted: do not give it among the inputs")
    if parameter not in _PARAMETERS:
        raise ValueError(f"parameter must be one of {', '.join(_PARAMETERS)}, not {parameter!r}")
    if dni_measured is None:
        raise ValueError("give dni_measured, the measured direct normal irradiance")
    lo, hi = _PARAMETERS[parameter] if bounds is None else map(float, bounds)
    if not (np.isfinite(lo) and np.isfinite(hi)):
        raise ValueError(f"bounds must be finite, not ({lo}, {hi})")
    if lo < 0:
        raise ValueError(f"bounds must lie from 0 up (a turbidity below 0 rejects the "
                         f"record), not ({lo}, {hi})")
    if not lo < hi:
        raise ValueError(f"bounds must be increasing, not ({lo}, {hi})")
    if not xtol > 0:
        raise ValueError("xtol must be positive")
    if inputs.get("zenith") is not None:
        warn_zenith()  # once for the call, not for each trial
        if inputs.get("apparent_zenith") is None:
            inputs["apparent_zenith"] = inputs.pop("zenith")

    # A Series of measurements is aligned on the pandas times, as irradiance aligns its
    # inputs: the same labels in another order are reordered, other labels are an error.
    index = times.index if isinstance(times, pd.Series) else (
        times if isinstance(times, pd.DatetimeIndex) else None)
    # The missing elements (NA of a nullable dtype, masked elements) are NaN: left out.
    measured, missing = numeric("dni_measured", dni_measured, index)
    measured = measured.astype(np.float64)
    if missing is not None:
        measured = np.where(missing, np.nan, measured)
    measured = measured.reshape(-1)
    n = measured.size
    if times is not None and len(np.atleast_1d(np.asarray(times))) != n:
        raise ValueError(f"dni_measured has {n} values, times {len(np.atleast_1d(times))}")
    group, labels = _groups(by, times, n)
    ngroups = 1 if labels is None else len(labels)

    def model_dni(values, **how):
        """The model's DNI at every point with each group's value [W/m^2], float64."""
        result = irradiance(times, **{parameter: values[group]}, **{**inputs, **how})
        dni = np.asarray(result["dni"], dtype=np.float64)
        if dni.shape != (n,):
            raise ValueError(
                f"the inputs must give one record for each of the {n} measured values, "
                f"not the shape {dni.shape}"
            )
        return dni

    def sums(values):
        """Sum of squared DNI differences of each group [W^2/m^4]. The inputs' own warnings
        were given by the first evaluation, and the trial values are the fit's own: these
        evaluations say nothing (the process's warning filters are left alone, as other
        threads share them)."""
        d = model_dni(values, on_invalid="ignore") - measured
        return np.bincount(group, weights=np.where(usable, d * d, 0.0), minlength=ngroups)

    # Which points take part: measured, and modelled at all. Whether the model gives a
    # result does not depend on a turbidity within the bounds.
    first = model_dni(np.full(ngroups, lo))
    usable = np.isfinite(measured) & np.isfinite(first)
    if ngroups == 0:  # no points, hence no days or labels; the inputs were checked above
        return pd.Series(np.empty(0), index=labels, name=parameter)
    counts = np.bincount(group, weights=usable.astype(np.float64), minlength=ngroups)

    # Coarse scan: the best of evenly spread values brackets the minimum of each group.
    grid = np.linspace(lo, hi, _GRID)
    scan = np.array([sums(np.full(ngroups, v)) for v in grid])  # (values, groups)
    best = np.argmin(scan, axis=0)
    a = grid[np.maximum(best - 1, 0)]
    b = grid[np.minimum(best + 1, _GRID - 1)]

    # Golden-section search of every group's bracket at once.
    c = b - _GOLDEN * (b - a)
    d = a + _GOLDEN * (b - a)
    fc, fd = sums(c), sums(d)
    width = np.inf
    while np.max(b - a) > xtol and np.max(b - a) < width:
        width = np.max(b - a)
        left = fc <= fd  # the minimum lies in [a, d]
        b = np.where(left, d, b)
        a = np.where(left, a, c)
        new = np.where(left, b - _GOLDEN * (b - a), a + _GOLDEN * (b - a))
        fnew = sums(new)
        c, d, fc, fd = (
            np.where(left, new, d),
            np.where(left, c, new),
            np.where(left, fnew, fd),
            np.where(left, fc, fnew),
        )
    fitted = np.where(fc <= fd, c, d)
    # The bounds themselves, where the minimum lies on one.
    for edge in (lo, hi):
        at_edge = np.full(ngroups, edge)
        fitted = np.where(sums(at_edge) < sums(fitted), at_edge, fitted)
    fitted = np.where(counts > 0, fitted, np.nan)

    if labels is None:
        return float(fitted[0])
    return pd.Series(fitted, index=labels, name=parameter)
