"""Clear-sky irradiance over numpy arrays and pandas time series."""

import datetime
import operator

import numpy as np
import pandas as pd

from . import _clearsky

#: Result names, with the library's names: the apparent zenith angle, the results in the
#: order of the console's report, then the sun's geometry.
OUTPUTS = (
    ("apparent_zenith", "z"),
    ("tau550", "tau550"),
    ("taua", "taua"),
    ("dni", "DNI"),
    ("dhi", "Dif"),
    ("ghi", "Glo"),
    ("beam_illuminance", "blum"),
    ("diffuse_illuminance", "dlum"),
    ("beam_par", "bpar"),
    ("diffuse_par", "dpar"),
    ("global_par", "gpar"),
    ("azimuth", "azimuth"),
    ("zenith", "zenith"),
    ("apparent_elevation", "apparent_elevation"),
    ("dni_extra", "dni_extra"),
    ("airmass", "airmass"),
    ("earth_sun_distance", "radius"),
)

#: The values on a tilted plane, after OUTPUTS when a plane is given.
PLANE_OUTPUTS = (
    ("aoi", "aoi"),
    ("poa_global", "poa_global"),
    ("poa_direct", "poa_direct"),
    ("poa_sky_diffuse", "poa_sky_diffuse"),
    ("poa_ground_diffuse", "poa_ground_diffuse"),
    ("poa_par", "poa_par"),
    ("poa_illuminance", "poa_illuminance"),
)

#: The sky-diffuse models of the plane.
TRANSPOSITIONS = ("isotropic", "haydavies", "perez")

#: Units of the results.
UNITS = {
    "apparent_zenith": "degree",
    "tau550": "1",
    "taua": "1",
    "dni": "W m-2",
    "dhi": "W m-2",
    "ghi": "W m-2",
    "beam_illuminance": "klux",
    "diffuse_illuminance": "klux",
    "beam_par": "W m-2",
    "diffuse_par": "W m-2",
    "global_par": "W m-2",
    "azimuth": "degree",
    "zenith": "degree",
    "apparent_elevation": "degree",
    "dni_extra": "W m-2",
    "airmass": "1",
    "earth_sun_distance": "1",
    "aoi": "degree",
    "poa_global": "W m-2",
    "poa_direct": "W m-2",
    "poa_sky_diffuse": "W m-2",
    "poa_ground_diffuse": "W m-2",
    "poa_par": "W m-2",
    "poa_illuminance": "klux",
}


def output_names(plane):
    """The result keys, in their order, with or without a plane (status not included)."""
    return [name for name, _ in OUTPUTS + (PLANE_OUTPUTS if plane else ())]

_FIELD_INDEX = {name: k for k, name in enumerate(_clearsky.VALUE_NAMES)}

# Times that nanoseconds since 1970 can hold.
_FIRST_TIME = np.datetime64("1678-01-01", "D")
_LAST_TIME = np.datetime64("2262-04-11", "D")


def _numeric(name, value):
    """`value` as a float32 or float64 array (other numbers converted without loss)."""
    a = np.asarray(value)
    kind = a.dtype.kind
    if kind not in "iuf":
        raise TypeError(
            f"{name} must be a number or an array of numbers, not dtype {a.dtype}"
        )
    if kind in "iu":
        return a.astype(np.float64)
    if a.dtype.itemsize not in (4, 8):
        return a.astype(np.float32)
    if not a.dtype.isnative:
        return a.astype(a.dtype.newbyteorder("="))
    return a


def _times_ns(times):
    """Universal time of `times` as int64 nanoseconds, and the pandas index to give the
    results (None when the times are not pandas)."""
    index = None
    if isinstance(times, pd.Series):
        if not pd.api.types.is_datetime64_any_dtype(times.dtype):
            raise TypeError(f"times must hold dates and times, not dtype {times.dtype}")
        index = times.index
        times = pd.DatetimeIndex(times)
    elif isinstance(times, pd.DatetimeIndex):
        index = times
    elif isinstance(times, (pd.Timestamp, datetime.datetime)):
        times = pd.DatetimeIndex([times])[0:1]
        times = times.tz_convert("UTC").tz_localize(None) if times.tz else times
        return np.asarray(times, dtype="datetime64[ns]").view(np.int64).reshape(()), None

    if isinstance(times, pd.DatetimeIndex):
        if times.tz is not None:
            times = times.tz_convert("UTC").tz_localize(None)
        ns = np.asarray(times, dtype="datetime64[ns]")
    else:
        a = np.asarray(times)
        if a.dtype.kind != "M":
            raise TypeError(
                "times must be a pandas DatetimeIndex or Series of times or numpy "
                f"datetime64 values, not dtype {a.dtype}"
            )
        if np.datetime_data(a.dtype)[0] != "ns" and a.size:
            days = a.astype("datetime64[D]")
            valid = ~np.isnat(days)
            if valid.any() and (
                days[valid].min() < _FIRST_TIME or days[valid].max() >= _LAST_TIME
            ):
                raise ValueError("times must lie between 1678 and 2262")
        ns = a.astype("datetime64[ns]", copy=False)
    if np.isnat(ns).any():
        raise ValueError("times hold NaT (not a time)")
    return ns.view(np.int64), index


def _pick(what, **given):
    """The one argument of `given` that is not None, with its name."""
    named = [(k, v) for k, v in given.items() if v is not None]
    if len(named) > 1:
        raise ValueError(
            f"give one {what}, not both " + " and ".join(k for k, _ in named)
        )
    return named[0] if named else (None, None)


def irradiance(
    times=None,
    *,
    zenith=None,
    apparent_zenith=None,
    latitude=None,
    longitude=None,
    altitude=None,
    elevation=None,
    beta=None,
    aod500=None,
    aod550=None,
    alpha1=None,
    alpha2=None,
    alfa1=None,
    alfa2=None,
    pi01=None,
    pi02=None,
    ozone=None,
    no2=None,
    precipitable_water=None,
    temp_air=None,
    relative_humidity=None,
    pressure=None,
    albedo=None,
    surface_tilt=None,
    surface_azimuth=None,
    transposition=None,
    threads=None,
):
    """Clear-sky irradiance, illuminance and PAR of the two-band model.

    Every record (one element of the broadcast inputs) is evaluated on its own, exactly as
    the console program ``clearsky`` and the table program ``clearsky-batch`` evaluate it:
    for the same single-precision inputs every value is the same float32 number. Inputs are
    held in single precision, as the console holds them: float64 values are rounded to
    float32 once, on entry (integers are converted to float64 first). Out-of-range values
    get the console's rules: most are replaced silently by a default or a limit, a few make
    the record ``rejected`` (see ``status``).

    The array arguments broadcast against each other by numpy's rules; scalars hold for
    every record.

    Parameters
    ----------
    times : pandas.DatetimeIndex, pandas.Series, numpy.datetime64 array or scalar, optional
        Times of the records; the sun's position is derived from them and the site. Times
        with a time zone are converted to universal time (UT); times without one are taken
        as UT. Each becomes year, month, day and the hour of the day in UT (seconds of the
        day / 3600, in double, then float32), as ``clearsky-batch`` reads an ISO time
        ending in ``Z``. Give either ``times`` or a zenith angle.
    zenith, apparent_zenith : array_like, optional
        Solar zenith angle [degrees], used as given (no refraction is added); either name.
        Outside 0 to 90 the record is not modelled.
    latitude : array_like, default 45
        Site latitude [degrees], north positive, -90 to 90 (outside: 45).
    longitude : array_like, default 0
        Site longitude [degrees], east positive, -360 to 180 (outside: 0).
    altitude : array_like, optional
        Site elevation above sea level [m]. The model holds kilometres: each value becomes
        the float32 nearest to ``altitude / 1000``, the same float32 that ``clearsky-batch
        --elevation`` reads from that number of km written in decimals (20 m gives exactly
        what ``--elevation 0.02`` gives).
    elevation : array_like, optional
        Site elevation above sea level [km], the model's own unit, -1 to 100 (outside: 0).
        Give ``altitude`` or ``elevation``, not both; neither: 0.
    beta : array_like, optional
        Angstrom turbidity coefficient at 1 um [-]; above 1.1 it counts as 1.1, negative
        rejects the record.
    aod500, aod550 : array_like, optional
        Aerosol optical depth at 500 or 550 nm [-], instead of ``beta``; the turbidity is
        then ``aod * wavelength[um] ** alpha2``. Give exactly one of ``beta``, ``aod500``
        and ``aod550``.
    alpha1, alpha2 : array_like, default 1.3
        Angstrom wavelength exponents below and above 0.7 um [-] (the model's ``alfa1``,
        ``alfa2``, also accepted under those names). Below -1: 1.3; -1 to 0: 0; above 2.5:
        2.5.
    pi01, pi02 : array_like, default 0.95 and 0.9
        Aerosol single-scattering albedos below and above 0.7 um [-]; outside 0 to 1 the
        default.
    ozone : array_like, default 0.3
        Reduced ozone vertical pathlength [atm-cm]; outside 0 to 0.6: 0.3.
    no2 : float, default 0.0002
        Reduced NO2 vertical pathlength [atm-cm], one value for the call; outside 0 to 0.1:
        0.0002.
    precipitable_water : array_like, optional
        Precipitable water [cm]; outside 0 to 10 rejects the record.
    temp_air, relative_humidity : array_like, optional
        Air temperature [degC] and relative humidity [%], from which the precipitable water
        is derived instead; the temperature also enters the refraction of a derived sun
        position. A temperature at or below -70 or above 70, or a derived water above 10
        cm, rejects the record. Give ``precipitable_water`` or both of these.
    pressure : array_like, optional
        Station pressure [hPa] (not Pa as in pvlib). Missing or below 100: estimated from
        the site's elevation and latitude; above 1100: 1013.25.
    albedo : array_like, default 0.2
        Regional ground albedo [-]; below 0: 0.2, above 1: 1. It is also the albedo of the
        ground that a tilted plane sees.
    surface_tilt : array_like, optional
        Tilt of a plane from horizontal [degrees]: 0 facing up, 90 vertical, 0 to 180.
        Giving it or ``surface_azimuth`` adds the plane's results.
    surface_azimuth : array_like, default 180
        Direction the plane's normal faces [degrees], clockwise from north (90 east, 180
        south), 0 to 360. A tilt or azimuth outside its range or NaN makes the record's
        status ``invalid plane: `` and the causes.
    transposition : {"isotropic", "haydavies", "perez"}, default "isotropic"
        Sky-diffuse model of the plane: a sky of uniform radiance; Hay and Davies; Perez et
        al. (1990, all-sites composite coefficients) with the model's own air mass and
        extraterrestrial irradiance.
    threads : int, optional
        Threads to compute on; None or 0: one per core. The results do not depend on it.
        The GIL is released while the records are computed.

    Returns
    -------
    pandas.DataFrame or dict of numpy.ndarray
        With ``times`` given as pandas, a DataFrame indexed like them; otherwise a dict of
        arrays of the broadcast shape. Keys (float32; the model's values NaN where
        ``status`` is not ``ok``):

        - ``apparent_zenith``: solar zenith angle as evaluated [degrees] (with ``times``,
          refraction included; a typed zenith angle as given), set whatever the status but
          ``rejected`` and ``invalid plane``
        - ``tau550``: aerosol optical depth at 550 nm [-]
        - ``taua``: broadband aerosol optical depth [-]
        - ``dni``: direct normal irradiance [W/m^2]
        - ``dhi``: diffuse horizontal irradiance [W/m^2]
        - ``ghi``: global horizontal irradiance [W/m^2]
        - ``beam_illuminance``, ``diffuse_illuminance``: horizontal illuminance [klux]
        - ``beam_par``, ``diffuse_par``, ``global_par``: horizontal photosynthetically
          active radiation [W/m^2]
        - ``azimuth``: solar azimuth [degrees] clockwise from north (90 east, 180 south);
          NaN with a typed zenith angle
        - ``zenith``: true solar zenith angle, without refraction [degrees] (a typed zenith
          angle as given)
        - ``apparent_elevation``: 90 - ``apparent_zenith`` [degrees]
        - ``dni_extra``: extraterrestrial normal irradiance of the day [W/m^2] (1366.1 with
          a typed zenith angle)
        - ``airmass``: the model's relative optical air mass [-] (``ok`` records only)
        - ``earth_sun_distance``: sun-earth distance factor [-] (1 with a typed zenith angle)

          The geometry is set at night too (``sun below horizon``), the air mass excepted.
        - With a plane: ``aoi``, the angle of incidence [degrees] (set at night too; NaN
          with a typed zenith angle, whose azimuth is not known); ``poa_global``,
          ``poa_direct``, ``poa_sky_diffuse``, ``poa_ground_diffuse`` [W/m^2]; ``poa_par``
          [W/m^2] and ``poa_illuminance`` [klux], the global PAR and illuminance on the
          plane, split by the same factors as the irradiance.
        - ``status`` (str): ``ok``; ``rejected: `` and the causes, as ``clearsky-batch``
          words them (``beta -0.100000 below 0``); ``sun below horizon`` (zenith above 90);
          ``zenith out of range`` (below 0); ``invalid plane: `` and the causes
          (``surface tilt 95.000000 outside 0 to 180``).

    Raises
    ------
    TypeError
        An unknown keyword, or an argument that is not numeric (times that are not times).
    ValueError
        Shapes that do not broadcast; both or neither of ``times`` and a zenith angle; not
        exactly one of ``beta``, ``aod500``, ``aod550``; no water vapour, or
        ``precipitable_water`` with ``temp_air``/``relative_humidity``; an array ``no2``;
        NaT in ``times``; a negative ``threads``.

    Examples
    --------
    >>> import clearsky
    >>> r = clearsky.irradiance(zenith=30, beta=0.1, ozone=0.3, precipitable_water=1.5,
    ...                         pressure=1013.25)
    >>> float(r["ghi"])
    888.1177978515625
    """
    inputs = {}  # record field: array
    names = {}  # record field: the argument that gave it
    index = None

    def put(field, name, value):
        inputs[field] = _numeric(name, value)
        names[field] = name

    zname, z = _pick("zenith angle", zenith=zenith, apparent_zenith=apparent_zenith)
    if times is not None and z is not None:
        raise ValueError(f"give times or {zname}, not both")
    if times is None and z is None:
        raise ValueError("give times (the sun is derived) or zenith (a zenith angle)")
    if times is not None:
        inputs["time"], index = _times_ns(times)
        names["time"] = "times"
        sun = "date"
    else:
        put("z", zname, z)
        sun = "zenith"

    tname, tvalue = _pick("turbidity", beta=beta, aod500=aod500, aod550=aod550)
    if tname is None:
        raise ValueError("give the turbidity: beta, aod500 or aod550")
    put("beta" if tname == "beta" else "aod", tname, tvalue)

    if precipitable_water is not None:
        if temp_air is not None or relative_humidity is not None:
            raise ValueError(
                "give precipitable_water, or temp_air and relative_humidity, not both"
            )
        water = "given"
        put("w", "precipitable_water", precipitable_water)
    elif temp_air is not None and relative_humidity is not None:
        water = "temperature_humidity"
        put("t", "temp_air", temp_air)
        put("rh", "relative_humidity", relative_humidity)
    elif temp_air is None and relative_humidity is None:
        raise ValueError(
            "give the water vapour: precipitable_water, or temp_air and relative_humidity"
        )
    else:
        missing = "relative_humidity" if relative_humidity is None else "temp_air"
        raise ValueError(
            f"{missing} is missing: the precipitable water is derived from temp_air and "
            "relative_humidity"
        )

    ename, evalue = _pick("site elevation", altitude=altitude, elevation=elevation)
    if ename == "altitude":
        put("elevation_m", "altitude", evalue)
        inputs["elevation_m"] = inputs["elevation_m"].astype(np.float64)
    elif ename == "elevation":
        put("elevation", "elevation", evalue)

    for field, (name, value) in {
        "alfa1": _pick("exponent below 0.7 um", alpha1=alpha1, alfa1=alfa1),
        "alfa2": _pick("exponent above 0.7 um", alpha2=alpha2, alfa2=alfa2),
    }.items():
        if name is not None:
            put(field, name, value)
    for field, name, value in (
        ("latitude", "latitude", latitude),
        ("longitude", "longitude", longitude),
        ("uo", "ozone", ozone),
        ("pi01", "pi01", pi01),
        ("pi02", "pi02", pi02),
        ("p", "pressure", pressure),
        ("rog", "albedo", albedo),
        ("tilt", "surface_tilt", surface_tilt),
        ("surface_azimuth", "surface_azimuth", surface_azimuth),
    ):
        if value is not None:
            put(field, name, value)
    plane = surface_tilt is not None or surface_azimuth is not None
    if transposition is None:
        transposition = "isotropic"
    elif transposition not in TRANSPOSITIONS:
        raise ValueError(
            f"transposition must be one of {', '.join(TRANSPOSITIONS)}, not {transposition!r}"
        )

    if no2 is None:
        no2 = 0.0002
    else:
        a = _numeric("no2", no2)
        if a.ndim != 0:
            raise ValueError("no2 must be one number for the whole call")
        no2 = float(a)

    if threads is None:
        threads = 0
    else:
        threads = operator.index(threads)
        if threads < 0:
            raise ValueError("threads must be None or 0 (every core) or a positive number")

    try:
        shape = np.broadcast_shapes(*(a.shape for a in inputs.values()))
    except ValueError:
        shapes = ", ".join(f"{names[k]} {a.shape}" for k, a in inputs.items() if a.ndim)
        raise ValueError(f"the inputs do not broadcast to one shape: {shapes}") from None
    views = {k: np.broadcast_to(a, shape) for k, a in inputs.items()}

    values, status = _clearsky.evaluate(
        list(shape), views, sun, water, "beta" if tname == "beta" else tname,
        45.0, 0.0, 0.0, no2, threads, plane, transposition,
    )
    outputs = OUTPUTS + (PLANE_OUTPUTS if plane else ())
    result = {name: values[_FIELD_INDEX[field], ...] for name, field in outputs}
    result["status"] = status

    if index is not None:
        if shape != (len(index),):
            raise ValueError(
                f"with pandas times the inputs must broadcast to the times' length "
                f"{len(index)}, not to {shape}; give numpy datetime64 times for a grid"
            )
        # the values' block as the frame's own, without a copy
        order = [_FIELD_INDEX[field] for _, field in outputs]
        frame = pd.DataFrame(values[order].T if order != sorted(order) else values.T,
                             index=index, columns=[name for name, _ in outputs], copy=False)
        frame["status"] = status
        return frame
    return result
