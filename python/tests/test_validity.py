"""The validity domain's sweeps (examples/validity_sweep.py): the zenith angle from which GHI
turns negative, the beta of least GHI and the rise at the clean end, against the figures of
an independent check of the model (water 1.5 cm, ozone 0.3 atm-cm, 1013 hPa), and the
values on either side of the boundary against the reference rendering of the formulas."""

import importlib.util
import os

import numpy as np
import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def load(path, name):
    found = importlib.util.spec_from_file_location(name, os.path.join(ROOT, path))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


@pytest.fixture(scope="module")
def sweep():
    return load("examples/validity_sweep.py", "validity_sweep")


@pytest.fixture(scope="module")
def reference():
    return load("tests/reference/model_reference.py", "model_reference")


# beta: zenith angle [degrees] at which GHI is negative on the check's grid of 0.25 degrees
# (the first grid angle with GHI < 0); the sweep's boundary lies within the step below it.
NEGATIVE_FROM = {0.2: 88.75, 0.5: 85.25, 1.1: 79.0}


def test_negative_ghi_boundary(sweep, reference):
    betas = np.array(list(NEGATIVE_FROM))
    found = sweep.negative_from(betas, "ghi")
    for beta, z, grid in zip(betas, found, NEGATIVE_FROM.values()):
        assert grid - 0.25 < z <= grid, beta
        # just below the boundary GHI is still positive, at it negative, and the reference
        # rendering of the formulas gives the same float32 values there
        below = z - sweep.ZENITH_STEP
        values = sweep.model(np.array([below, z]), beta)["ghi"]
        assert values[0] >= 0 > values[1]
        a = sweep.ATMOSPHERE
        for zenith, value in zip((below, z), values):
            s = reference.run((zenith, a["ozone"], beta, a["alpha1"], a["alpha2"], a["pi01"],
                               a["pi02"], a["precipitable_water"], a["pressure"], a["albedo"],
                               a["no2"]))
            assert s.Glo == np.float32(value)
    # DHI turns negative first: GHI is DHI plus a positive beam
    assert np.all(sweep.negative_from(betas, "dhi") <= found)
    # a deep negative at zenith 85 in the most turbid air
    assert sweep.model(85.0, 1.1)["ghi"] == pytest.approx(-105, abs=1)


def test_ghi_is_least_at_moderate_beta_and_rises_at_the_clean_end(sweep):
    zenith = np.array([0.0, 30.0, 45.0, 60.0])
    least, _ = sweep.ghi_minimum(zenith)
    assert least == pytest.approx([0.50, 0.47, 0.43, 0.38], abs=0.006)
    peak, rise = sweep.clean_rise(zenith)
    assert np.all((peak > 0.003) & (peak < 0.012))
    assert np.all((rise >= 0.5) & (rise <= 0.9))


def test_dni_falls_with_beta_everywhere(sweep):
    beta = np.linspace(0, 1.1, 221)
    dni = sweep.model(np.arange(0, 90, 2.5)[:, None], beta[None, :])["dni"]
    assert np.all(np.diff(dni, axis=1) <= 0)


def test_the_script_writes_its_plot_and_tables(sweep, tmp_path):
    assert sweep.main(["validity_sweep.py", str(tmp_path)]) == 0
    assert {p.name for p in tmp_path.iterdir()} == {
        "validity-sweep.png", "negative-boundary.csv", "ghi-minimum.csv"}
    rows = (tmp_path / "negative-boundary.csv").read_text().splitlines()
    assert rows[0].startswith("beta,") and len(rows) == 23
