"""The inputs of clearsky.irradiance as the records take them: numbers with the elements that
are missing, pandas series aligned on the times, the ranges of the site, and the report of the
values that the model's rules replace."""

import numpy as np
import pandas as pd


class InputWarning(UserWarning):
    """Inputs that the model's rules replaced by a default or a limit (each named with the
    number of records and the rule), or results changed by the pvlib conventions."""


def numeric(name, value, index=None):
    """`value` as a float32 or float64 array (other numbers converted without loss), and a
    bool array of its missing elements (masked elements of a numpy masked array, NA of a
    pandas nullable array), or None when none is missing.

    With `index` (the pandas index of the times), a pandas Series is aligned on it: taken as
    it is when its index equals `index`, reordered when it holds the same labels in another
    order; any other index is an error."""
    if isinstance(value, pd.DataFrame):
        raise TypeError(f"{name} must be a number, an array or a Series, not a DataFrame")
    if isinstance(value, pd.Series):
        if index is not None and not value.index.equals(index):
            why = _misalignment(value.index, index)
            if why is not None:
                raise ValueError(
                    f"the index of {name} differs from the index of times ({why}): give a "
                    "Series on the same index (or a numpy array, taken in the order of the "
                    "times)"
                )
            value = value.reindex(index)
        # Only a nullable dtype has missing values of its own; the NaN of a float Series is an
        # ordinary value, for the model's rules as in a numpy array.
        value = value.array if pd.api.types.is_extension_array_dtype(value.dtype) else value.to_numpy()
    mask = None
    if isinstance(value, np.ma.MaskedArray):
        mask = np.ma.getmaskarray(value)
        value = np.ma.getdata(value)
    elif isinstance(value, pd.api.extensions.ExtensionArray):
        if value.dtype.kind not in "iuf":
            raise TypeError(
                f"{name} must be a number or an array of numbers, not dtype {value.dtype}"
            )
        mask = np.asarray(value.isna(), dtype=bool)
        wide = value.dtype.kind == "f" and getattr(value.dtype, "itemsize", 8) == 8
        value = value.to_numpy(dtype=np.float64 if wide or value.dtype.kind in "iu"
                               else np.float32, na_value=0)
    a = np.asarray(value)
    kind = a.dtype.kind
    if kind not in "iuf":
        raise TypeError(
            f"{name} must be a number or an array of numbers, not dtype {a.dtype}"
        )
    if kind in "iu":
        a = a.astype(np.float64)
    elif a.dtype.itemsize not in (4, 8):
        a = a.astype(np.float32)
    elif not a.dtype.isnative:
        a = a.astype(a.dtype.newbyteorder("="))
    if mask is not None and not mask.any():
        mask = None
    return a, mask


def _misalignment(labels, index):
    """Why a Series on `labels` cannot be put in the order of the times' `index`, or None
    when it can (the same labels, each once, in another order)."""
    if len(labels) != len(index):
        return f"{len(labels)} labels, the times {len(index)}"
    for which, idx in (("its", labels), ("the times'", index)):
        if not idx.is_unique:
            twice = idx[idx.duplicated()][0]
            return (f"{which} index holds {twice} more than once, so that its order cannot "
                    "be matched")
    outside = ~labels.isin(index)
    if outside.any():
        return f"{labels[outside][0]} is not among the times"
    return None


def number(v):
    """A value as a message shows it: the shortest decimal that gives it back in its own
    precision (a float32 0.6 is 0.6), without a trailing ".0"."""
    text = str(v if isinstance(v, np.floating) else np.float64(v))
    return text[:-2] if text.endswith(".0") else text


# The site's ranges, as clearsky-batch checks its options (each a closed range, in the unit of
# the argument): a value outside, or not a number, is an error and not a replacement.
SITE_RANGES = {
    "latitude": (-90.0, 90.0, "degrees"),
    "longitude": (-360.0, 180.0, "degrees"),
    "elevation": (-1.0, 100.0, "km"),
    "altitude": (-1000.0, 100000.0, "m"),
}


def check_site(name, given, stored, mask):
    """Raises ValueError when an element of `stored` (the float32 values of the record, in the
    model's unit) lies outside the site's range; `given` holds the values as given and `mask`
    (or None) the missing elements, which are not checked."""
    low, high, unit = SITE_RANGES[name]
    if name == "altitude":
        low, high = low / 1000.0, high / 1000.0  # stored in km
    bad = ~((stored >= low) & (stored <= high))
    if mask is not None:
        bad &= ~np.broadcast_to(mask, bad.shape)
    if not bad.any():
        return
    v = np.ravel(np.broadcast_to(given, bad.shape))[np.flatnonzero(np.ravel(bad))[0]]
    low, high, _ = SITE_RANGES[name]
    hint = ""
    if name == "longitude":
        hint = " (180 to 360 are taken as -180 to 0)"
        high = 360.0
    elif name == "elevation" and v > high:
        hint = ": is it in metres? (give altitude in metres)"
    count = int(bad.sum())
    raise ValueError(
        f"{name} must be from {number(low)} to {number(high)} {unit}{hint}, not {number(v)}"
        + (f" ({count} values)" if count > 1 else "")
    )


def wrap_longitude(lon):
    """Longitudes above 180 up to 360 degrees as the same meridians from -180 to 0: the float32
    value less 360, which is exact (both lie within a factor of two)."""
    lon = np.asarray(lon, dtype=np.float32)
    east = (lon > 180) & (lon <= 360)
    if east.any():
        lon = np.where(east, lon - np.float32(360), lon)
    return lon


def _is_nan(v):
    return np.isnan(v)


def _always(v):
    return np.ones(np.shape(v), dtype=bool)


# The rules by which the model replaces a record's value, by the library's name of the field:
# (test on the float32 values the record held, what the rule does, a hint for a value given in
# another unit: a test on the value as given and its text). A replaced value takes the first
# rule whose test holds.
def _rules(field, pascal):
    p_unit = "Pa" if pascal else "hPa"
    p_low, p_high, p_std = ("10000", "110000", "101325") if pascal else ("100", "1100", "1013.25")
    if pascal:
        p_low_hint = (lambda g: 100 <= g <= 1100, "is it in hPa?")
        p_high_hint = (lambda g: False, "")
    else:
        p_low_hint = (lambda g: 10 <= g < 100, "is it in kPa?")
        p_high_hint = (lambda g: g >= 10000, "is it in Pa?")
    exponent = [
        (lambda v: np.isnan(v), "not a number replaced by 1.3", None),
        (lambda v: v < -1, "below -1 replaced by 1.3", None),
        (lambda v: v < 0, "from -1 to 0 replaced by 0", None),
        (_always, "above 2.5 replaced by 2.5", None),
    ]
    albedo = lambda default: [  # noqa: E731
        (_is_nan, f"not a number replaced by {default}", None),
        (_always, f"outside 0 to 1 replaced by {default}", None),
    ]
    table = {
        "p": [
            (_is_nan, f"not a number replaced by {p_std}", None),
            (lambda v: v > 1100, f"above {p_high} {p_unit} replaced by {p_std}", p_high_hint),
            (_always, f"below {p_low} {p_unit} replaced by the estimate from the site's "
             "elevation and latitude", p_low_hint),
        ],
        "uo": [
            (_is_nan, "not a number replaced by 0.3", None),
            (_always, "outside 0 to 0.6 atm-cm replaced by 0.3",
             (lambda g: g >= 100, "is it in Dobson units? (1 atm-cm is 1000 DU)")),
        ],
        "no2": [
            (_is_nan, "not a number replaced by 0.0002", None),
            (_always, "outside 0 to 0.1 atm-cm replaced by 0.0002", None),
        ],
        "beta": [(_always, "above 1.1 replaced by 1.1", None)],
        "alfa1": exponent,
        "alfa2": exponent,
        "pi01": albedo(0.95),
        "pi02": albedo(0.9),
        "rog": [
            (_is_nan, "not a number replaced by 0.2", None),
            (lambda v: v < 0, "below 0 replaced by 0.2", None),
            (_always, "above 1 replaced by 1", (lambda g: 1 < g <= 100, "is it in %?")),
        ],
        "year": [(_always, "below 0 replaced by 2008", None)],
    }
    return table.get(field, [(_always, "outside its range replaced by its default", None)])


def replacements(replaced, input_names, lookup, pascal=False):
    """The report of the replaced values: a list of (argument, text), one text for each rule
    that replaced values, such as "pressure 84000 above 1100 hPa replaced by 1013.25 in 8760
    records: is it in Pa?", or for a field derived from another argument (the argument
    "beta from aod550") "aod550 3 gives a beta above 1.1 replaced by 1.1 in 1 record".

    `replaced` holds each record's bit set of the replaced fields (bit k: `input_names[k]`);
    `lookup(field)` gives, for the library's name of a field, the argument that gave it, its
    values as given and its float32 values as the record held them (or None), each broadcast
    to the records' shape."""
    parts = []
    flat = np.ravel(replaced)
    present = int(np.bitwise_or.reduce(flat)) if flat.size else 0
    for bit, field in enumerate(input_names):
        if not present >> bit & 1:
            continue
        hit = (flat & np.uint32(1 << bit)) != 0
        count = int(hit.sum())
        argument, shown, stored = lookup(field)
        shown_hit = None if shown is None else np.ravel(shown)[hit]
        stored_hit = None if stored is None else np.ravel(stored)[hit]
        left = np.ones(count, dtype=bool)
        for test, text, hint in _rules(field, pascal and field == "p"):
            if stored_hit is None:
                now = left.copy() if test is _always else np.zeros(count, dtype=bool)
            else:
                now = left & np.asarray(test(stored_hit), dtype=bool)
            n = int(now.sum())
            if not n:
                continue
            left &= ~now
            line = argument
            g = None
            if shown_hit is not None:
                g = shown_hit[np.flatnonzero(now)[0]]
                field_name, _, source = argument.partition(" from ")
                if source:
                    # a field derived from another argument ("beta from aod550"): the value
                    # shown is that argument's, and gave the field that the rule replaced
                    line = f"{source} {number(g)} gives a {field_name}"
                else:
                    line += f" {number(g)}"
            line += f" {text} in {n} record{'s' * (n > 1)}"
            if hint is not None and g is not None and hint[0](g):
                line += f": {hint[1]}"
            parts.append((argument, line))
            if not left.any():
                break
    return parts


def caller_level():
    """The `stacklevel` of `warnings.warn`, called in the package, that names the caller of
    the package: the frame that called its outermost frame (a grid's blocks are evaluated
    through xarray, called by the package in turn)."""
    import os
    import sys

    here = os.path.dirname(os.path.abspath(__file__)) + os.sep
    level, outermost, frame = 2, 1, sys._getframe(2)
    while frame is not None:
        if frame.f_code.co_filename.startswith(here):
            outermost = level
        frame, level = frame.f_back, level + 1
    return outermost + 1


def warn(text, category=None):
    """Issues an InputWarning (or a warning of `category`) for the caller of the package."""
    import warnings

    warnings.warn((category or InputWarning)(text), stacklevel=caller_level())
