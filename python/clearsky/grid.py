"""Clear-sky irradiance over xarray grids, lazily and chunk by chunk with Dask."""

import inspect
import warnings

import numpy as np
import pandas as pd

from . import _clearsky
from ._inputs import warn
from ._irradiance import (
    OUTPUTS,
    PLANE_OUTPUTS,
    UNITS,
    _collect,
    _evaluate,
    _missing,
    _plane_diffuse,
    _replacement_notes,
    atmosphere_line,
    atmosphere_sources,
    irradiance,
    output_groups,
    output_names,
    warn_zenith,
)

# The arguments of `irradiance` that a grid may give, and the Dataset names read for them.
_ARGUMENTS = tuple(
    name
    for name in inspect.signature(irradiance).parameters
    if name not in ("threads", "conventions")
)
_DATASET_NAMES = {"time": "times"}
_SIGNATURE = inspect.signature(irradiance)
_COLLECTED = set(inspect.signature(_collect).parameters)

# The library's name of each result, and the results that need each optional part of the
# evaluation: the geometry, the broadband optical depth, the illuminance and PAR.
_LIBRARY_NAMES = dict(OUTPUTS + PLANE_OUTPUTS)
# The results that are made of others.
_PARTS = {"poa_diffuse": ("poa_global", "poa_direct")}
_GEOMETRY = {"azimuth", "zenith", "apparent_elevation", "dni_extra", "airmass",
             "earth_sun_distance"}
_ILLUMINANCE_PAR = {"beam_illuminance", "diffuse_illuminance", "beam_par", "diffuse_par",
                    "global_par", "poa_par", "poa_illuminance"}

_LONG_NAMES = {
    "apparent_zenith": "solar zenith angle as evaluated, refraction included",
    "tau550": "aerosol optical depth at 550 nm",
    "taua": "broadband aerosol optical depth",
    "dni": "direct normal irradiance",
    "dhi": "diffuse horizontal irradiance",
    "ghi": "global horizontal irradiance",
    "beam_illuminance": "beam horizontal illuminance",
    "diffuse_illuminance": "diffuse horizontal illuminance",
    "beam_par": "beam horizontal photosynthetically active radiation",
    "diffuse_par": "diffuse horizontal photosynthetically active radiation",
    "global_par": "global horizontal photosynthetically active radiation",
    "azimuth": "solar azimuth, clockwise from north",
    "zenith": "true solar zenith angle, without refraction",
    "apparent_elevation": "apparent solar elevation",
    "dni_extra": "extraterrestrial normal irradiance",
    "airmass": "relative optical air mass",
    "earth_sun_distance": "sun-earth distance factor",
    "aoi": "angle of incidence on the plane",
    "poa_global": "global irradiance on the plane",
    "poa_direct": "beam irradiance on the plane",
    "poa_diffuse": "diffuse irradiance on the plane, sky and ground",
    "poa_sky_diffuse": "sky diffuse irradiance on the plane",
    "poa_ground_diffuse": "ground-reflected irradiance on the plane",
    "poa_par": "global photosynthetically active radiation on the plane",
    "poa_illuminance": "global illuminance on the plane",
    "status": "ok, rejected: causes, sun below horizon, zenith out of range, or invalid "
    "plane: causes",
}


def _block(*arrays, names, scalars, threads, outputs):
    """One block: the results `outputs` of `irradiance` as a tuple of arrays, with only the
    parts of the evaluation that they need (each value has the bits that `irradiance` gives
    it)."""
    kwargs = dict(zip(names, arrays))
    kwargs.update(scalars)
    if "times" in kwargs:
        kwargs["times"] = np.asarray(kwargs["times"])
    bound = _SIGNATURE.bind(threads=threads, **kwargs)
    bound.apply_defaults()
    arguments = {k: v for k, v in bound.arguments.items() if k in _COLLECTED}
    call = _collect(arguments.pop("times", None), **arguments)
    asked = set(outputs)
    call.wanted = {
        "geometry": bool(asked & _GEOMETRY),
        "aod": "taua" in asked,
        "illuminance_par": bool(asked & _ILLUMINANCE_PAR),
    }
    # Only the library's values that the outputs are made of are written, one row each.
    fields = []
    for name in outputs:
        for part in _PARTS.get(name, (name,)):
            field = _LIBRARY_NAMES.get(part)
            if field is not None and field not in fields:
                fields.append(field)
    # The statuses only where a result or a rule reads them.
    values, statuses, replaced = _evaluate(
        call, fields, statuses="status" in outputs or bool(call.masks)
        or call.on_invalid == "nan")
    spoilt = _missing(call, statuses, replaced)
    notes = _replacement_notes(call, statuses, replaced, spoilt)
    if call.on_invalid != "ignore" and notes:
        warn("; ".join(notes))
    if spoilt.any():
        values[:, spoilt] = np.nan
    rows = {field: values[k] for k, field in enumerate(fields)}

    return tuple(
        _clearsky.status_texts(statuses.codes, statuses.texts) if name == "status"
        else _plane_diffuse(rows["poa_global"], rows["poa_direct"]) if name == "poa_diffuse"
        else rows[_LIBRARY_NAMES[name]]
        for name in outputs
    )


def _one_block(*arrays, **kwargs):
    """`_block` for a single output, which apply_ufunc takes as an array, not a tuple."""
    return _block(*arrays, **kwargs)[0]


def _universal_times(times):
    """Times of a coordinate with a time zone (which xarray holds as objects) as datetime64 of
    universal time, as irradiance takes them; other times as they are."""
    import xarray as xr

    if times.dtype != object or times.ndim != 1 or times.name not in times.coords:
        return times
    index = times.coords[times.name].to_index()
    if not isinstance(index, pd.DatetimeIndex) or index.tz is None:
        return times
    return xr.DataArray(index.tz_convert("UTC").tz_localize(None).to_numpy(), dims=times.dims,
                        coords=times.coords, name=times.name)


def irradiance_dataset(data=None, *, chunks=None, threads=None, variables=None, **inputs):
    """Clear-sky irradiance over an xarray grid, lazily with Dask-backed inputs.

    The inputs are those of :func:`clearsky.irradiance`, by the same names and in the same
    units, as xarray DataArrays (broadcast against each other by their dimension names) or
    scalars. They are found in ``data`` and in the keyword arguments (a keyword wins): a
    data variable or coordinate named like an argument is that argument, and the coordinate
    ``time`` gives ``times`` (with a time zone, the universal times of its instants). Other
    variables of ``data`` are not read. For a map, give the coordinates ``latitude`` and
    ``longitude`` (degrees); they broadcast against ``time`` into a grid of records, each
    evaluated as :func:`clearsky.irradiance` evaluates it, with the same float32 results.

    With Dask-backed inputs the result stays lazy: each block of the broadcast grid is
    computed on its own when the result is computed (``xarray.apply_ufunc`` with
    ``dask="parallelized"``), on whatever scheduler or cluster is active, so a grid larger
    than memory is computed piece by piece.

    Parameters
    ----------
    data : xarray.Dataset, optional
        Variables and coordinates named like the arguments of :func:`clearsky.irradiance`
        (``time``, ``latitude``, ``longitude``, ``beta``, ``ozone``,
        ``precipitable_water``, ...).
    chunks : dict, optional
        Block lengths by dimension name (``{"latitude": 10, "longitude": 20}``), each a
        dimension of the inputs and a whole number from 1 up: every DataArray input,
        coordinates included, is made Dask-backed with these chunks, so that even a grid
        spanned by coordinates alone is computed lazily, block by block.
    threads : int, optional
        Threads for each block. None: one per core for data in memory, 1 for each block of
        Dask-backed data (Dask runs the blocks in parallel itself).
    variables : sequence of str, optional
        The results to compute, by their names below (``status`` among them); None: all
        those of ``outputs``. Only the parts of the evaluation that they need run: the
        geometry, ``taua``, the illuminance and PAR, and the status texts are skipped when
        none of theirs is asked. Each value has the bits that it has among all results.
    **inputs : xarray.DataArray or scalar
        Arguments of :func:`clearsky.irradiance`; ``times`` may be given as a DataArray of
        datetime64 values.

    Returns
    -------
    xarray.Dataset
        The results of :func:`clearsky.irradiance` (``apparent_zenith``, ``tau550``,
        ``taua``, ``dni``, ``dhi``, ``ghi``, ``beam_illuminance``, ``diffuse_illuminance``,
        ``beam_par``, ``diffuse_par``, ``global_par``, the geometry ``azimuth``,
        ``zenith``, ``apparent_elevation``, ``dni_extra``, ``airmass``,
        ``earth_sun_distance`` and, with ``surface_tilt`` or ``surface_azimuth``, the
        plane's ``aoi`` and ``poa_*``, as float32 with ``units`` and ``long_name``
        attributes, and ``status`` as str) on the broadcast dimensions of the inputs,
        Dask-backed when any input is; with ``variables``, those alone in their order.
        ``outputs=`` leaves groups out as in :func:`clearsky.irradiance`; with inputs of the
        atmosphere from the typical atmosphere or a ``climatology``, ``attrs["atmosphere"]``
        says which.

    Raises
    ------
    TypeError
        An unknown keyword, or ``data`` that is not a Dataset.
    ValueError
        As :func:`clearsky.irradiance`, at the call also for Dask-backed inputs; an
        ``variables`` name that is not a result of these inputs.

    Examples
    --------
    >>> import numpy as np, pandas as pd, xarray as xr, clearsky
    >>> grid = xr.Dataset(coords={
    ...     "time": pd.date_range("2008-06-21T06:00", periods=12, freq="h"),
    ...     "latitude": np.arange(35.0, 44.0, 0.5), "longitude": np.arange(-10.0, 4.0, 0.5)})
    >>> sky = clearsky.irradiance_dataset(grid, beta=0.1, precipitable_water=1.5,
    ...                                   chunks={"latitude": 6})
    >>> sky.ghi.dims, sky.ghi.shape, sky.ghi.chunks is not None
    (('time', 'latitude', 'longitude'), (12, 18, 28), True)
    >>> bool((sky.status == "ok").all())
    True
    """
    import xarray as xr

    unknown = sorted(set(inputs) - set(_ARGUMENTS))
    if unknown:
        raise TypeError(f"irradiance_dataset() got unknown arguments: {', '.join(unknown)}")
    given = {}
    if data is not None:
        if not isinstance(data, xr.Dataset):
            raise TypeError(f"data must be an xarray.Dataset, not {type(data).__name__}")
        for name in list(data.variables):
            argument = _DATASET_NAMES.get(name, name)
            if argument in _ARGUMENTS:
                given[argument] = data[name]
    given.update(inputs)
    if given.get("zenith") is not None:
        warn_zenith()  # once for the call, not for each block
        if given.get("apparent_zenith") is None:
            given["apparent_zenith"] = given.pop("zenith")

    names, arrays, scalars = [], [], {}
    for name, value in given.items():
        if isinstance(value, xr.DataArray):
            if name == "times":
                value = _universal_times(value)
            names.append(name)
            arrays.append(value)
        elif isinstance(value, xr.Dataset):
            raise TypeError(f"{name} must be a DataArray or a scalar, not a Dataset")
        else:
            scalars[name] = value
    if not arrays:
        raise ValueError("no DataArray among the inputs: use clearsky.irradiance")

    if chunks is not None:
        if not isinstance(chunks, dict):
            raise TypeError("chunks must be a dict of block lengths by dimension name")
        for d, c in chunks.items():
            if isinstance(c, bool) or not isinstance(c, (int, np.integer)) or c < 1:
                raise ValueError(
                    f"chunks[{d!r}] must be a whole number of elements from 1 up, not {c!r}"
                )
    lengths = {d: n for a in arrays for d, n in zip(a.dims, a.shape)}
    if chunks is not None:
        unknown = [d for d in chunks if d not in lengths]
        if unknown:
            raise ValueError(f"chunks names {', '.join(map(repr, unknown))}, not a dimension "
                             f"of the inputs ({', '.join(map(str, lengths)) or 'none'})")
    if 0 in lengths.values():
        # No record: the values are never read, and Dask has no block of an empty dimension
        # to split; the inputs become arrays of their shapes that hold no memory.
        arrays = [a.copy(data=np.broadcast_to(np.zeros((), a.dtype), a.shape)) for a in arrays]
    elif chunks is not None:
        arrays = [
            xr.DataArray(a.data, dims=a.dims, coords=a.coords, name=a.name).chunk(
                {d: c for d, c in chunks.items() if d in a.dims}
            )
            for a in arrays
        ]
    plane = any(given.get(k) is not None for k in ("surface_tilt", "surface_azimuth"))
    names_of_results = output_names(plane, output_groups(given.get("outputs"))) + ["status"]
    if variables is None:
        outputs = names_of_results
    else:
        outputs = [variables] if isinstance(variables, str) else list(variables)
        unknown = [o for o in outputs if o not in names_of_results]
        if unknown or not outputs or len(set(outputs)) < len(outputs):
            raise ValueError(
                f"variables must name results, each once, of {', '.join(names_of_results)}"
                f"{', not ' + ', '.join(map(repr, unknown)) if unknown else ''}")
    # The checks of the arguments now, on no records, rather than when the first block is
    # computed.
    _block(*(np.zeros(0, a.dtype) for a in arrays), names=names, scalars=scalars, threads=1,
           outputs=outputs)

    lazy = any(a.chunks is not None for a in arrays)
    if threads is None:
        threads = 1 if lazy else 0
    with warnings.catch_warnings():
        # Coordinates of one dimension each broadcast into a grid of more blocks than any of
        # them has: that is the point, not a fault.
        warnings.filterwarnings("ignore", message="Increasing number of chunks")
        results = xr.apply_ufunc(
            _block if len(outputs) > 1 else _one_block,
            *arrays,
            kwargs={"names": names, "scalars": scalars, "threads": threads,
                    "outputs": outputs},
            output_core_dims=[[]] * len(outputs),
            dask="parallelized",
            output_dtypes=[object if name == "status" else np.float32 for name in outputs],
        )
    if len(outputs) == 1:
        results = (results,)
    dataset = xr.Dataset({name: r for name, r in zip(outputs, results)})
    climatology = given.get("climatology")
    line = atmosphere_line(*atmosphere_sources(
        [k for k, v in given.items() if v is not None], climatology), climatology)
    if line is not None:
        dataset.attrs["atmosphere"] = line
    for name in outputs:
        dataset[name].attrs["long_name"] = _LONG_NAMES[name]
        if name in UNITS:
            dataset[name].attrs["units"] = UNITS[name]
    return dataset
