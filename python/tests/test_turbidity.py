"""clearsky.fit_turbidity: a known AOD recovered from DNI that the model computed, with noise
and without; days found in the times' own zone; points that cannot count left out; the
bounds; and every bad argument."""

import datetime
import os
import subprocess
import sys
import threading
import warnings

import numpy as np
import pandas as pd
import pytest

import clearsky

# A desert site in winter and summer; times in local standard time (UTC-7), so that the
# afternoons run past midnight UT and a UT date would split each day in two.
SITE = dict(latitude=32.23, longitude=-110.955, altitude=786, ozone=0.3, albedo=0.2)
DAYS = {"2018-01-15": 0.05, "2018-07-15": 0.25}  # day: AOD at 500 nm


def day_times(day):
    return pd.date_range(f"{day} 06:00", f"{day} 19:00", freq="5min", tz="Etc/GMT+7")


def synthetic(noise=0.0, seed=1):
    """Two days of DNI made by the model with the days' AODs, per-point water, and Gaussian
    noise of `noise` W/m2."""
    times = day_times("2018-01-15").append(day_times("2018-07-15"))
    aod = np.where(times.month == 1, DAYS["2018-01-15"], DAYS["2018-07-15"])
    water = np.linspace(0.5, 2.5, len(times))
    dni = clearsky.irradiance(times, aod500=aod, precipitable_water=water, **SITE)["dni"]
    dni = dni.to_numpy(dtype=float)
    dni += np.random.default_rng(seed).normal(0.0, noise, len(times))
    return times, dni, water


def test_recovers_each_days_aod():
    times, dni, water = synthetic()
    assert np.isnan(dni).any()  # night points are in the record and must be left out
    aod = clearsky.fit_turbidity(times, dni, precipitable_water=water, **SITE)
    assert list(aod.index.strftime("%Y-%m-%d")) == list(DAYS)  # two days, not four
    assert aod.name == "aod500" and aod.index.name == "day"
    # without noise the fit finds the AOD up to the float32 inputs of the model
    assert np.allclose(aod.to_numpy(), list(DAYS.values()), rtol=0, atol=2e-5)


@pytest.mark.parametrize("seed", [1, 2, 3])
def test_recovers_the_aod_through_noise(seed):
    # noise of 5 W/m2 on some 100 daylight points of a day; DNI falls by about 1000 W/m2 per
    # unit AOD, so the fitted AOD scatters by about 5e-4: within 0.003 of the true one
    times, dni, water = synthetic(noise=5.0, seed=seed)
    aod = clearsky.fit_turbidity(times, dni, precipitable_water=water, **SITE)
    assert np.all(np.abs(aod.to_numpy() - list(DAYS.values())) < 0.003)


def test_a_measured_series_is_aligned_on_the_times():
    times, dni, water = synthetic()
    # the same labels in reverse order are put back in the order of the times
    backwards = pd.Series(dni, index=times)[::-1]
    aod = clearsky.fit_turbidity(times, backwards, precipitable_water=water, **SITE)
    assert np.allclose(aod.to_numpy(), list(DAYS.values()), rtol=0, atol=2e-5)
    # and so for times given as a Series, on its own index
    shuffled = pd.Series(dni, index=np.arange(len(dni)) + 100)
    order = np.random.default_rng(4).permutation(len(dni))
    aod = clearsky.fit_turbidity(pd.Series(times, index=shuffled.index), shuffled.iloc[order],
                                 precipitable_water=water, **SITE)
    assert np.allclose(aod.to_numpy(), list(DAYS.values()), rtol=0, atol=2e-5)
    # a Series on other labels is not taken by position
    with pytest.raises(ValueError, match="index of dni_measured differs"):
        clearsky.fit_turbidity(times, pd.Series(dni), precipitable_water=water, **SITE)


@pytest.mark.parametrize("kind", ["Float64", "Float32", "masked"])
def test_missing_measurements_are_left_out(kind):
    times, dni, water = synthetic()
    # a cloud at noon of each day: the points are missing, whatever they hold
    gone = (times.hour >= 11) & (times.hour < 13)
    held = np.where(gone, 0.0, dni)
    if kind == "masked":
        measured = np.ma.masked_array(held, mask=gone)
    else:
        measured = pd.Series(held, index=times).astype(kind)
        measured[gone] = pd.NA
    aod = clearsky.fit_turbidity(times, measured, precipitable_water=water, **SITE)
    assert np.allclose(aod.to_numpy(), list(DAYS.values()), rtol=0, atol=2e-5)


def test_beta_labels_one_group_and_missing_points():
    times, dni, water = synthetic()
    winter = times.month == 1
    # beta for the winter day alone equals its AOD at 500 nm times 0.5 ** 1.3
    beta = clearsky.fit_turbidity(times[winter], dni[winter], by=None, parameter="beta",
                                  precipitable_water=water[winter], **SITE)
    assert isinstance(beta, float)
    assert beta == pytest.approx(DAYS["2018-01-15"] * 0.5**1.3, abs=2e-5)
    # labels of the caller's own; a measured NaN and a cloudy group with nothing measured
    labels = np.where(winter, "winter", "summer")
    labels[:3] = "cloudy"
    dni = dni.copy()
    dni[:3] = np.nan
    dni[200] = np.nan
    aod = clearsky.fit_turbidity(times, dni, by=labels, precipitable_water=water, **SITE)
    assert list(aod.index) == ["cloudy", "summer", "winter"]
    assert np.isnan(aod["cloudy"])
    assert aod[["winter", "summer"]].to_numpy() == pytest.approx(list(DAYS.values()), abs=2e-5)


def test_a_beam_above_the_aerosol_free_sky_gives_the_bound():
    times = day_times("2018-01-15")
    clean = clearsky.irradiance(times, aod500=0.0, precipitable_water=1.0, **SITE)["dni"]
    aod = clearsky.fit_turbidity(times, clean.to_numpy() + 20, precipitable_water=1.0,
                                 **SITE)
    assert aod.iloc[0] == 0.0
    # and a beam weaker than the model's at the upper bound gives the upper bound
    aod = clearsky.fit_turbidity(times, clean.to_numpy() * 0.2, bounds=(0, 0.5),
                                 precipitable_water=1.0, **SITE)
    assert aod.iloc[0] == 0.5


def test_a_tolerance_below_the_spacing_of_doubles_ends():
    # the bracket stops shrinking at adjacent doubles, long before a width of 1e-17
    times, dni, water = synthetic()
    fine = clearsky.fit_turbidity(times, dni, xtol=1e-17, precipitable_water=water, **SITE)
    coarse = clearsky.fit_turbidity(times, dni, xtol=1e-9, precipitable_water=water, **SITE)
    np.testing.assert_allclose(fine.to_numpy(), coarse.to_numpy(), rtol=0, atol=1e-8)


def test_fits_leave_the_warning_filters_alone(monkeypatch):
    # The filters are the process's, shared by every thread: a fit that changed them for its
    # trial values would silence other threads' warnings, or leave them silenced.
    times, dni, water = synthetic()
    before = list(warnings.filters)
    turbidity = sys.modules["clearsky.turbidity"]
    evaluate = turbidity.irradiance
    seen = []

    def spy(*args, **kwargs):
        seen.append(list(warnings.filters) == before)
        return evaluate(*args, **kwargs)

    monkeypatch.setattr(turbidity, "irradiance", spy)
    clearsky.fit_turbidity(times, dni, precipitable_water=water, **SITE)
    assert len(seen) > 20 and all(seen)
    monkeypatch.undo()

    # Trial values past beta 1.1 (an AOD of 3) are the fit's own, not the caller's: no
    # warning, on two threads at once, and later calls warn as before.
    failures = []

    def fit():
        try:
            clearsky.fit_turbidity(times, dni, precipitable_water=water, **SITE)
        except Exception as error:  # noqa: BLE001 - reported by the main thread
            failures.append(error)

    with warnings.catch_warnings():
        warnings.simplefilter("error", clearsky.InputWarning)
        workers = [threading.Thread(target=fit) for _ in range(2)]
        for w in workers:
            w.start()
        for w in workers:
            w.join()
    assert failures == []
    assert warnings.filters == before
    with pytest.warns(clearsky.InputWarning, match="ozone 330"):
        clearsky.irradiance(times, aod500=0.1, precipitable_water=1.0, ozone=330, **{
            k: v for k, v in SITE.items() if k != "ozone"})


def test_zenith_angles_without_times():
    zenith = np.linspace(20, 75, 40)
    dni = clearsky.irradiance(apparent_zenith=zenith, aod550=0.18, precipitable_water=1.4)["dni"]
    aod = clearsky.fit_turbidity(dni_measured=dni, by=None, parameter="aod550",
                                 apparent_zenith=zenith, precipitable_water=1.4)
    assert aod == pytest.approx(0.18, abs=2e-5)
    # the deprecated name warns once for the call, in the caller's file
    with pytest.warns(FutureWarning, match="apparent_zenith") as caught:
        again = clearsky.fit_turbidity(dni_measured=dni, by=None, parameter="aod550",
                                       zenith=zenith, precipitable_water=1.4)
    assert again == aod and len(caught) == 1 and caught[0].filename == __file__


@pytest.mark.parametrize(
    "arguments, error, words",
    [
        (dict(aod500=0.1), ValueError, "aod500 is what is fitted"),
        (dict(parameter="tau"), ValueError, "parameter must be one of"),
        (dict(by="month"), ValueError, 'by must be "day"'),
        (dict(by=np.zeros(3)), ValueError, "one label for each"),
        (dict(bounds=(0.5, 0.1)), ValueError, "bounds must be increasing"),
        (dict(bounds=(-1, 0.5)), ValueError, r"bounds must lie from 0 up .*, not \(-1.0, 0.5\)"),
        (dict(bounds=(0, np.inf)), ValueError, "bounds must be finite"),
        (dict(bounds=(np.nan, 1)), ValueError, "bounds must be finite"),
        (dict(xtol=0), ValueError, "xtol must be positive"),
        (dict(dni_measured=None), ValueError, "give dni_measured"),
        (dict(dni_measured=np.ones(5)), ValueError, "dni_measured has 5 values, times 10"),
        (dict(dni_measured=np.ones(5), by=None), ValueError, "dni_measured has 5 values"),
    ],
)
def test_bad_arguments(arguments, error, words):
    times = day_times("2018-01-15")[:10]
    given = dict(dni_measured=np.full(10, 800.0), precipitable_water=1.0, **SITE)
    given.update(arguments)
    with pytest.raises(error, match=words):
        clearsky.fit_turbidity(times, **given)


@pytest.mark.parametrize(
    "time, day",
    [
        # the wall-clock date in the time's zone, past midnight UT
        (pd.Timestamp("2018-07-15 18:30", tz="Etc/GMT+7"), "2018-07-15"),
        # naive times are universal time
        (datetime.datetime(2018, 7, 16, 1, 30), "2018-07-16"),
        (np.datetime64("2018-07-16T01:30"), "2018-07-16"),
    ],
)
def test_one_time_is_one_point(time, day):
    dni = clearsky.irradiance(time, aod500=0.25, precipitable_water=1.0, **SITE)["dni"]
    aod = clearsky.fit_turbidity(time, float(dni), precipitable_water=1.0, **SITE)
    assert list(aod.index.strftime("%Y-%m-%d")) == [day]
    assert aod.iloc[0] == pytest.approx(0.25, abs=2e-5)


@pytest.mark.parametrize(
    "times",
    [pd.DatetimeIndex([], tz="Etc/GMT+7"), np.array([], dtype="datetime64[ns]")],
)
def test_no_points_give_no_days(times):
    aod = clearsky.fit_turbidity(times, [], precipitable_water=1.0, **SITE)
    assert isinstance(aod, pd.Series) and aod.empty
    assert aod.name == "aod500" and aod.index.name == "day"
    assert np.isnan(clearsky.fit_turbidity(times, [], by=None, precipitable_water=1.0, **SITE))
    # the inputs are checked all the same
    with pytest.raises(ValueError, match="latitude must be"):
        clearsky.fit_turbidity(times, [], precipitable_water=1.0, latitude=100, longitude=0)


def test_days_need_times():
    with pytest.raises(ValueError, match='by="day" needs times'):
        clearsky.fit_turbidity(dni_measured=[900.0], apparent_zenith=[30.0], precipitable_water=1.0)


def test_the_example_fits_tucsons_day(tmp_path):
    # the example derives the water from measured temperature and humidity; the stored fit
    # of the day, with water from the same measurements, is 0.01191
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    done = subprocess.run([sys.executable, os.path.join(root, "examples", "fit_turbidity.py")],
                          capture_output=True, text=True, cwd=tmp_path, check=True)
    fitted = float(done.stdout.splitlines()[2].split()[1])
    assert fitted == pytest.approx(0.01191, abs=1e-4)
    assert "GHI: bias" in done.stdout
