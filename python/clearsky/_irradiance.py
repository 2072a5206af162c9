"""Clear-sky irradiance over numpy arrays and pandas time series."""

import datetime
import operator

import numpy as np
import pandas as pd

from . import _clearsky
from ._inputs import check_site, numeric, replacements, warn, wrap_longitude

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

# The results that are irradiances (or illuminances): 0 at night with the pvlib conventions,
# and never below 0 there.
_IRRADIANCES = ("dni", "dhi", "ghi", "beam_illuminance", "diffuse_illuminance", "beam_par",
                "diffuse_par", "global_par", "poa_global", "poa_direct", "poa_sky_diffuse",
                "poa_ground_diffuse", "poa_par", "poa_illuminance")

# Times that nanoseconds since 1970 hold on whole days, for every unit of numpy's datetime64
# (the last day, 2262-04-11, ends before midnight).
_FIRST_TIME = np.datetime64("1678-01-01", "D")
_LAST_TIME = np.datetime64("2262-04-11", "D")
_FIRST_NS = _FIRST_TIME.astype("datetime64[ns]").astype(np.int64)
_LAST_NS = _LAST_TIME.astype("datetime64[ns]").astype(np.int64)
_NAT = np.datetime64("NaT", "ns").astype(np.int64)  # the smallest int64
_TIME_RANGE = "times must lie from 1678-01-01 to 2262-04-10"

_ON_INVALID = ("warn", "raise", "ignore", "nan")

# The library's name of each record field that the Python layer fills (the keys of the
# extension's inputs).
_LIBRARY_FIELD = {
    "z": "z", "beta": "beta", "aod": "beta", "uo": "uo", "alfa1": "alfa1", "alfa2": "alfa2",
    "pi01": "pi01", "pi02": "pi02", "w": "w", "t": "t", "rh": "rh", "p": "p", "rog": "rog",
    "latitude": "latitude", "longitude": "longitude", "elevation": "elevation",
    "elevation_m": "elevation", "no2": "no2",
}
_CONVENTIONS = ("exact", "pvlib")

# Threads a call may ask for, as clearsky-batch --jobs.
_MOST_THREADS = 4096


def _check_time_range(ns_or_days):
    """Raises ValueError when a time lies outside the range that every unit of times holds."""
    days = ns_or_days.astype("datetime64[D]")
    valid = ~np.isnat(days)
    if valid.any() and (days[valid].min() < _FIRST_TIME or days[valid].max() >= _LAST_TIME):
        raise ValueError(_TIME_RANGE)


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
        if times is pd.NaT:
            raise ValueError("times hold NaT (not a time)")
        times = pd.DatetimeIndex([times])[0:1]
        times = times.tz_convert("UTC").tz_localize(None) if times.tz else times
        ns = np.asarray(times, dtype="datetime64[ns]").view(np.int64)
        if ns[0] < _FIRST_NS or ns[0] >= _LAST_NS:
            raise ValueError(_TIME_RANGE)
        return ns.reshape(()), None

    if isinstance(times, pd.DatetimeIndex):
        if times.tz is not None:
            times = times.tz_convert("UTC").tz_localize(None)
        ns = np.asarray(times, dtype="datetime64[ns]")
    else:
        a = np.asarray(times)
        if a.dtype.kind != "M":
            raise TypeError(
                "times must be a pandas DatetimeIndex or Series of times, numpy datetime64 "
                f"values, a datetime or a pandas Timestamp, not dtype {a.dtype}"
            )
        if a.size and np.datetime_data(a.dtype)[0] != "ns":
            _check_time_range(a)  # before the conversion to ns, which would wrap around
        ns = a.astype("datetime64[ns]", copy=False)
    ns = ns.view(np.int64)
    if ns.size:
        first, last = ns.min(), ns.max()
        if first == _NAT:
            raise ValueError("times hold NaT (not a time)")
        if first < _FIRST_NS or last >= _LAST_NS:
            raise ValueError(_TIME_RANGE)
    return ns, index


def _broadcast_shape(shapes):
    """The shape that `shapes` broadcast to by numpy's rules, or None when they do not; worked
    out on the lengths alone, so that a shape of more elements than an array can hold is
    named as such rather than as one that does not broadcast."""
    shapes = [tuple(s) for s in shapes]
    ndim = max((len(s) for s in shapes), default=0)
    out = []
    for d in range(ndim):
        lengths = {s[d - ndim + len(s)] for s in shapes if d - ndim + len(s) >= 0} - {1}
        if len(lengths) > 1:
            return None
        out.append(lengths.pop() if lengths else 1)
    return tuple(out)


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
    on_invalid="warn",
    conventions="exact",
):
    """Clear-sky irradiance, illuminance and PAR of the two-band model.

    Every record (one element of the broadcast inputs) is evaluated on its own, exactly as
    the console program ``clearsky`` and the table program ``clearsky-batch`` evaluate it:
    for the same single-precision inputs every value is the same float32 number. Inputs are
    held in single precision, as the console holds them: float64 values are rounded to
    float32 once, on entry (integers are converted to float64 first). Out-of-range values
    get the console's rules: most are replaced by a default or a limit, which ``on_invalid``
    reports, a few make the record ``rejected`` (see ``status``). Site values out of range
    are errors, as in ``clearsky-batch``.

    The array arguments broadcast against each other by numpy's rules; scalars hold for
    every record. Masked elements of a numpy masked array and NA of a pandas nullable array
    are missing: their records are not modelled. With pandas ``times``, a pandas Series
    argument is aligned on the index of the times.

    Parameters
    ----------
    times : pandas.DatetimeIndex or Series, numpy.datetime64, datetime or Timestamp, optional
        Times of the records; the sun's position is derived from them and the site. Times
        with a time zone are converted to universal time (UT); times without one are taken
        as UT. Each becomes year, month, day and the hour of the day in UT (seconds of the
        day / 3600, in double, then float32), as ``clearsky-batch`` reads an ISO time
        ending in ``Z``. Give either ``times`` or a zenith angle.
    zenith, apparent_zenith : array_like, optional
        Solar zenith angle [degrees], used as given (no refraction is added); either name.
        Outside 0 to 90 the record is not modelled.
    latitude : array_like, default 45
        Site latitude [degrees], north positive, -90 to 90 (outside, or NaN: ValueError).
    longitude : array_like, default 0
        Site longitude [degrees], east positive, -360 to 360 (outside, or NaN: ValueError).
        Above 180 up to 360 a longitude is the same meridian as that value less 360, which
        the record takes (exactly, on the float32 value): 210 is -150.
    altitude : array_like, optional
        Site elevation above sea level [m]. The model holds kilometres: each value becomes
        the float32 nearest to ``altitude / 1000``, the same float32 that ``clearsky-batch
        --elevation`` reads from that number of km written in decimals (20 m gives exactly
        what ``--elevation 0.02`` gives).
    elevation : array_like, optional
        Site elevation above sea level [km], the model's own unit, -1 to 100 (outside:
        ValueError; ``altitude`` likewise from -1000 to 100000 m).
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
        Station pressure [hPa] (with ``conventions="pvlib"``: Pa). Missing or 0: estimated
        from the site's elevation and latitude; below 100 likewise, and above 1100: 1013.25,
        both reported by ``on_invalid``.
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
    on_invalid : {"warn", "raise", "ignore", "nan"}, default "warn"
        What becomes of the values that the console's rules replace by a default or a limit
        (an ozone of 330, a pressure of 84000, an albedo of 20, ...). ``"warn"``: one
        :class:`clearsky.InputWarning` for the call, naming each replaced argument with its
        first replaced value, the rule and the number of records ("pressure 84000 above 1100
        hPa replaced by 1013.25 in 8760 records: is it in Pa?"); the values are those of
        the replaced inputs, as the console gives them. ``"raise"``: ValueError with the
        same text. ``"ignore"``: the console's values without a word. ``"nan"``: NaN values
        and the status ``invalid:`` with the arguments (``invalid: pressure``).
    conventions : {"exact", "pvlib"}, default "exact"
        ``"exact"``: the console's values as they are (float32, NaN at night, a negative
        irradiance at a low sun kept). ``"pvlib"``: ``pressure`` in Pa, float64 results,
        0 for every irradiance, illuminance and PAR at night (the zenith angle still set),
        and a negative one clipped at 0, counted in the call's warning.

    Returns
    -------
    pandas.DataFrame or dict of numpy.ndarray
        With ``times`` given as pandas, a DataFrame indexed like them (``status`` a
        Categorical); otherwise a dict of arrays of the broadcast shape. Keys (float32, with
        ``conventions="pvlib"`` float64; the model's values NaN where ``status`` is not
        ``ok``):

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
          (``surface tilt 95.000000 outside 0 to 180``); ``missing: `` and the arguments
          with a masked or NA element; ``invalid: `` and the replaced arguments
          (``on_invalid="nan"``).

    Raises
    ------
    TypeError
        An unknown keyword, or an argument that is not numeric (times that are not times).
    ValueError
        Shapes that do not broadcast, or to more records than an array holds; both or
        neither of ``times`` and a zenith angle; not exactly one of ``beta``, ``aod500``,
        ``aod550``; no water vapour, or ``precipitable_water`` with
        ``temp_air``/``relative_humidity``; an array ``no2``; NaT in ``times``, or times
        outside 1678-01-01 to 2262-04-10; a site value out of range; a pandas Series on
        another index than the times'; ``threads`` outside 0 to 4096; a replaced value with
        ``on_invalid="raise"``.
    MemoryError
        No memory for the results.

    Examples
    --------
    >>> import clearsky
    >>> r = clearsky.irradiance(zenith=30, beta=0.1, ozone=0.3, precipitable_water=1.5,
    ...                         pressure=1013.25)
    >>> float(r["ghi"])
    888.1177978515625
    """
    if on_invalid not in _ON_INVALID:
        raise ValueError(f"on_invalid must be one of {', '.join(map(repr, _ON_INVALID))}, "
                         f"not {on_invalid!r}")
    if conventions not in _CONVENTIONS:
        raise ValueError(f"conventions must be 'exact' or 'pvlib', not {conventions!r}")
    pvlib = conventions == "pvlib"

    inputs = {}  # record field: array
    names = {}  # record field: the argument that gave it
    given = {}  # record field: the values as given, before a change of unit or a wrap
    masks = {}  # argument: its missing elements
    index = None

    def put(field, name, value):
        inputs[field], mask = numeric(name, value, index)
        given[field] = inputs[field]
        names[field] = name
        if mask is not None:
            masks[name] = mask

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
        km = (inputs["elevation_m"] / 1000.0).astype(np.float32)
        check_site("altitude", given["elevation_m"], km, masks.get("altitude"))
    elif ename == "elevation":
        put("elevation", "elevation", evalue)
        check_site("elevation", given["elevation"], inputs["elevation"].astype(np.float32),
                   masks.get("elevation"))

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
    if "latitude" in inputs:
        check_site("latitude", given["latitude"], inputs["latitude"].astype(np.float32),
                   masks.get("latitude"))
    if "longitude" in inputs:
        inputs["longitude"] = wrap_longitude(inputs["longitude"])
        check_site("longitude", given["longitude"], inputs["longitude"],
                   masks.get("longitude"))
    if pvlib and "p" in inputs:
        inputs["p"] = inputs["p"].astype(np.float64) / 100.0  # Pa to hPa

    if no2 is None:
        no2 = 0.0002
    else:
        a, mask = numeric("no2", no2)
        if a.ndim != 0:
            raise ValueError("no2 must be one number for the whole call")
        if mask is not None:
            raise ValueError("no2 is missing (masked or NA)")
        no2 = float(a)
    given["no2"] = np.float64(no2)
    names["no2"] = "no2"

    if threads is None:
        threads = 0
    else:
        threads = operator.index(threads)
        if not 0 <= threads <= _MOST_THREADS:
            raise ValueError(f"threads must be None, 0 (every core) or 1 to {_MOST_THREADS}, "
                             f"not {threads}")

    shapes = {names[k]: a.shape for k, a in inputs.items()}
    shapes.update((name, m.shape) for name, m in masks.items())
    listed = ", ".join(f"{name} {s}" for name, s in shapes.items() if len(s))
    shape = _broadcast_shape(shapes.values())
    if shape is None:
        raise ValueError(f"the inputs do not broadcast to one shape: {listed}")
    count = int(np.prod(shape, dtype=object))
    if count * 4 * (len(OUTPUTS) + len(PLANE_OUTPUTS) + 2) >= 2**63:
        raise ValueError(f"the inputs broadcast to shape {shape}, {count} records, more than "
                         f"an array can hold: {listed}")
    if index is not None and shape != (len(index),):
        raise ValueError(
            f"with pandas times the inputs must broadcast to the times' length "
            f"{len(index)}, not to {shape}; give numpy datetime64 times for a grid"
        )
    views = {k: np.broadcast_to(a, shape) for k, a in inputs.items()}

    try:
        values, codes, texts, replaced = _clearsky.evaluate(
            list(shape), views, sun, water, "beta" if tname == "beta" else tname,
            45.0, 0.0, 0.0, no2, threads, plane, transposition,
        )
    except MemoryError:
        raise MemoryError(f"no memory for the results of {count} records, the inputs' "
                          f"broadcast shape {shape}: {listed}") from None
    texts = list(texts)

    def status_of(where, text):
        """Gives the records where `where` holds the status `text`."""
        if where.any():
            if text not in texts:
                texts.append(text)
            codes[where] = texts.index(text)

    def by_combination(bits, order, prefix):
        """Gives each record whose `bits` are set the status `prefix` and the names of
        `order` whose bits are set."""
        for combination in np.unique(bits[bits != 0]):
            listed = [name for k, name in enumerate(order) if int(combination) >> k & 1]
            status_of(bits == combination, prefix + ", ".join(listed))

    spoilt = np.zeros(shape, dtype=bool)  # records whose values become NaN

    # Missing elements: the record is not modelled, and what its hidden values would have
    # been replaced by does not count.
    if masks:
        order = list(masks)
        which = np.zeros(shape, dtype=np.uint32)
        for k, name in enumerate(order):
            which |= np.broadcast_to(masks[name], shape).astype(np.uint32) << np.uint32(k)
        by_combination(which, order, "missing: ")
        spoilt |= which != 0
        replaced[spoilt] = 0

    # Values that the model's rules replaced.
    notes = []
    if on_invalid != "ignore" and replaced.any():
        input_names = _clearsky.INPUT_NAMES
        argument = {field: names[k] for k, field in _LIBRARY_FIELD.items() if k in names}
        if tname != "beta":
            argument["beta"] = f"beta from {tname}"

        def lookup(field):
            key = next((k for k, f in _LIBRARY_FIELD.items() if f == field and k in names),
                       None)
            if key is None:
                return field, None, None
            shown = np.broadcast_to(given[key], shape)
            stored = None
            if key in views and key != "aod":
                stored = views[key] if key != "elevation_m" else np.broadcast_to(
                    (given[key] / 1000.0).astype(np.float32), shape)
                stored = stored.astype(np.float32)
            if key == "no2":
                stored = np.broadcast_to(np.float32(given[key]), shape)
            return argument[field], shown, stored

        parts = replacements(replaced, input_names, lookup, pascal=pvlib)
        if on_invalid == "raise":
            raise ValueError("; ".join(text for _, text in parts))
        if on_invalid == "nan":
            # the fields by the arguments that gave them, in the order of the bits
            order = [argument.get(field, field) for field in input_names]
            by_combination(replaced, order, "invalid: ")
            spoilt |= replaced != 0
        else:
            notes += [text for _, text in parts]
    outputs = OUTPUTS + (PLANE_OUTPUTS if plane else ())
    return _finish(values, outputs, codes, texts, spoilt, index, shape, notes, on_invalid,
                   pvlib)


def _finish(values, outputs, codes, texts, spoilt, index, shape, notes, on_invalid, pvlib):
    """The results `outputs` of `irradiance` from the values and statuses of the records;
    `notes` are what the call's warning says."""
    result = {name: values[_FIELD_INDEX[field], ...] for name, field in outputs}
    if spoilt.any():
        for name, _ in outputs:
            result[name][spoilt] = np.nan

    if pvlib:
        ok = codes == 0
        night = codes == texts.index("sun below horizon")
        clipped = np.zeros(shape, dtype=bool)
        for name in result:
            v = result[name].astype(np.float64)
            if name in _IRRADIANCES:
                below = ok & (v < 0)
                clipped |= below
                v[below | (night & ~spoilt)] = 0.0
            result[name] = v
        n = int(clipped.sum())
        if n:
            notes.append(f"a negative irradiance clipped at 0 in {n} record{'s' * (n > 1)}")

    if on_invalid != "ignore" and notes:
        warn("; ".join(notes))

    if index is not None:
        columns = [name for name, _ in outputs]
        if pvlib:
            frame = pd.DataFrame({name: result[name] for name in columns}, index=index)
        else:
            # the values' block as the frame's own, without a copy
            order = [_FIELD_INDEX[field] for _, field in outputs]
            block = values[order].T if order != sorted(order) else values.T
            frame = pd.DataFrame(block, index=index, columns=columns, copy=False)
        frame["status"] = pd.Categorical.from_codes(codes, pd.Index(texts))
        return frame
    result["status"] = _clearsky.status_texts(codes, texts)
    return result


# The geometry columns of pvlib_clearsky, after ghi, dni and dhi.
_PVLIB_GEOMETRY = ("apparent_zenith", "zenith", "apparent_elevation", "azimuth", "dni_extra",
                   "airmass")


def pvlib_clearsky(times, latitude, longitude, altitude=0, *, pressure=None, **kwargs):
    """Clear-sky GHI, DNI and DHI in pvlib's conventions, as a DataFrame shaped like the one
    of ``pvlib.location.Location(latitude, longitude, altitude=altitude).get_clearsky(times)``.

    The call is :func:`irradiance` with ``conventions="pvlib"``: ``pressure`` in Pa, results
    in float64, 0 at night (the sun below the horizon) and never below 0 (a negative value of
    the model at a low sun is clipped at 0, counted in the call's warning).

    Parameters
    ----------
    times : pandas.DatetimeIndex, or times that make one
        Times of the records (times without a zone are taken as UT).
    latitude, longitude : float or array_like
        Site latitude and longitude [degrees], north and east positive.
    altitude : float or array_like, default 0
        Site elevation above sea level [m].
    pressure : float or array_like, optional
        Station pressure [Pa]; missing: estimated from the site's elevation and latitude.
    **kwargs
        The other arguments of :func:`irradiance`: the turbidity (``beta``, ``aod500`` or
        ``aod550``), the water vapour (``precipitable_water`` [cm], or ``temp_air`` and
        ``relative_humidity``), ``ozone``, ``albedo``, ``on_invalid``, ``threads`` and so on.

    Returns
    -------
    pandas.DataFrame
        Columns ``ghi``, ``dni`` and ``dhi`` [W/m^2], as ``get_clearsky`` has them, then the
        sun's geometry as ``Location.get_solarposition`` names it (``apparent_zenith``,
        ``zenith``, ``apparent_elevation``, ``azimuth`` [degrees]) with ``dni_extra``
        [W/m^2] and ``airmass`` [-], and with ``surface_tilt`` or ``surface_azimuth`` the
        plane's ``aoi`` and ``poa_*``; float64, indexed like ``times``. The irradiances are
        NaN where the record is not modelled (rejected, or missing or invalid inputs).

    Examples
    --------
    >>> import pandas as pd, clearsky
    >>> times = pd.date_range("2008-06-21", periods=24, freq="h", tz="Europe/Madrid")
    >>> cs = clearsky.pvlib_clearsky(times, 40.4, -3.7, 667, aod550=0.1,
    ...                              precipitable_water=1.5, pressure=93900)
    >>> list(cs.columns[:3]), cs.dtypes.unique().tolist(), float(cs.ghi.min())
    (['ghi', 'dni', 'dhi'], [dtype('float64')], 0.0)
    """
    if "conventions" in kwargs:
        raise TypeError("pvlib_clearsky() takes no conventions: they are pvlib's")
    if not isinstance(times, (pd.DatetimeIndex, pd.Series)):
        times = pd.DatetimeIndex([times] if np.ndim(times) == 0 else np.ravel(times))
    frame = irradiance(times, latitude=latitude, longitude=longitude, altitude=altitude,
                       pressure=pressure, conventions="pvlib", **kwargs)
    plane = [name for name, _ in PLANE_OUTPUTS if name in frame.columns]
    return frame[["ghi", "dni", "dhi"] + list(_PVLIB_GEOMETRY) + plane]
