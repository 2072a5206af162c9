"""The validation on measured clear skies, on one site's day: Penn State, 2017-01-01, whose
245 clear points count in every regime. Its figures are checked against the expected ones,
which come from the model's values stored with the points, not from the code under test."""

import os

import pandas as pd
import pytest

SITE, DAY = "Penn State", "2017-01-01"


@pytest.fixture(scope="module")
def one_day(validate):
    sites, points, days = validate.load()
    sites = sites.loc[[SITE]]
    points = points[(points["site"] == SITE) & (points["day"] == DAY)].copy()
    live, fits, stored = validate.run_model(points, sites, days)
    return sites, points, live, fits, stored


def test_the_days_figures_agree_with_the_expected_ones(validate, one_day):
    sites, points, live, fits, stored = one_day
    # the measured values of the points are those of the station's raw file
    assert validate.check_measured(sites, points) <= 0.001
    # this model's fit of the day's AOD at 500 nm, and the stored one
    assert fits[(SITE, DAY)] == pytest.approx(stored[(SITE, DAY)], abs=validate.FIT_TOLERANCE)
    figures = validate.all_metrics(points, live)
    expected = pd.read_csv(os.path.join(validate.DATA, "expected.csv"))
    expected = expected[expected["site"] == SITE]
    assert len(expected) == 9  # three regimes, three components
    assert validate.compare(figures, expected).empty
    # and the model at the stored inputs and AOD gives the stored values at every point
    worst = validate.point_differences(points, sites, stored)
    assert max(worst.values()) <= validate.POINT_TOLERANCE


def test_a_drift_in_the_model_is_seen(validate, one_day):
    sites, points, live, fits, stored = one_day
    expected = pd.read_csv(os.path.join(validate.DATA, "expected.csv"))
    expected = expected[expected["site"] == SITE]
    # DHI 1 % low, as a change to the sky's diffuse light would make it
    drifted = {k: v.copy() for k, v in live.items()}
    drifted["b"]["dhi"] *= 0.99
    bad = validate.compare(validate.all_metrics(points, drifted), expected)
    assert sorted(set(bad.index.get_level_values("regime"))) == ["b", "c"]
    assert set(bad.index.get_level_values("component")) == {"dhi"}


# The figures over the whole sample of the check that chose the points, from the stored
# values of this model and of the peers: (regime, component, figure): this model, Bird,
# simplified Solis, Ineichen, in %.
SAMPLE = {
    ("b", "ghi", "rmse_pct"): (2.9, 3.4, 2.9, 3.7),
    ("b", "dhi", "bias_pct"): (-13.7, -18.8, -18.7, -32.9),
    ("a", "ghi", "rmse_pct"): (10.8, 8.8, 9.9, 7.0),
}


def test_the_samples_figures_from_the_stored_values(validate):
    sites, points, days = validate.load()
    figures = validate.stored_metrics(points)
    overall = figures[figures["site"] == "all"].set_index(["regime", "component", "model"])
    assert overall.loc[("a", "ghi", "project"), "n"] == 1562
    assert overall.loc[("b", "ghi", "project"), "n"] == 1437
    for (regime, component, figure), want in SAMPLE.items():
        got = [round(overall.loc[(regime, component, m), figure], 1) for m in validate.MODELS]
        assert got == list(want), (regime, component, figure)
