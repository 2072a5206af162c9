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

#: The values on a tilted plane, after OUTPUTS when a plane is given. ``poa_diffuse``, sky and
#: ground together, is not one of the library's values (None): it is ``poa_global`` less
#: ``poa_direct``, so that the two add up to ``poa_global``.
PLANE_OUTPUTS = (
    ("aoi", "aoi"),
    ("poa_global", "poa_global"),
    ("poa_direct", "poa_direct"),
    ("poa_diffuse", None),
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
    "poa_diffuse": "W m-2",
    "poa_sky_diffuse": "W m-2",
    "poa_ground_diffuse": "W m-2",
    "poa_par": "W m-2",
    "poa_illuminance": "klux",
}


#: The results that may be left out (``outputs=``), by group: the sun's geometry, the
#: illuminance and PAR (the plane's too), the aerosol optical depths. The others (the zenith
#: angle as evaluated, DNI, DHI, GHI, the plane's irradiances and its angle of incidence) are
#: always given.
OUTPUT_GROUPS = {
    "geometry": ("azimuth", "zenith", "apparent_elevation", "dni_extra", "airmass",
                 "earth_sun_distance"),
    "illuminance_par": ("beam_illuminance", "diffuse_illuminance", "beam_par", "diffuse_par",
                        "global_par", "poa_par", "poa_illuminance"),
    "aod": ("tau550", "taua"),
}


def output_groups(outputs):
    """The groups of OUTPUT_GROUPS that ``outputs=`` asks for (None: all), as a tuple."""
    if outputs is None:
        return tuple(OUTPUT_GROUPS)
    if isinstance(outputs, str):
        outputs = (outputs,)
    try:
        asked = tuple(outputs)
    except TypeError:
        raise TypeError("outputs must be a list of the groups "
                        f"{', '.join(map(repr, OUTPUT_GROUPS))}, not {outputs!r}") from None
    unknown = [g for g in asked if g not in OUTPUT_GROUPS]
    if unknown:
        raise ValueError(f"outputs may list {', '.join(map(repr, OUTPUT_GROUPS))}, not "
                         f"{', '.join(map(repr, unknown))}")
    return tuple(g for g in OUTPUT_GROUPS if g in asked)


def output_names(plane, groups=tuple(OUTPUT_GROUPS)):
    """The result keys, in their order, with or without a plane and with the optional groups
    `groups` (status not included)."""
    left_out = {n for g, names in OUTPUT_GROUPS.items() if g not in groups for n in names}
    return [name for name, _ in OUTPUTS + (PLANE_OUTPUTS if plane else ())
            if name not in left_out]


# The atmosphere's arguments: with none of them given, every input that the typical
# atmosphere has comes from it.
_ATMOSPHERE = ("beta", "aod500", "aod550", "alpha1", "alpha2", "pi01", "pi02", "ozone",
               "precipitable_water", "temp_air", "relative_humidity", "pressure", "albedo")

# The inputs that the typical atmosphere (or a climatology) gives, by argument, with the
# library's field; the turbidity comes as the optical depth at 550 nm.
_TYPICAL_FIELDS = (("ozone", "uo"), ("aod550", "beta"), ("alpha1", "alfa1"),
                   ("alpha2", "alfa2"), ("precipitable_water", "w"), ("pressure", "p"),
                   ("albedo", "rog"))

_FIELD_INDEX = {name: k for k, name in enumerate(_clearsky.VALUE_NAMES)}

# The results that are irradiances (or illuminances): 0 at night with the pvlib conventions,
# and never below 0 there.
_IRRADIANCES = ("dni", "dhi", "ghi", "beam_illuminance", "diffuse_illuminance", "beam_par",
                "diffuse_par", "global_par", "poa_global", "poa_direct", "poa_diffuse",
                "poa_sky_diffuse", "poa_ground_diffuse", "poa_par", "poa_illuminance")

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
        # Units coarser than ns are checked before the conversion to ns, which would wrap
        # around; the finer ones (ps, fs, as) hold only times within the range.
        if a.size and np.datetime_data(a.dtype)[0] not in ("ns", "ps", "fs", "as"):
            _check_time_range(a)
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
    apparent_zenith=None,
    zenith=None,
    latitude=None,
    longitude=None,
    altitude=None,
    elevation=None,
    beta=None,
    aod500=None,
    aod550=None,
    alpha1=None,
    alpha2=None,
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
    climatology=None,
    outputs=None,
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

    With ``times`` and no input of the atmosphere (none of ``beta``, ``aod500``, ``aod550``,
    ``alpha1``, ``alpha2``, ``pi01``, ``pi02``, ``ozone``, ``precipitable_water``,
    ``temp_air``, ``relative_humidity``, ``pressure``, ``albedo``), each record takes the
    typical atmosphere of its site and UT date (:func:`typical_atmosphere`): ozone, the AOD
    at 550 nm with both Angstrom exponents, the water, the pressure and the albedo. With some
    given, only a missing turbidity and a missing water vapour come from it, and the others
    keep their defaults. A frame's ``attrs["atmosphere"]`` says which inputs came from it
    (and from a ``climatology``).

    Parameters
    ----------
    times : pandas.DatetimeIndex or Series, numpy.datetime64, datetime or Timestamp, optional
        Times of the records; the sun's position is derived from them and the site. Times
        with a time zone are converted to universal time (UT); times without one are taken
        as UT. Each becomes year, month, day and the hour of the day in UT (seconds of the
        day / 3600, in double, then float32), as ``clearsky-batch`` reads an ISO time
        ending in ``Z``. Give either ``times`` or ``apparent_zenith``.
    apparent_zenith : array_like, optional
        Apparent solar zenith angle [degrees], refraction included, used as given (no
        refraction is added): pvlib's ``solpos["apparent_zenith"]``. Outside 0 to 90 the
        record is not modelled.
    zenith : array_like, optional
        Deprecated spelling of ``apparent_zenith``, taken as the apparent zenith angle
        (FutureWarning): the result ``zenith``, and pvlib's ``solpos["zenith"]``, are the
        true zenith angle, which gives another sky.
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
        then ``aod * wavelength[um] ** alpha2``. Give at most one of ``beta``, ``aod500``
        and ``aod550``; none: the typical atmosphere's AOD at 550 nm (or the climatology's).
    alpha1, alpha2 : array_like, default 1.3
        Angstrom wavelength exponents below and above 0.7 um [-] (the model's ``alfa1``,
        ``alfa2``). Below -1: 1.3; -1 to 0: 0; above 2.5: 2.5.
    pi01, pi02 : array_like, default 0.95 and 0.9
        Aerosol single-scattering albedos below and above 0.7 um [-]; outside 0 to 1 the
        default.
    ozone : array_like, default 0.3
        Reduced ozone vertical pathlength [atm-cm]; outside 0 to 0.6: 0.3.
    no2 : float, default 0.0002
        Reduced NO2 vertical pathlength [atm-cm], one value for the call; outside 0 to 0.1:
        0.0002.
    precipitable_water : array_like, optional
        Precipitable water [cm]; outside 0 to 10 rejects the record. Neither it nor
        ``temp_air`` and ``relative_humidity``: the typical atmosphere's (or the
        climatology's).
    temp_air, relative_humidity : array_like, optional
        Air temperature [degC] and relative humidity [%], from which the precipitable water
        is derived instead; the temperature also enters the refraction of a derived sun
        position. A temperature at or below -70 or above 70, or a derived water above 10
        cm, rejects the record. Give ``precipitable_water`` or both of these, or neither.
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
        Sky-diffuse model of the plane: a sky of uniform radiance; Hay and Davies [2]_;
        Perez et al. [1]_ (all-sites composite coefficients) with the model's own air mass
        and extraterrestrial irradiance. Only with a plane.
    climatology : clearsky.Climatology, optional
        Monthly grids of the atmosphere: every input of the atmosphere that the call does not
        give comes from the climatology where it holds the variable (its values at each
        record's site and time, :meth:`Climatology.values`), else from the typical
        atmosphere. Needs ``times``.
    outputs : list of str, optional
        The optional groups of results to give, among ``"geometry"`` (``azimuth``,
        ``zenith``, ``apparent_elevation``, ``dni_extra``, ``airmass``,
        ``earth_sun_distance``), ``"illuminance_par"`` (the illuminance and PAR values, the
        plane's too) and ``"aod"`` (``tau550``, ``taua``); None: all. The library does not
        compute the groups left out (the geometry, with a plane, excepted), which are absent
        from the results; the other results keep their bits.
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
          ``poa_direct``, ``poa_diffuse`` (sky and ground: ``poa_direct + poa_diffuse``
          equals ``poa_global`` in the results' precision), ``poa_sky_diffuse``,
          ``poa_ground_diffuse`` [W/m^2]; ``poa_par``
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
        An unknown keyword, or an argument that is not numeric (times that are not times); a
        ``climatology`` that is not a :class:`Climatology`; ``outputs`` that is not a list.
    ValueError
        Shapes that do not broadcast, or to more records than an array holds; both or
        neither of ``times`` and a zenith angle; more than one of ``beta``, ``aod500``,
        ``aod550``; ``precipitable_water`` with ``temp_air``/``relative_humidity``, or one
        of these two alone; a zenith angle without the turbidity or the water vapour, or
        with a climatology (no date for the typical atmosphere); an unknown group of
        ``outputs``; an array ``no2``; NaT in ``times``, or times
        outside 1678-01-01 to 2262-04-10; a site value out of range; a pandas Series on
        another index than the times'; ``threads`` outside 0 to 4096; ``transposition``
        without a plane; a replaced value with ``on_invalid="raise"``.
    MemoryError
        No memory for the results.

    Warns
    -----
    clearsky.InputWarning
        Values that the model's rules replaced (``on_invalid="warn"``), and negative
        irradiances clipped with ``conventions="pvlib"``.
    FutureWarning
        ``zenith=`` given: it is taken as the apparent zenith angle.

    References
    ----------
    .. [1] R. Perez, P. Ineichen, R. Seals, J. Michalsky and R. Stewart, "Modeling daylight
       availability and irradiance components from direct and global irradiance", Solar
       Energy 44 (5), 271-289 (1990).
    .. [2] J. E. Hay and J. A. Davies, "Calculation of the solar radiation incident on an
       inclined surface", in J. E. Hay and T. K. Won (eds.), Proceedings of the First
       Canadian Solar Radiation Data Workshop, Ministry of Supply and Services Canada,
       Toronto, 59-72 (1980).

    Examples
    --------
    >>> import clearsky
    >>> r = clearsky.irradiance(apparent_zenith=30, beta=0.1, ozone=0.3,
    ...                         precipitable_water=1.5, pressure=1013.25)
    >>> float(r["ghi"])
    888.1177978515625

    From the site and the time alone:

    >>> import pandas as pd
    >>> times = pd.date_range("2021-06-21 14:00", periods=3, freq="h", tz="UTC")
    >>> sky = clearsky.irradiance(times, latitude=39.74, longitude=-105.18, altitude=1829,
    ...                           outputs=[])
    >>> list(sky.columns)
    ['apparent_zenith', 'dni', 'dhi', 'ghi', 'status']
    >>> sky.attrs["atmosphere"].split(":")[0]
    'typical atmosphere of the site and date'
    """
    if zenith is not None:
        warn_zenith()
    call = _collect(
        times, zenith=zenith, apparent_zenith=apparent_zenith, latitude=latitude,
        longitude=longitude, altitude=altitude, elevation=elevation, beta=beta, aod500=aod500,
        aod550=aod550, alpha1=alpha1, alpha2=alpha2, pi01=pi01, pi02=pi02, ozone=ozone,
        no2=no2, precipitable_water=precipitable_water, temp_air=temp_air,
        relative_humidity=relative_humidity, pressure=pressure, albedo=albedo,
        surface_tilt=surface_tilt, surface_azimuth=surface_azimuth,
        transposition=transposition, climatology=climatology, outputs=outputs,
        threads=threads, on_invalid=on_invalid, conventions=conventions,
    )
    values, statuses, replaced = _evaluate(call, _library_fields(call))
    spoilt = _missing(call, statuses, replaced)
    notes = _replacement_notes(call, statuses, replaced, spoilt)
    return _finish(call, values, statuses, spoilt, notes)


def warn_zenith():
    """The FutureWarning of ``zenith=``, for the caller of the package."""
    warn("zenith= is taken as the apparent zenith angle (refraction included), whereas the "
         "result zenith, and pvlib's solar position zenith, is the true one: give "
         "apparent_zenith= instead (zenith= will be removed)", FutureWarning)


class _Call:
    """The inputs of one call of `irradiance` as its records take them."""

    def __init__(self):
        self.inputs = {}  # record field: array
        self.names = {}  # record field: the argument that gave it
        self.given = {}  # record field: the values as given, before a change of unit or a wrap
        self.masks = {}  # argument: its missing elements
        self.index = None  # the pandas index of the times, or None
        self.sun = self.water = self.turbidity = None  # how the record gets each
        self.no2 = 0.0002
        self.threads = 0
        self.plane = False
        self.transposition = "isotropic"
        self.on_invalid = "warn"
        self.pvlib = False
        self.groups = tuple(OUTPUT_GROUPS)  # the optional outputs asked for
        self.typical = ()  # the arguments taken from the typical atmosphere
        self.climatology = ()  # the arguments taken from the climatology
        self.source = None  # the climatology
        self.shape = ()
        self.listed = ""  # the shapes of the arguments, for messages
        self.wanted = {}  # the optional parts of the evaluation by name; absent: computed

    def put(self, field, name, value):
        """Takes `value` of the argument `name` as the record field `field`."""
        self.inputs[field], mask = numeric(name, value, self.index)
        self.given[field] = self.inputs[field]
        self.names[field] = name
        if mask is not None:
            self.masks[name] = mask

    @property
    def outputs(self):
        names = set(output_names(self.plane, self.groups))
        return tuple(o for o in OUTPUTS + (PLANE_OUTPUTS if self.plane else ())
                     if o[0] in names)

    def typical_bits(self):
        """The bit set of the library's inputs that the typical atmosphere gives."""
        fields = dict(_TYPICAL_FIELDS)
        bits = 0
        for name in self.typical:
            bits |= 1 << _clearsky.INPUT_NAMES.index(fields[name])
        return bits

    def atmosphere(self):
        """The line that says where the atmosphere's inputs came from, or None."""
        return atmosphere_line(self.climatology, self.typical, self.source)


def _collect(times, *, zenith, apparent_zenith, latitude, longitude, altitude, elevation,
             beta, aod500, aod550, alpha1, alpha2, pi01, pi02, ozone, no2, precipitable_water,
             temp_air, relative_humidity, pressure, albedo, surface_tilt, surface_azimuth,
             transposition, climatology, outputs, threads, on_invalid, conventions):
    """The arguments of `irradiance` checked and converted into the records' fields."""
    if on_invalid not in _ON_INVALID:
        raise ValueError(f"on_invalid must be one of {', '.join(map(repr, _ON_INVALID))}, "
                         f"not {on_invalid!r}")
    if conventions not in _CONVENTIONS:
        raise ValueError(f"conventions must be 'exact' or 'pvlib', not {conventions!r}")
    call = _Call()
    call.on_invalid = on_invalid
    call.pvlib = conventions == "pvlib"

    zname, z = _pick("zenith angle", zenith=zenith, apparent_zenith=apparent_zenith)
    if times is not None and z is not None:
        raise ValueError(f"give times or {zname}, not both")
    if times is None and z is None:
        raise ValueError("give times (the sun is derived) or apparent_zenith (a zenith angle)")
    if times is not None:
        call.inputs["time"], call.index = _times_ns(times)
        call.names["time"] = "times"
        call.sun = "date"
    else:
        call.put("z", zname, z)
        call.sun = "zenith"

    call.groups = output_groups(outputs)
    given = dict(beta=beta, aod500=aod500, aod550=aod550, alpha1=alpha1, alpha2=alpha2,
                 pi01=pi01, pi02=pi02, ozone=ozone, precipitable_water=precipitable_water,
                 temp_air=temp_air, relative_humidity=relative_humidity, pressure=pressure,
                 albedo=albedo)
    tname, tvalue = _pick("turbidity", beta=beta, aod500=aod500, aod550=aod550)
    has_water = not (precipitable_water is None and temp_air is None
                     and relative_humidity is None)
    call.climatology, typical = atmosphere_sources(
        [a for a in _ATMOSPHERE if given[a] is not None], climatology)
    if (typical or call.climatology) and times is None:
        if climatology is not None:
            raise ValueError("a climatology needs times: with apparent_zenith there is no "
                             "date")
        if tname is None:
            raise ValueError("give the turbidity: beta, aod500 or aod550 (with apparent_zenith "
                             "there is no date for the typical atmosphere)")
        raise ValueError("give the water vapour: precipitable_water, or temp_air and "
                         "relative_humidity (with apparent_zenith there is no date for the "
                         "typical atmosphere)")
    if tname is not None:
        call.turbidity = tname
        call.put("beta" if tname == "beta" else "aod", tname, tvalue)
    else:
        call.turbidity = "beta"  # the typical atmosphere's, or the climatology's, below

    if has_water:
        _collect_water(call, precipitable_water, temp_air, relative_humidity)
    else:
        call.water = "given"
    _collect_site(call, latitude, longitude, altitude, elevation)
    if call.climatology:
        _from_climatology(call, climatology)
    call.typical = typical
    for field, name, value in (
        ("alfa1", "alpha1", alpha1),
        ("alfa2", "alpha2", alpha2),
        ("uo", "ozone", ozone),
        ("pi01", "pi01", pi01),
        ("pi02", "pi02", pi02),
        ("p", "pressure", pressure),
        ("rog", "albedo", albedo),
        ("tilt", "surface_tilt", surface_tilt),
        ("surface_azimuth", "surface_azimuth", surface_azimuth),
    ):
        if value is not None:
            call.put(field, name, value)
    if call.pvlib and "p" in call.inputs:
        call.inputs["p"] = call.inputs["p"].astype(np.float64) / 100.0  # Pa to hPa

    call.plane = surface_tilt is not None or surface_azimuth is not None
    if transposition is not None:
        if transposition not in TRANSPOSITIONS:
            raise ValueError(f"transposition must be one of {', '.join(TRANSPOSITIONS)}, "
                             f"not {transposition!r}")
        if not call.plane:
            raise ValueError(f"transposition={transposition!r} is the sky model of a plane: "
                             "give surface_tilt or surface_azimuth with it")
        call.transposition = transposition

    if no2 is not None:
        a, mask = numeric("no2", no2)
        if a.ndim != 0:
            raise ValueError("no2 must be one number for the whole call")
        if mask is not None:
            raise ValueError("no2 is missing (masked or NA)")
        call.no2 = float(a)
    call.given["no2"] = np.float64(call.no2)
    call.names["no2"] = "no2"

    if threads is not None:
        call.threads = operator.index(threads)
        if not 0 <= call.threads <= _MOST_THREADS:
            raise ValueError(f"threads must be None, 0 (every core) or 1 to {_MOST_THREADS}, "
                             f"not {call.threads}")
    _collect_shape(call)
    return call


_CLIMATOLOGY_FIELDS = {"ozone": "uo", "aod550": "aod", "alpha1": "alfa1", "alpha2": "alfa2",
                       "precipitable_water": "w", "albedo": "rog"}


def atmosphere_sources(given, climatology=None):
    """The arguments of the atmosphere that a call with the arguments `given` (names) takes
    from `climatology` and from the typical atmosphere, as two tuples.

    With a climatology, or with no argument of the atmosphere given, every input the call
    does not give comes from the climatology where it holds the variable, else from the
    typical atmosphere; otherwise only the turbidity and the water, which have no default
    of their own, when they are not given."""
    given = set(given)
    has_turbidity = bool(given & {"beta", "aod500", "aod550"})
    has_water = bool(given & {"precipitable_water", "temp_air", "relative_humidity"})
    if climatology is None and given & set(_ATMOSPHERE):
        wanted = (["aod550"] if not has_turbidity else []) + (
            ["precipitable_water"] if not has_water else [])
    else:
        wanted = [a for a, _ in _TYPICAL_FIELDS if a not in given
                  and not (a == "aod550" and has_turbidity)
                  and not (a == "precipitable_water" and has_water)]
    held = ()
    if climatology is not None:
        from .climatology import Climatology, VARIABLES

        if not isinstance(climatology, Climatology):
            raise TypeError("climatology must be a clearsky.Climatology, not "
                            f"{type(climatology).__name__}")
        held = {c for v in climatology.variables for c in VARIABLES[v][1]}
    taken = tuple(a for a in wanted if a in held)
    return taken, tuple(a for a in wanted if a not in held)


def atmosphere_line(taken, typical, climatology=None):
    """The line of a result's ``attrs["atmosphere"]`` that says which inputs came from the
    climatology and which from the typical atmosphere, or None when the call gave them all."""
    parts = []
    if taken:
        parts.append(f"climatology {climatology.source}: {', '.join(taken)}")
    if typical:
        parts.append(f"typical atmosphere of the site and date: {', '.join(typical)}")
    return "; ".join(parts) or None


def _from_climatology(call, climatology):
    """Puts the climatology's values of the arguments `call.climatology` into the records."""
    call.source = climatology
    # the site and the times of every record, broadcast to the records' shape
    keys = ["time", "latitude", "longitude", "elevation", "elevation_m"]
    shapes = [call.inputs[k].shape for k in keys if k in call.inputs]
    shapes += [m.shape for m in call.masks.values()]
    shape = _broadcast_shape(shapes)
    if shape is None or (call.index is not None and shape != (len(call.index),)):
        return  # the shapes are named in the error that follows

    def site(key, default):
        if key not in call.inputs:
            return np.full(shape, default)
        v = np.broadcast_to(call.inputs[key], shape).astype(np.float64)
        mask = call.masks.get(call.names[key])
        return np.where(np.broadcast_to(mask, shape), 0.0, v) if mask is not None else v

    if "elevation_m" in call.inputs:
        metres = site("elevation_m", 0.0)
    else:
        metres = site("elevation", 0.0).astype(np.float32).astype(np.float64) * 1000.0
    times = np.broadcast_to(call.inputs["time"], shape).ravel().view("datetime64[ns]")
    frame = climatology.values(times, site("latitude", 45.0).ravel(),
                               site("longitude", 0.0).ravel(), metres.ravel())
    for name in call.climatology:
        field = _CLIMATOLOGY_FIELDS[name]
        value = frame[name].to_numpy().reshape(shape)
        if call.index is not None:
            value = pd.Series(value, index=call.index)
        call.put(field, name, value)
        if field == "aod":
            call.turbidity = "aod550"


def _collect_water(call, precipitable_water, temp_air, relative_humidity):
    """The water vapour: given, or derived from the temperature and humidity."""
    if precipitable_water is not None:
        if temp_air is not None or relative_humidity is not None:
            raise ValueError(
                "give precipitable_water, or temp_air and relative_humidity, not both"
            )
        call.water = "given"
        call.put("w", "precipitable_water", precipitable_water)
    elif temp_air is not None and relative_humidity is not None:
        call.water = "temperature_humidity"
        call.put("t", "temp_air", temp_air)
        call.put("rh", "relative_humidity", relative_humidity)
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


def _collect_site(call, latitude, longitude, altitude, elevation):
    """The site: values out of range are errors, longitudes east of 180 the meridians west."""
    ename, evalue = _pick("site elevation", altitude=altitude, elevation=elevation)
    if ename == "altitude":
        call.put("elevation_m", "altitude", evalue)
        metres = call.inputs["elevation_m"] = call.inputs["elevation_m"].astype(np.float64)
        check_site("altitude", call.given["elevation_m"],
                   (metres / 1000.0).astype(np.float32), call.masks.get("altitude"))
    elif ename == "elevation":
        call.put("elevation", "elevation", evalue)
        check_site("elevation", call.given["elevation"],
                   call.inputs["elevation"].astype(np.float32), call.masks.get("elevation"))
    if latitude is not None:
        call.put("latitude", "latitude", latitude)
        check_site("latitude", call.given["latitude"],
                   call.inputs["latitude"].astype(np.float32), call.masks.get("latitude"))
    if longitude is not None:
        call.put("longitude", "longitude", longitude)
        call.inputs["longitude"] = wrap_longitude(call.inputs["longitude"])
        check_site("longitude", call.given["longitude"], call.inputs["longitude"],
                   call.masks.get("longitude"))


def _collect_shape(call):
    """The broadcast shape of the records, which pandas times must have as their length."""
    shapes = {call.names[k]: a.shape for k, a in call.inputs.items()}
    shapes.update((name, m.shape) for name, m in call.masks.items())
    call.listed = ", ".join(f"{name} {s}" for name, s in shapes.items() if len(s))
    shape = _broadcast_shape(shapes.values())
    if shape is None:
        raise ValueError(f"the inputs do not broadcast to one shape: {call.listed}")
    count = int(np.prod(shape, dtype=object))
    if count * 4 * (len(OUTPUTS) + len(PLANE_OUTPUTS) + 2) >= 2**63:
        raise ValueError(f"the inputs broadcast to shape {shape}, {count} records, more than "
                         f"an array can hold: {call.listed}")
    if call.index is not None and shape != (len(call.index),):
        raise ValueError(
            f"with pandas times the inputs must broadcast to the times' length "
            f"{len(call.index)}, not to {shape}; give numpy datetime64 times for a grid"
        )
    call.shape = shape


class _Statuses:
    """Each record's status, as codes into a list of texts."""

    def __init__(self, codes, texts):
        self.codes = codes
        self.texts = list(texts)

    def give(self, where, text):
        """Gives the records where `where` holds the status `text`."""
        if where.any():
            if text not in self.texts:
                self.texts.append(text)
            self.codes[where] = self.texts.index(text)

    def by_combination(self, bits, order, prefix):
        """Gives each record whose `bits` are set the status `prefix` and the names of `order`
        whose bits are set."""
        for combination in np.unique(bits[bits != 0]):
            listed = [name for k, name in enumerate(order) if int(combination) >> k & 1]
            self.give(bits == combination, prefix + ", ".join(listed))

    def of(self, text):
        """Where the records have the status `text`."""
        if text not in self.texts:
            return np.zeros(self.codes.shape, dtype=bool)
        return self.codes == self.texts.index(text)


def _library_fields(call):
    """The library's values that the results of `call` are made of, in their order."""
    return [field for _, field in call.outputs if field is not None]


def _evaluate(call, fields, statuses=True):
    """The library's values `fields` of the records (float32, one row per field in their
    order; the others are not written), their statuses (None without `statuses`) and their
    bit sets of replaced inputs."""
    count = int(np.prod(call.shape, dtype=object))
    views = {k: np.broadcast_to(a, call.shape) for k, a in call.inputs.items()}
    typical = call.typical_bits()
    try:
        values, codes, texts, replaced, *_ = _clearsky.evaluate(
            list(call.shape), views, call.sun, call.water, call.turbidity,
            45.0, 0.0, 0.0, call.no2, call.threads, call.plane, call.transposition,
            typical=typical,
            geometry="geometry" in call.groups and call.wanted.get("geometry", True),
            aod="aod" in call.groups and call.wanted.get("aod", True),
            illuminance_par=("illuminance_par" in call.groups
                             and call.wanted.get("illuminance_par", True)),
            rows=[_FIELD_INDEX[field] for field in fields],
            statuses=statuses,
        )
    except MemoryError:
        raise MemoryError(f"no memory for the results of {count} records, the inputs' "
                          f"broadcast shape {call.shape}: {call.listed}") from None
    return values, _Statuses(codes, texts) if statuses else None, replaced


def _missing(call, statuses, replaced):
    """The records with a missing element, which are not modelled: their status says which
    arguments, and what their hidden values would have been replaced by does not count.
    Returns where the records' values become NaN."""
    spoilt = np.zeros(call.shape, dtype=bool)
    if call.masks:
        order = list(call.masks)
        which = np.zeros(call.shape, dtype=np.uint32)
        for k, name in enumerate(order):
            which |= (np.broadcast_to(call.masks[name], call.shape).astype(np.uint32)
                      << np.uint32(k))
        statuses.by_combination(which, order, "missing: ")
        spoilt |= which != 0
        replaced[spoilt] = 0
    return spoilt


def _replacement_notes(call, statuses, replaced, spoilt):
    """What becomes of the values that the model's rules replaced, by `on_invalid`: the texts
    of the call's warning ("warn"), a ValueError ("raise"), the records' values NaN with the
    status "invalid: " ("nan", which adds to `spoilt`), or nothing ("ignore")."""
    if call.on_invalid == "ignore" or not replaced.any():
        return []
    input_names = _clearsky.INPUT_NAMES
    names = call.names
    argument = {field: names[k] for k, field in _LIBRARY_FIELD.items() if k in names}
    if call.turbidity != "beta":
        argument["beta"] = f"beta from {call.turbidity}"

    def lookup(field):
        key = next((k for k, f in _LIBRARY_FIELD.items() if f == field and k in names), None)
        if key is None:
            return field, None, None
        shown = np.broadcast_to(call.given[key], call.shape)
        stored = None
        if key == "elevation_m":
            stored = (call.given[key] / 1000.0).astype(np.float32)
        elif key == "no2":
            stored = np.float32(call.given[key])
        elif key in call.inputs and key != "aod":
            stored = call.inputs[key].astype(np.float32)
        if stored is not None:
            stored = np.broadcast_to(stored, call.shape)
        return argument[field], shown, stored

    parts = replacements(replaced, input_names, lookup, pascal=call.pvlib)
    if call.on_invalid == "raise":
        raise ValueError("; ".join(text for _, text in parts))
    if call.on_invalid == "nan":
        # the fields by the arguments that gave them, in the order of the bits
        order = [argument.get(field, field) for field in input_names]
        statuses.by_combination(replaced, order, "invalid: ")
        spoilt |= replaced != 0
        return []
    return [text for _, text in parts]


def _plane_diffuse(poa_global, poa_direct):
    """The diffuse irradiance on the plane, sky and ground together: ``poa_global`` less
    ``poa_direct``, the exact difference of their float32 values rounded once to the results'
    precision. In float64 ``poa_direct + poa_diffuse`` is then ``poa_global`` exactly; in
    float32 too, except where the exact difference lies halfway between two floats, whose
    sum with ``poa_direct`` no float32 can make ``poa_global``: it is then half a unit in
    the last place away, the nearest that float32 holds."""
    # Of float32 values, the float64 difference is exact.
    diffuse = np.subtract(poa_global, poa_direct, dtype=np.float64)
    return diffuse.astype(poa_global.dtype)


def _finish(call, values, statuses, spoilt, notes):
    """The results of `irradiance` from the values (one row for each library field of the
    results, in their order) and statuses of the records; `notes` are what the call's warning
    says."""
    outputs = call.outputs
    library = [(name, field) for name, field in outputs if field is not None]
    result = {name: values[k, ...] for k, (name, _) in enumerate(library)}
    if spoilt.any():
        for name in result:
            result[name][spoilt] = np.nan
    if call.pvlib:
        result = {name: v.astype(np.float64) for name, v in result.items()}
    if call.plane:
        result["poa_diffuse"] = _plane_diffuse(result["poa_global"], result["poa_direct"])

    if call.pvlib:
        # 0 at night and never below 0: the records of the other statuses are NaN already
        ok = statuses.codes == 0
        night = statuses.of("sun below horizon")
        clipped = np.zeros(call.shape, dtype=bool)
        for name in _IRRADIANCES:
            if name in result:
                v = result[name]
                below = ok & (v < 0)
                clipped |= below
                v[below | night] = 0.0
        n = int(clipped.sum())
        if n:
            notes.append(f"a negative irradiance clipped at 0 in {n} record{'s' * (n > 1)}")

    if call.on_invalid != "ignore" and notes:
        warn("; ".join(notes))

    codes, texts = statuses.codes, statuses.texts
    if call.index is None:
        result = {name: result[name] for name, _ in outputs}
        result["status"] = _clearsky.status_texts(codes, texts)
        return result
    columns = [name for name, _ in outputs]
    if call.pvlib:
        frame = pd.DataFrame({name: result[name] for name in columns}, index=call.index)
    else:
        # the library's values as the frame's own block, without a copy (its rows are the
        # columns in their order); the package's own column beside it
        frame = pd.DataFrame(values.T, index=call.index, columns=[n for n, _ in library],
                             copy=False)
        if call.plane:
            frame.insert(columns.index("poa_diffuse"), "poa_diffuse", result["poa_diffuse"])
    frame["status"] = pd.Categorical.from_codes(codes, pd.Index(texts))
    line = call.atmosphere()
    if line is not None:
        frame.attrs["atmosphere"] = line
    return frame


# The geometry columns of pvlib_clearsky, after ghi, dni and dhi.
_PVLIB_GEOMETRY = ("apparent_zenith", "zenith", "apparent_elevation", "azimuth", "dni_extra",
                   "airmass")


def _site_of(location):
    """Latitude, longitude and altitude of a pvlib ``Location``-like object."""
    try:
        return location.latitude, location.longitude, getattr(location, "altitude", 0)
    except AttributeError:
        raise TypeError("location must have the attributes latitude and longitude (and "
                        f"altitude [m]), as pvlib's Location: {type(location).__name__} "
                        "has not") from None


def pvlib_clearsky(times, latitude=None, longitude=None, altitude=None, *, location=None,
                   pressure=None, **kwargs):
    """Clear-sky GHI, DNI and DHI in pvlib's conventions, as a DataFrame shaped like the one
    of ``pvlib.location.Location(latitude, longitude, altitude=altitude).get_clearsky(times)``.

    The call is :func:`irradiance` with ``conventions="pvlib"``: ``pressure`` in Pa, results
    in float64, 0 at night (the sun below the horizon) and never below 0 (a negative value of
    the model at a low sun is clipped at 0, counted in the call's warning).

    Parameters
    ----------
    times : pandas.DatetimeIndex, or times that make one
        Times of the records (times without a zone are taken as UT, as pvlib's solar
        position takes them).
    latitude, longitude : float or array_like, or a Location
        Site latitude and longitude [degrees], north and east positive. A pvlib
        ``Location`` (any object with the attributes ``latitude``, ``longitude`` and
        ``altitude`` [m]) as ``latitude`` gives the whole site: ``pvlib_clearsky(times,
        location, ...)``.
    altitude : float or array_like, default 0
        Site elevation above sea level [m].
    location : pvlib.location.Location, optional
        The site, instead of ``latitude``, ``longitude`` and ``altitude``. Its time zone
        ``tz`` is not used: give times with their zone (``times.tz_localize(location.tz)``).
    pressure : float or array_like, optional
        Station pressure [Pa]; missing: estimated from the site's elevation and latitude.
    **kwargs
        The other arguments of :func:`irradiance`: the turbidity (``beta``, ``aod500`` or
        ``aod550``), the water vapour (``precipitable_water`` [cm], or ``temp_air`` and
        ``relative_humidity``), ``ozone``, ``albedo``, ``climatology``, ``outputs``,
        ``on_invalid``, ``threads`` and so on. With no atmosphere given (``pressure``
        included), the typical atmosphere of the site and date, as :func:`irradiance`
        takes it; ``attrs["atmosphere"]`` says so.

    Returns
    -------
    pandas.DataFrame
        Columns ``ghi``, ``dni`` and ``dhi`` [W/m^2], as ``get_clearsky`` has them, then the
        sun's geometry as ``Location.get_solarposition`` names it (``apparent_zenith``,
        ``zenith``, ``apparent_elevation``, ``azimuth`` [degrees]) with ``dni_extra``
        [W/m^2] and ``airmass`` [-] (not with ``outputs`` without ``"geometry"``), and with ``surface_tilt`` or ``surface_azimuth`` the
        plane's ``aoi`` and ``poa_*`` (``poa_global``, ``poa_direct`` and ``poa_diffuse``
        among them, the columns that pvlib's ``ModelChain.run_model_from_poa`` takes);
        float64, indexed like ``times``. The irradiances are NaN where the record is not
        modelled (rejected, or missing or invalid inputs).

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
    if location is None and hasattr(latitude, "latitude"):
        location, latitude = latitude, None
    if location is not None:
        if latitude is not None or longitude is not None or altitude is not None:
            raise ValueError("give the site as a location or as latitude, longitude and "
                             "altitude, not both")
        latitude, longitude, altitude = _site_of(location)
    if latitude is None or longitude is None:
        raise TypeError("pvlib_clearsky() needs the site: latitude and longitude, or a "
                        "location")
    if not isinstance(times, (pd.DatetimeIndex, pd.Series)):
        times = pd.DatetimeIndex([times] if np.ndim(times) == 0 else np.ravel(times))
    frame = irradiance(times, latitude=latitude, longitude=longitude,
                       altitude=0 if altitude is None else altitude, pressure=pressure,
                       conventions="pvlib", **kwargs)
    plane = [name for name, _ in PLANE_OUTPUTS if name in frame.columns]
    # the sun's geometry, apparent_zenith included, as asked for (by default)
    geometry = [name for name in _PVLIB_GEOMETRY if name in frame.columns
                and "geometry" in output_groups(kwargs.get("outputs"))]
    result = frame[["ghi", "dni", "dhi"] + geometry + plane]
    result.attrs = dict(frame.attrs)
    return result
