"""The validation's site-and-time-only regime: the typical atmosphere of each clear point's
site and date gives the inputs that were worked out independently of this project
(data/validation/points_d.csv.gz) to the rounding of single precision, and the model on it
the stored figures."""

import numpy as np
import pytest


@pytest.fixture(scope="module")
def regime_d(validate):
    sites, _, _ = validate.load()
    return sites, validate.load_d()


def test_the_typical_inputs_are_the_independent_ones(validate, regime_d):
    sites, points = regime_d
    assert len(points) == 1562
    excess, column = validate.typical_excess(points, validate.typical_inputs(points, sites))
    assert excess <= 1, column


def test_a_slip_in_an_input_is_seen(validate, regime_d):
    # water 2e-6 cm high, two of the stored last decimals: beyond the rounding allowed
    sites, points = regime_d
    typical = validate.typical_inputs(points, sites)
    typical["precipitable_water"] = (typical["precipitable_water"].values.astype(np.float64)
                                     + 2e-6).astype(np.float32)
    excess, column = validate.typical_excess(points, typical)
    assert excess > 1 and column == "d_w"


def test_the_models_values_and_figures(validate, regime_d):
    sites, points = regime_d
    live = validate.model_d(points, sites)
    for c in validate.COMPONENTS:
        assert np.max(np.abs(live[c].values - points[f"d_project_{c}"].values)) <= 0.1, c
    figures = validate.metrics_d(points, live)
    overall = figures[figures["site"] == "all"].set_index(["component", "model"])
    # pooled RMSE in % of the mean measured value, as stated with the points' file: this
    # model, Bird, simplified Solis, Ineichen
    for component, want in (("ghi", (5.2, 5.3, 5.2, 5.1)), ("dni", (7.8, 8.2, 6.0, 5.7))):
        got = tuple(round(overall.loc[(component, m), "rmse_pct"], 1) for m in validate.MODELS)
        assert got == want, component
