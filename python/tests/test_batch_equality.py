"""clearsky.irradiance gives, for the same single-precision inputs, the digits of the built
clearsky-batch: the records of the table program's equality table with the console, each
through both. Date rows are given to the table program as ISO times of universal time ("Z")
and to the package as the same instants (numpy, or pandas times in their own zone)."""

import re

import numpy as np
import pandas as pd
import pytest

import clearsky
from conftest import f32, shown

RESULTS = {
    "tau550": "tau550",
    "taua": "taua",
    "dni": "DNI",
    "dhi": "Dif",
    "ghi": "Glo",
    "beam_illuminance": "blum",
    "diffuse_illuminance": "dlum",
    "beam_par": "bpar",
    "diffuse_par": "dpar",
    "global_par": "gpar",
}

# The geometry keys and their columns of clearsky-batch --geometry, and the plane's.
GEOMETRY = {
    "azimuth": "azimuth",
    "zenith": "zenith",
    "apparent_elevation": "apparent_elevation",
    "dni_extra": "dni_extra",
    "airmass": "airmass",
    "earth_sun_distance": "radius",
}
PLANE = {k: k for k in ("aoi", "poa_global", "poa_direct", "poa_sky_diffuse",
                        "poa_ground_diffuse", "poa_par", "poa_illuminance")}

# Planes of the equality runs: none, and one for each sky model.
PLANES = [None, ("30", "170", "isotropic"), ("45", "200", "haydavies"), ("20", "135", "perez")]

# The table program's column for each argument of irradiance.
COLUMN = {
    "apparent_zenith": "z",
    "ozone": "uo",
    "beta": "beta",
    "aod500": "aod500",
    "aod550": "aod550",
    "alpha1": "alfa1",
    "alpha2": "alfa2",
    "pi01": "pi01",
    "pi02": "pi02",
    "precipitable_water": "w",
    "temp_air": "t",
    "relative_humidity": "rh",
    "pressure": "p",
    "albedo": "rog",
}

ZENITH_ROW = ["apparent_zenith", "ozone", "beta", "alpha1", "alpha2", "pi01", "pi02",
              "precipitable_water", "pressure", "albedo"]

# name, table program options, the same as scalar arguments, record columns, records.
# A date record begins with its UT time for the table program and its time for the package.
CONFIGS = [
    ("typed zenith, water and pressure", ["--no2", "0.0003"], {"no2": "0.0003"},
     ZENITH_ROW, [
         ["30", "0.3", "0.1", "1.3", "1.3", "0.95", "0.9", "1.5", "1013.25", "0.2"],
         # ozone, turbidity, aerosol, pressure and albedo all outside their ranges
         ["60", "0.6", "2", "-1.5", "3", "1.01", "-0.1", "0.5", "1200", "1.2"],
         ["0", "0.25", "0", "-1", "-0.5", "0", "1", "0", "1100", "0"],
         # a pressure below 100 hPa is estimated from the site
         ["90", "0.59", "0.3", "2.5", "0", "0.9", "0.85", "10", "50", "-0.1"],
         ["91", "0.3", "0.1", "1.3", "1.3", "0.95", "0.9", "1.5", "1013", "0.2"],
         ["-0.5", "0.3", "0.1", "1.3", "1.3", "0.95", "0.9", "1.5", "1013", "0.2"],
         ["30", "0.3", "-0.1", "1.3", "1.3", "0.95", "0.9", "1.5", "1013", "0.2"],
         ["30", "0.3", "0.1", "1.3", "1.3", "0.95", "0.9", "-1", "1013", "0.2"],
         ["30", "0.3", "0.1", "1.3", "1.3", "0.95", "0.9", "10.5", "1013", "0.2"],
         ["45", "0.28", "0.05", "0.5", "1.8", "0.99", "0.7", "3.2", "850", "0.15"],
     ]),
    ("typed zenith, water from t and rh, estimated pressure",
     ["--set", "uo=0.32", "--set", "rog=0.25"], {"ozone": "0.32", "albedo": "0.25"},
     ["relative_humidity", "apparent_zenith", "temp_air", "beta"], [
         ["50", "30", "15", "0.1"],
         ["10", "20", "80", "0.1"],
         ["50", "20", "-70", "0.1"],
         ["50", "20", "70", "0.1"],
         ["100", "20", "45", "0.1"],
         ["100", "85", "0", "0.2"],
         ["0", "30", "20", "0.1"],
         ["150", "30", "20", "-0.1"],
         ["60", "89.5", "25", "1.5"],
     ]),
    ("date, water from t and rh, typed pressure",
     ["--latitude", "37.1", "--longitude", "-2.4", "--elevation", "0.5", "--set", "rog=0.25"],
     {"latitude": "37.1", "longitude": "-2.4", "elevation": "0.5", "albedo": "0.25"},
     ["ozone", "beta", "temp_air", "relative_humidity", "pressure"], [
         ["2008-06-21T11:30Z", "0.3", "0.1", "25", "40", "1013"],
         ["2008-06-20T23:30Z", "0.3", "0.1", "18", "70", "1010"],
         ["2008-12-31T22:45Z", "0.3", "0.1", "5", "80", "1020"],
         ["2007-12-31T23:15Z", "0.3", "0.1", "5", "80", "99.9"],
         ["2008-03-20T08:00Z", "0.35", "0.2", "12", "55", "1200"],
         ["2010-09-15T15:15Z", "0.3", "0.3", "22", "45", "1005"],
         ["2008-06-21T09:00Z", "0.3", "0.1", "80", "10", "1013"],
         ["2008-06-21T07:00Z", "0.3", "0.1", "20", "50", "1013"],
     ]),
    ("date, typed water, estimated pressure",
     ["--latitude", "-33.9", "--longitude", "18.4", "--elevation", "0.05"],
     {"latitude": "-33.9", "longitude": "18.4", "elevation": "0.05"},
     ["beta", "precipitable_water", "alpha1"], [
         ["2008-12-21T10:00Z", "0.08", "2.1", "1.1"],
         ["2008-06-21T10:00Z", "0.08", "1.2", "1.5"],
         ["2000-01-01T12:00Z", "0.05", "0.8", "1.3"],
         ["2012-03-15T05:30Z", "0.12", "1.8", "0.9"],  # just after sunrise
         ["2012-03-15T18:15Z", "0.12", "1.8", "0.9"],
         ["2012-03-15T20:00Z", "0.12", "1.8", "0.9"],
         ["2012-03-16T01:00Z", "0.12", "1.8", "0.9"],
         ["2012-03-15T12:00Z", "-0.1", "1.8", "0.9"],
         ["2012-03-16T11:00Z", "0.12", "1.8", "0.9"],
     ]),
    ("typed zenith, optical depth at 550 nm", ["--set", "uo=0.3", "--set", "p=1013.25"],
     {"ozone": "0.3", "pressure": "1013.25"},
     ["apparent_zenith", "aod550", "alpha2", "precipitable_water"], [
         ["30", "0.2", "1.3", "1.5"],
         ["60", "0.05", "0.7", "2.5"],
         ["45", "2", "1.3", "1.5"],  # a beta above 1.1, limited
         ["30", "-0.1", "1.3", "1.5"],
         ["30", "nan", "1.3", "1.5"],
         ["95", "0.2", "1.3", "1.5"],
     ]),
    ("date, optical depth at 500 nm", ["--latitude", "40.4", "--longitude", "-3.7"],
     {"latitude": "40.4", "longitude": "-3.7"},
     ["aod500", "temp_air", "relative_humidity"], [
         ["2008-06-21T12:00Z", "0.15", "25", "40"],
         ["2008-06-21T06:00Z", "0.3", "18", "70"],
         ["2008-06-21T22:00Z", "0.15", "20", "50"],
         ["2008-06-21T13:00Z", "-0.01", "25", "40"],
     ]),
    # The antimeridian: 180 is the same meridian as -180, but not the same record (the
    # longitude enters the sun's position as it is), so neither side may wrap it.
    ("date at longitude 180", ["--latitude", "-16.5", "--longitude", "180"],
     {"latitude": "-16.5", "longitude": "180"},
     ["beta", "precipitable_water"], [
         ["2008-06-21T00:00Z", "0.1", "1.5"],
         ["2008-12-21T23:10Z", "0.08", "2.5"],
         ["2008-03-20T03:30Z", "0.2", "1"],
         ["2008-09-22T20:45Z", "0.1", "1.5"],
         ["2008-06-21T12:00Z", "0.1", "1.5"],
     ]),
    # The package gets these times in their zone of +2 h and converts them to UT itself.
    ("zoned times, typed water and pressure",
     ["--latitude", "52.5", "--longitude", "13.4", "--elevation", "0.03"],
     {"latitude": "52.5", "longitude": "13.4", "altitude": "30"},
     ["beta", "precipitable_water", "pressure"], [
         [("2008-06-21T08:30:00Z", "2008-06-21T10:30+02:00"), "0.1", "1.5", "1013"],
         [("2008-06-21T21:45:30Z", "2008-06-21T23:45:30+02:00"), "0.1", "1.5", "1013"],
         [("2008-02-29T23:05:00Z", "2008-03-01T01:05+02:00"), "0.2", "0.9", "990"],
         [("2009-12-31T11:00:00Z", "2009-12-31T13:00:00+02:00"), "0.05", "0.7", "1025"],
     ]),
]


def table_text(columns, records, dated):
    header = (["time"] if dated else []) + [COLUMN[c] for c in columns]
    lines = [",".join(header)]
    for r in records:
        cells = list(r)
        if dated and isinstance(cells[0], tuple):
            cells[0] = cells[0][0]
        lines.append(",".join(cells))
    return "\n".join(lines) + "\n"


def package_times(records):
    first = records[0][0]
    if isinstance(first, tuple):
        return pd.DatetimeIndex([pd.Timestamp(r[0][1]) for r in records])
    return np.array([r[0].rstrip("Z") for r in records], dtype="datetime64[s]")


def scalar(name, text):
    # altitude is given in metres as the number written; the others as their float32
    return float(text) if name == "altitude" else f32(text)


@pytest.mark.parametrize("plane", PLANES, ids=lambda p: p[2] if p else "no plane")
@pytest.mark.parametrize("threads", [1, None])
@pytest.mark.parametrize("config", CONFIGS, ids=[c[0] for c in CONFIGS])
def test_every_value_equals_the_table_program(batch, config, threads, plane):
    name, args, fixed, columns, records = config
    dated = "apparent_zenith" not in columns
    options = args + (["--utc"] if dated else []) + ["--geometry"]
    kwargs = {k: scalar(k, v) if k != "no2" else float(f32(v)) for k, v in fixed.items()}
    if plane:
        options += ["--tilt", plane[0], "--surface-azimuth", plane[1], "--transposition",
                    plane[2]]
        kwargs.update(surface_tilt=f32(plane[0]), surface_azimuth=f32(plane[1]),
                      transposition=plane[2])
    rows = batch(options, table_text(columns, records, dated))
    assert len(rows) == len(records)

    values = [r[1:] if dated else r for r in records]
    for k, column in enumerate(columns):
        kwargs[column] = np.array([f32(v[k]) for v in values], dtype=np.float32)
    if dated:
        kwargs["times"] = package_times(records)
    result = clearsky.irradiance(threads=threads, **kwargs)
    if isinstance(result, pd.DataFrame):
        assert result.index.equals(kwargs["times"])
        result = {k: result[k].to_numpy() for k in result.columns}

    statuses = [row["status"] for row in rows]
    assert list(result["status"]) == statuses
    assert "ok" in statuses and any(s != "ok" for s in statuses)
    keys = dict(RESULTS, **GEOMETRY, **(PLANE if plane else {}))
    assert set(result) == set(keys) | {"apparent_zenith", "status"} | (
        {"poa_diffuse"} if plane else set())
    for i, row in enumerate(rows):
        assert shown(result["apparent_zenith"][i]) == (row["z"] if dated else (
            "" if row["status"].startswith("rejected") else
            shown(kwargs["apparent_zenith"][i]))), i
        for key, column in keys.items():
            assert shown(result[key][i]) == row[column], (i, key)
        if plane and row["poa_global"]:
            # sky and ground together, to the float32 rounding of the global and the beam
            sky_ground = float(row["poa_sky_diffuse"]) + float(row["poa_ground_diffuse"])
            ulp = float(np.spacing(np.float32(row["poa_global"])))
            assert abs(float(result["poa_diffuse"][i]) - sky_ground) <= 2 * ulp + 2e-6, i
    # The night's geometry is there, and the plane's angle when the sun's azimuth is known.
    night = statuses.index("sun below horizon") if "sun below horizon" in statuses else None
    if dated and night is not None:
        assert rows[night]["azimuth"] != "" and rows[night]["dni_extra"] != ""
        assert not plane or rows[night]["aoi"] != ""


def test_plane_per_record_equals_the_table_programs_columns(batch):
    rng = np.random.default_rng(5)
    n = 300
    seconds = rng.integers(0, 365 * 86400, n)
    times = np.datetime64("2021-01-01T00:00:00") + seconds.astype("m8[s]")
    tilt = np.round(rng.uniform(-5, 185, n), 2).astype(str)
    azimuth = np.round(rng.uniform(-10, 370, n), 2).astype(str)
    tilt[:3] = ["nan", "0", "180"]
    azimuth[:3] = ["180", "360", "0"]
    lines = ["time,tilt,surface_azimuth"] + [
        f"{np.datetime_as_string(t)}Z,{a},{b}" for t, a, b in zip(times, tilt, azimuth)]
    args = ["--latitude", "-33.9", "--longitude", "18.4", "--utc", "--set", "beta=0.08",
            "--set", "w=1.2", "--transposition", "perez"]
    rows = batch(args, "\n".join(lines) + "\n")
    result = clearsky.irradiance(
        times, latitude=-33.9, longitude=18.4, beta=0.08, precipitable_water=1.2,
        surface_tilt=np.array([f32(t) for t in tilt]),
        surface_azimuth=np.array([f32(a) for a in azimuth]), transposition="perez")
    statuses = [row["status"] for row in rows]
    assert list(result["status"]) == statuses
    assert statuses[0] == "invalid plane: surface tilt nan not a number"
    assert sum(s == "ok" for s in statuses) > 100
    assert sum(s.startswith("invalid plane") for s in statuses) > 20
    for i, row in enumerate(rows):
        for key, column in dict(RESULTS, **PLANE).items():
            assert shown(result[key][i]) == row[column], (times[i], key)


def test_random_instants_equal_their_date_and_hour_in_the_table_program(batch):
    # numpy splits each instant into its UT date and hour; the table program reads those as
    # year, month, day and hour columns (the hour written so that it reads back as the same
    # float32), the package takes the instant itself
    rng = np.random.default_rng(2)
    seconds = rng.integers(-70 * 365 * 86400, 130 * 365 * 86400, 400)
    times = np.datetime64("1970-01-01T00:00:00") + seconds.astype("m8[s]")
    days = times.astype("datetime64[D]")
    months = times.astype("datetime64[M]")
    years = times.astype("datetime64[Y]")
    hours = ((times - days).astype(np.int64) / 3600.0).astype(np.float32)
    lines = ["year,month,day,hour"] + [
        f"{y.astype(int) + 1970},{m.astype(int) % 12 + 1},"
        f"{(d - m.astype('datetime64[D]')).astype(int) + 1},"
        f"{np.format_float_positional(h)}"
        for y, m, d, h in zip(years, months, days, hours)]
    args = ["--utc", "--latitude", "10", "--longitude", "20", "--set", "beta=0.1",
            "--set", "w=1.5", "--geometry"]
    rows = batch(args, "\n".join(lines) + "\n")
    result = clearsky.irradiance(times, latitude=10, longitude=20, beta=0.1,
                                 precipitable_water=1.5)
    assert list(result["status"]) == [row["status"] for row in rows]
    assert (result["status"] == "ok").sum() > 150
    for i, row in enumerate(rows):
        assert shown(result["apparent_zenith"][i]) == row["z"], (times[i], i)
        for key, column in dict(RESULTS, **GEOMETRY).items():
            assert shown(result[key][i]) == row[column], (times[i], key)


# The table program's name of each replaced input, as the package names the argument.
ARGUMENT = {column: name for name, column in COLUMN.items() if name != "apparent_zenith"}
ARGUMENT.update(uo="ozone", alfa1="alpha1", alfa2="alpha2", no2="no2")


@pytest.mark.parametrize("config", CONFIGS, ids=[c[0] for c in CONFIGS])
def test_replaced_inputs_are_those_of_the_table_program(batch, config):
    # --replaced names in each row the inputs that a rule replaced; the package's
    # on_invalid="nan" names the same ones as its arguments, "warn" counts them, "raise"
    # refuses the call, and "ignore" gives the values of the table program
    name, args, fixed, columns, records = config
    dated = "apparent_zenith" not in columns
    rows = batch(args + (["--utc"] if dated else []) + ["--replaced"],
                 table_text(columns, records, dated))
    kwargs = {k: scalar(k, v) if k != "no2" else float(f32(v)) for k, v in fixed.items()}
    values = [r[1:] if dated else r for r in records]
    for k, column in enumerate(columns):
        kwargs[column] = np.array([f32(v[k]) for v in values], dtype=np.float32)
    if dated:
        kwargs["times"] = package_times(records)
    turbidity = next(k for k in ("beta", "aod500", "aod550") if k in kwargs)

    def argument(column):
        return f"beta from {turbidity}" if column == "beta" and turbidity != "beta" else \
            ARGUMENT[column]

    replaced = [row["replaced"].split() for row in rows]
    nan = clearsky.irradiance(on_invalid="nan", **kwargs)
    ignored = clearsky.irradiance(on_invalid="ignore", **kwargs)
    for i, row in enumerate(rows):
        status = list(nan["status"])[i]
        if replaced[i]:
            # in the order of the library's table of inputs, as the table program lists them
            assert status == "invalid: " + ", ".join(argument(c) for c in replaced[i]), i
            assert np.isnan(np.asarray(nan["ghi"])[i])
        else:
            assert status == row["status"], i
        assert shown(np.asarray(ignored["ghi"])[i]) == row["Glo"], i
    counts = {}
    for names in replaced:
        for c in names:
            counts[argument(c)] = counts.get(argument(c), 0) + 1
    if not counts:
        return
    with pytest.warns(clearsky.InputWarning) as caught:
        clearsky.irradiance(**kwargs)
    assert len(caught) == 1
    text = str(caught[0].message)

    def said(arg):
        """How the warning begins the text of `arg`: a beta from an optical depth is told by
        the optical depth that gave it."""
        field, _, source = arg.partition(" from ")
        return rf"{re.escape(source)} \S+ gives a {field}" if source else rf"{re.escape(arg)} \S+"

    for arg, n in counts.items():
        found = [int(m) for m in re.findall(rf"(?:^|; ){said(arg)} .*? in (\d+) records?", text)]
        assert sum(found) == n, (arg, text)
    with pytest.raises(ValueError, match=said(next(iter(counts)))):
        clearsky.irradiance(on_invalid="raise", **kwargs)
