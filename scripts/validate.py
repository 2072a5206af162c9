#!/usr/bin/python3
"""The model against measured clear skies: four US sites, the clear points of nine days.

Runs the model (the Python package) on the clear points of data/validation with the inputs
of two regimes and writes, into the output directory:

- tables.md and metrics.csv: bias and RMSE in W/m2 and in % of the mean measured value, of
  DNI, DHI and GHI, per site and over all points, this model beside the stored figures of
  the Bird, simplified Solis and Ineichen models on the same points and inputs;
- day-SITE.png: one day per site, measured against modelled, with the residuals;
- scatter-a.png, scatter-b.png: modelled against measured, every clear point.

Regimes (as the points' file describes them):
  a  guessed atmosphere: AOD at 500 nm 0.10, Angstrom exponents 1.3, water 1.5 cm, ozone
     0.3 atm-cm, pressure of the standard atmosphere at the site's elevation, albedo 0.2;
  b  best available: water from measured temperature and humidity, measured pressure and
     albedo (0.2 where the station does not measure it), ozone 0.3 atm-cm, and the AOD at
     500 nm fitted once per day on the clear points' DNI (fit_turbidity): DNI is fitted,
     DHI and GHI are predictions;
  c  as b, with every peer given this model's fitted AOD (this model's figures are b's);
  d  site and time only: a's clear points with the typical atmosphere of the site and date
     (clearsky.typical_atmosphere, passed to irradiance), beside the peers' figures on the
     same inputs computed independently (points_d.csv.gz).

It first checks that the measured values of the points are those of the raw station files,
and that the typical atmosphere gives the independently computed inputs of points_d.csv.gz
to the rounding of single precision and this model's values there to POINT_TOLERANCE.
It exits with status 1 when this model's figures differ from the expected ones
(data/validation/expected.csv) by more than the tolerances below. --write-expected writes
that file from the figures of the model's stored columns in the points' file (the model as
run when the points were chosen), not from the model under test.

    PYTHONPATH=build/python /usr/bin/python3 scripts/validate.py [--out build/validation]
"""

import argparse
import datetime
import json
import os
import sys

import numpy as np
import pandas as pd

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "data", "validation")

MODELS = ("project", "bird", "solis", "ineichen")
MODEL_NAMES = {
    "project": "this model",
    "bird": "Bird",
    "solis": "simplified Solis",
    "ineichen": "Ineichen",
}
COMPONENTS = ("dni", "dhi", "ghi")
REGIMES = ("a", "b", "c")
REGIME_NAMES = {
    "a": "guessed atmosphere",
    "d": "site and time only: the typical atmosphere",
    "b": "best available inputs, turbidity fitted per day on DNI",
    "c": "best available inputs, every model with this model's fitted AOD",
}

# Largest difference [W/m2] allowed between this model's value at a point, with the stored
# inputs and the stored AOD, and the stored value: those inputs and values are stored to
# 0.001, and a water column 0.0005 cm off moves DNI by up to 0.08 W/m2.
POINT_TOLERANCE = 0.1
# Largest differences allowed between this model's figures, with its own fit of the AOD, and
# the expected ones: bias and RMSE [W/m2] and the same in % of the mean measured value
# [percentage points]; and between its fitted AOD and the stored one [-]. The stored fit
# stopped at 6e-5 short of the bound 0 on Alamosa's two days, where this fit finds 0: at
# so clean a sky that moves Alamosa's DHI by 0.09 W/m2 (0.17 %).
TOLERANCE_WM2 = 0.15
TOLERANCE_PCT = 0.3
FIT_TOLERANCE = 2e-4

# The typical inputs of regime d: the points' column and the typical atmosphere's.
TYPICAL_COLUMNS = {"d_aod550": "aod550", "d_alpha": "alpha1", "d_w": "precipitable_water",
                   "d_ozone": "ozone", "d_p": "pressure", "d_albedo": "albedo"}

# Inputs of the guessed atmosphere.
GUESSED = dict(aod500=0.10, alpha1=1.3, alpha2=1.3, precipitable_water=1.5, ozone=0.3,
               albedo=0.2)
OZONE = 0.3  # atm-cm, in every regime


def standard_pressure(elevation_m):
    """Pressure of the ICAO standard atmosphere at an elevation [m], in hPa."""
    return ((44331.514 - np.asarray(elevation_m, dtype=float)) / 11880.516) ** (
        1.0 / 0.1902632
    )


# --- data -----------------------------------------------------------------------------


def load(data=DATA):
    """Sites (indexed by name), the points of their days (times in UTC) and the days'
    record. The file's days at other sites have no clear point and are left out."""
    sites = pd.read_csv(os.path.join(data, "sites.csv")).set_index("site")
    points = pd.read_csv(os.path.join(data, "points.csv.gz"))
    points = points[points["site"].isin(sites.index)].reset_index(drop=True)
    points["time"] = pd.to_datetime(points["time"], utc=True)
    with open(os.path.join(data, "days.json")) as f:
        days = json.load(f)
    return sites, points, days


def load_d(data=DATA):
    """The clear points of regime d with their typical inputs and the models' values (times
    in UTC)."""
    points = pd.read_csv(os.path.join(data, "points_d.csv.gz"))
    points["time"] = pd.to_datetime(points["time"], utc=True)
    return points


def _surfrad(path):
    """A SURFRAD station file: GHI, DNI, DHI [W/m2] at the middle of each minute (UTC)."""
    raw = pd.read_csv(path, sep=r"\s+", skiprows=2, header=None)
    start = pd.to_datetime(
        dict(year=raw[0], month=raw[2], day=raw[3], hour=raw[4], minute=raw[5]), utc=True
    )
    frame = pd.DataFrame({"ghi": raw[8], "dni": raw[12], "dhi": raw[14]})
    frame.index = start + pd.Timedelta(seconds=30)
    return frame


def _midc(path):
    """An NREL MIDC file (stamps at the end of the minute, MST): values at the middle (UTC)."""
    raw = pd.read_csv(path)
    hhmm = raw["MST"].astype(int)
    end = (
        pd.to_datetime(raw["Year"].astype(str), format="%Y")
        + pd.to_timedelta(raw["DOY"] - 1, unit="D")
        + pd.to_timedelta(hhmm // 100 * 60 + hhmm % 100, unit="min")
    )
    frame = pd.DataFrame({
        "ghi": raw["Global Horiz (platform) [W/m^2]"].values,
        "dni": raw["Direct Normal [W/m^2]"].values,
        "dhi": raw["Diffuse Horiz [W/m^2]"].values,
    })
    frame.index = (end - pd.Timedelta(seconds=30) + pd.Timedelta(hours=7)).dt.tz_localize("UTC")
    return frame


def _rmis(path):
    """An RMIS file of 5-minute averages stamped at their end (MST): values at the middle."""
    raw = pd.read_csv(path)
    stamp = raw.columns[0]
    names = {"ghi": ("irradiance_ghi__7981", "Global Horizontal"),
             "dni": ("irradiance_dni__7982", "Direct Normal"),
             "dhi": ("irradiance_dhi__7983", "Diffuse Horizontal")}
    frame = pd.DataFrame({
        key: raw[next(c for c in columns if c in raw.columns)].values
        for key, columns in names.items()
    })
    end = pd.to_datetime(raw[stamp], format="%m/%d/%Y %H:%M")
    frame.index = (end - pd.Timedelta(minutes=2.5) + pd.Timedelta(hours=7)).dt.tz_localize(
        "UTC")
    return frame


READERS = {".dat": _surfrad, ".txt": _midc, ".csv": _rmis}


def check_measured(sites, points, data=DATA):
    """Largest difference [W/m2] between the clear points' measured values and those of the
    raw files; raises when a clear point is in no file."""
    frames = []
    for site, row in sites.iterrows():
        for name in row["files"].split():
            read = READERS[os.path.splitext(name)[1]]
            frame = read(os.path.join(data, "measured", name + ".gz"))
            frame["site"] = site
            frames.append(frame)
    raw = pd.concat(frames).reset_index(names="time").set_index(["site", "time"])
    raw = raw[~raw.index.duplicated()]
    clear = points[points["clear"]].set_index(["site", "time"])
    missing = clear.index.difference(raw.index)
    if len(missing):
        raise ValueError(f"{len(missing)} clear points are in no measured file: {missing[:3]}")
    found = raw.loc[clear.index]
    return max(
        float(np.max(np.abs(found[c].values - clear["meas_" + c].values))) for c in COMPONENTS
    )


# --- the model ------------------------------------------------------------------------


def site_inputs(frame, sites):
    """Latitude, longitude [degrees] and elevation [m] of every point."""
    return {k: frame["site"].map(sites[c]).astype(float).values
            for k, c in (("latitude", "latitude"), ("longitude", "longitude"),
                         ("altitude", "elevation_m"))}


def model_a(frame, sites):
    """This model's DNI, DHI, GHI [W/m2] with the guessed atmosphere."""
    import clearsky

    where = site_inputs(frame, sites)
    r = clearsky.irradiance(pd.DatetimeIndex(frame["time"]), **where, **GUESSED,
                            pressure=standard_pressure(where["altitude"]))
    return pd.DataFrame({c: np.asarray(r[c], dtype=float) for c in COMPONENTS},
                        index=frame.index)


def typical_inputs(frame, sites):
    """The typical atmosphere of every point's site and date (clearsky.typical_atmosphere),
    on the frame's index."""
    import clearsky

    where = site_inputs(frame, sites)
    typical = clearsky.typical_atmosphere(pd.DatetimeIndex(frame["time"]), **where)
    return typical.set_axis(frame.index)


def typical_excess(frame, typical):
    """By how much the typical atmosphere's values miss the stored ones (six decimals), in
    units of the rounding allowed: half the float32 spacing of the value and half the
    stored last decimal. At most 1 when every value agrees; the worst column beside it."""
    worst, where = 0.0, None
    for column, name in TYPICAL_COLUMNS.items():
        got = typical[name].values.astype(np.float32)
        spacing = np.spacing(np.abs(got)).astype(np.float64)
        allowed = 0.5 * spacing + 0.5e-6
        excess = float(np.max(np.abs(got.astype(np.float64) - frame[column].values) / allowed))
        if excess > worst:
            worst, where = excess, column
    return worst, where


def model_d(frame, sites):
    """This model's DNI, DHI, GHI [W/m2] with the typical atmosphere of the site and date."""
    import clearsky

    where = site_inputs(frame, sites)
    times = pd.DatetimeIndex(frame["time"])
    typical = clearsky.typical_atmosphere(times, **where)
    r = clearsky.irradiance(times, **where, **typical.to_dict("series"))
    return pd.DataFrame({c: np.asarray(r[c], dtype=float) for c in COMPONENTS},
                        index=frame.index)


def metrics_d(frame, live=None):
    """Figures of regime d: this model's live values (`live`) or its stored ones, beside the
    peers' stored values."""
    frame = frame.copy()
    if live is not None:
        for c in COMPONENTS:
            frame["live_" + c] = live[c].values

    def column(model, c):
        if model == "project" and live is not None:
            return "live_" + c
        return f"d_{model}_{c}"

    return metrics(frame, "d", column)


def best_inputs(frame, sites):
    """The inputs of the best-available regime, but the turbidity."""
    return dict(**site_inputs(frame, sites), precipitable_water=frame["pw_b"].values,
                pressure=frame["p_b"].values, albedo=frame["albedo_b"].values, ozone=OZONE)


def fit_days(frame, sites):
    """This model's AOD at 500 nm fitted per site and day on the clear points' DNI."""
    import clearsky

    fits = {}
    for site, part in frame[frame["clear"]].groupby("site"):
        # the times in the zone of the site's days, so that by="day" finds those days
        zone = datetime.timezone(datetime.timedelta(hours=float(sites.loc[site, "utc_offset_h"])))
        times = pd.DatetimeIndex(part["time"]).tz_convert(zone)
        aod = clearsky.fit_turbidity(times, part["meas_dni"].values, by="day",
                                     **best_inputs(part, sites))
        for day, value in aod.items():
            fits[(site, day.strftime("%Y-%m-%d"))] = value
    return pd.Series(fits, name="aod500")


def model_b(frame, sites, fits):
    """This model's DNI, DHI, GHI [W/m2] with the best inputs and each day's fitted AOD."""
    import clearsky

    aod = np.array([fits[(s, d)] for s, d in zip(frame["site"], frame["day"])])
    r = clearsky.irradiance(pd.DatetimeIndex(frame["time"]), aod500=aod,
                            **best_inputs(frame, sites))
    return pd.DataFrame({c: np.asarray(r[c], dtype=float) for c in COMPONENTS},
                        index=frame.index)


# --- figures --------------------------------------------------------------------------


def metrics(frame, regime, model_columns):
    """Bias and RMSE per site and over all, for each model and component.

    `model_columns(model, component)` names the column of `frame` with that model's values.
    """
    rows = []
    groups = [(site, part) for site, part in frame.groupby("site")] + [("all", frame)]
    for site, part in groups:
        for model in MODELS:
            for c in COMPONENTS:
                measured = part["meas_" + c].values
                error = part[model_columns(model, c)].values - measured
                mean = measured.mean()
                bias = error.mean()
                rmse = np.sqrt(np.mean(error * error))
                rows.append(dict(regime=regime, site=site, model=model, component=c,
                                 n=len(part), mean_measured=mean, bias=bias,
                                 bias_pct=100 * bias / mean, rmse=rmse,
                                 rmse_pct=100 * rmse / mean))
    return pd.DataFrame(rows)


def regime_points(points, regime):
    """The clear points of a regime: every clear point modelled in it."""
    return points[points["clear"] & points[f"{regime}_project_ghi"].notna()].copy()


def all_metrics(points, live=None):
    """Figures of every regime. With `live` (the model's values per regime, indexed like the
    points), this model's figures are the live ones; else the points' stored columns."""
    tables = []
    for regime in REGIMES:
        frame = regime_points(points, regime)
        if live is not None:
            values = live["b" if regime == "c" else regime].loc[frame.index]
            for c in COMPONENTS:
                frame["live_" + c] = values[c].values

        def column(model, c, regime=regime):
            if model == "project" and live is not None:
                return "live_" + c
            return f"{regime}_{model}_{c}"

        tables.append(metrics(frame, regime, column))
    return pd.concat(tables, ignore_index=True)


def compare(figures, expected):
    """Rows of this model's figures that differ from the expected ones beyond tolerance."""
    keys = ["regime", "site", "component"]
    ours = figures[figures["model"] == "project"].set_index(keys)
    want = expected.set_index(keys)
    joined = want.join(ours, rsuffix="_now", how="left")
    bad = joined["n_now"].isna() | (joined["n"] != joined["n_now"])
    for name, tol in (("bias", TOLERANCE_WM2), ("rmse", TOLERANCE_WM2),
                      ("bias_pct", TOLERANCE_PCT), ("rmse_pct", TOLERANCE_PCT)):
        bad |= ~(np.abs(joined[name] - joined[name + "_now"]) <= tol)
    return joined[bad]


# --- output ---------------------------------------------------------------------------


def table_md(figures, regime):
    """The regime's tables (bias, RMSE) as Markdown."""
    part = figures[figures["regime"] == regime]
    lines = []
    for what, unit in (("bias", "bias"), ("rmse", "RMSE")):
        lines += [f"{unit}, W/m2 (% of the mean measured value)", "",
                  "| site | component | points | mean measured, W/m2 | "
                  + " | ".join(MODEL_NAMES[m] for m in MODELS) + " |",
                  "|---|---|---:|---:|" + "---:|" * len(MODELS)]
        for (site, c), group in part.groupby(["site", "component"], sort=False):
            cells = group.set_index("model")
            first = cells.iloc[0]
            lines.append(
                f"| {site} | {c.upper()} | {first['n']} | {first['mean_measured']:.1f} | "
                + " | ".join(f"{cells.loc[m, what]:.1f} ({cells.loc[m, what + '_pct']:.1f} %)"
                             for m in MODELS) + " |")
        lines.append("")
    return "\n".join(lines)


def write_tables(figures, fits, stored_fits, out):
    """tables.md and metrics.csv."""
    figures.to_csv(os.path.join(out, "metrics.csv"), index=False, float_format="%.4f")
    text = ["# The model against measured clear skies", ""]
    for regime in REGIMES + ("d",):
        if (figures["regime"] == regime).any():
            text += [f"## Regime {regime}: {REGIME_NAMES[regime]}", "",
                     table_md(figures, regime)]
    text += ["## This model's AOD at 500 nm fitted per day on DNI", "",
             "| site | day | fitted | stored |", "|---|---|---:|---:|"]
    for (site, day), value in fits.items():
        text.append(f"| {site} | {day} | {value:.5f} | {stored_fits[(site, day)]:.5f} |")
    with open(os.path.join(out, "tables.md"), "w") as f:
        f.write("\n".join(text) + "\n")


def plot_days(points, sites, live, fits, out):
    """One day per site (the day with the most clear points of regime b, else of a)."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    colours = {"dni": "tab:red", "dhi": "tab:blue", "ghi": "tab:green"}
    written = []
    for site, part in points.groupby("site"):
        clear = part[part["clear"]]
        if clear.empty:
            continue
        regime = "b" if clear["b_project_ghi"].notna().any() else "a"
        counts = clear[clear[f"{regime}_project_ghi"].notna()].groupby("day").size()
        day = counts.idxmax()
        today = part[(part["day"] == day) & (part["zenith"] < 85)]
        model = live[regime].loc[today.index]
        ok = today["clear"].values
        offset = float(sites.loc[site, "utc_offset_h"])
        local = today["time"].dt.tz_convert("UTC").dt.tz_localize(None) + pd.Timedelta(
            hours=offset)
        hours = (local - pd.Timestamp(day)).dt.total_seconds() / 3600
        fig, (top, bottom) = plt.subplots(2, 1, figsize=(7, 5.6), sharex=True,
                                          gridspec_kw=dict(height_ratios=[2.2, 1]))
        for c in COMPONENTS:
            top.plot(hours, today["meas_" + c], color=colours[c], lw=1.6,
                     label=f"{c.upper()} measured")
            top.plot(hours, model[c], color="k", lw=0.8, ls="--")
            bottom.plot(hours[ok], (model[c] - today["meas_" + c])[ok], ".", ms=2.5,
                        color=colours[c], label=c.upper())
        top.plot([], [], color="k", lw=0.8, ls="--", label="modelled")
        top.scatter(hours[ok], np.full(ok.sum(), -30.0), marker="|", s=12, color="0.5",
                    label="clear points")
        what = (f"fitted AOD500 {fits[(site, day)]:.3f}" if regime == "b"
                else "guessed atmosphere")
        top.set_title(f"{site}, {day} ({what})", fontsize=10)
        top.set_ylabel("irradiance, W/m²")
        top.legend(fontsize=7, ncol=2, loc="upper left")
        bottom.axhline(0, color="0.6", lw=0.6)
        bottom.set_ylabel("modelled − measured,\nW/m² (clear points)", fontsize=8)
        bottom.set_xlabel("hour, UTC" if offset == 0 else f"hour, UTC{offset:+g}")
        bottom.legend(fontsize=7, ncol=3, loc="lower left")
        fig.tight_layout()
        name = f"day-{site.split()[0].lower()}.png"
        fig.savefig(os.path.join(out, name), dpi=90)
        plt.close(fig)
        written.append(name)
    return written


def plot_scatter(points, live, out):
    """Modelled against measured DNI, DHI, GHI of every clear point, per regime."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    written = []
    for regime in ("a", "b"):
        frame = regime_points(points, regime)
        model = live[regime].loc[frame.index]
        fig, axes = plt.subplots(1, 3, figsize=(11, 3.8))
        for ax, c in zip(axes, COMPONENTS):
            for site, part in frame.groupby("site"):
                ax.plot(part["meas_" + c], model.loc[part.index, c], ".", ms=2, label=site)
            lo = min(frame["meas_" + c].min(), model[c].min())
            hi = max(frame["meas_" + c].max(), model[c].max())
            ax.plot([lo, hi], [lo, hi], color="k", lw=0.7)
            ax.set_title(c.upper(), fontsize=10)
            ax.set_xlabel("measured, W/m²")
        axes[0].set_ylabel("this model, W/m²")
        axes[0].legend(fontsize=7, markerscale=4)
        fig.suptitle(f"Regime {regime}: {REGIME_NAMES[regime]}", fontsize=10)
        fig.tight_layout()
        name = f"scatter-{regime}.png"
        fig.savefig(os.path.join(out, name), dpi=90)
        plt.close(fig)
        written.append(name)
    return written


# --- the run --------------------------------------------------------------------------


def run_model(points, sites, days):
    """This model's values of every regime on every modelled point, and the fitted AODs."""
    fits = fit_days(points[points["b_project_ghi"].notna()], sites)
    live = {"a": model_a(points[points["a_project_ghi"].notna()], sites)}
    b_days = points["b_project_ghi"].notna()
    live["b"] = model_b(points[b_days], sites, fits)
    stored = {(d["site"], d["day"]): d["fitted"]["project"] for d in days if d["regime_b"]}
    return live, fits, pd.Series(stored, name="aod500")


def point_differences(points, sites, stored_fits):
    """Largest difference [W/m2] between this model's values and the stored ones at every
    modelled point of each regime, with the stored inputs and turbidity."""
    worst = {}
    a = points[points["a_project_ghi"].notna()]
    b = points[points["b_project_ghi"].notna()]
    for regime, frame, values in (("a", a, model_a(a, sites)),
                                  ("b", b, model_b(b, sites, stored_fits))):
        worst[regime] = max(
            float(np.max(np.abs(values[c].values - frame[f"{regime}_project_{c}"].values)))
            for c in COMPONENTS)
    return worst


def stored_metrics(points):
    """Figures of the model's stored columns: the expected figures."""
    live = {r: points[[f"{r}_project_{c}" for c in COMPONENTS]].set_axis(
        list(COMPONENTS), axis=1) for r in ("a", "b")}
    return all_metrics(points, live)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "validation"),
                        help="directory of the tables and plots (default build/validation)")
    parser.add_argument("--write-expected", action="store_true",
                        help="write data/validation/expected.csv from the stored columns")
    args = parser.parse_args(argv)

    sites, points, days = load()
    expected_path = os.path.join(DATA, "expected.csv")
    if args.write_expected:
        figures = stored_metrics(points)
        figures[figures["model"] == "project"].drop(columns="model").to_csv(
            expected_path, index=False, float_format="%.4f")
        print(f"wrote {expected_path}")
        return 0

    worst = check_measured(sites, points)
    print(f"measured values of the clear points against the raw files: largest difference "
          f"{worst:.4f} W/m2")
    if worst > 0.001:
        print("the points' measured values are not those of the raw files", file=sys.stderr)
        return 1

    points_d = load_d()
    excess, column = typical_excess(points_d, typical_inputs(points_d, sites))
    print(f"regime d: the typical atmosphere against the stored typical inputs: at most "
          f"{excess:.2f} of the rounding allowed ({column})")
    if not excess <= 1:
        print(f"regime d: the typical atmosphere's {column} is not the stored one",
              file=sys.stderr)
        return 1

    live, fits, stored_fits = run_model(points, sites, days)
    live_d = model_d(points_d, sites)
    figures = pd.concat([all_metrics(points, live), metrics_d(points_d, live_d)],
                        ignore_index=True)
    os.makedirs(args.out, exist_ok=True)
    write_tables(figures, fits, stored_fits, args.out)
    plots = plot_days(points, sites, live, fits, args.out) + plot_scatter(points, live, args.out)

    failed = False
    for regime, worst in point_differences(points, sites, stored_fits).items():
        print(f"regime {regime}: this model against its stored values at the same inputs: "
              f"largest difference {worst:.4f} W/m2")
        if not worst <= POINT_TOLERANCE:
            print(f"regime {regime}: the model's values moved by up to {worst:.4f} W/m2",
                  file=sys.stderr)
            failed = True
    worst = max(float(np.max(np.abs(live_d[c].values - points_d[f"d_project_{c}"].values)))
                for c in COMPONENTS)
    print(f"regime d: this model with the typical atmosphere against its stored values: "
          f"largest difference {worst:.4f} W/m2")
    if not worst <= POINT_TOLERANCE:
        print(f"regime d: the model's values moved by up to {worst:.4f} W/m2", file=sys.stderr)
        failed = True
    for key, value in fits.items():
        if not abs(value - stored_fits[key]) <= FIT_TOLERANCE:
            print(f"fitted AOD of {key}: {value:.6f}, stored {stored_fits[key]:.6f}",
                  file=sys.stderr)
            failed = True
    bad = compare(figures, pd.read_csv(expected_path))
    if len(bad):
        print("this model's figures differ from data/validation/expected.csv:\n"
              + bad.to_string(), file=sys.stderr)
        failed = True

    overall = figures[(figures["site"] == "all") & (figures["model"] == "project")]
    for regime in ("a", "b", "d"):
        row = overall[(overall["regime"] == regime)].set_index("component")
        print(f"regime {regime} ({REGIME_NAMES[regime]}), {row.loc['ghi', 'n']} points: "
              + ", ".join(f"{c.upper()} bias {row.loc[c, 'bias_pct']:+.1f} % RMSE "
                          f"{row.loc[c, 'rmse_pct']:.1f} %" for c in COMPONENTS))
    print(f"wrote tables.md, metrics.csv, {', '.join(plots)} into {args.out}")
    sys.stdout.flush()
    if failed:
        return 1
    print("this model's figures agree with the expected ones")
    return 0


if __name__ == "__main__":
    sys.exit(main())
