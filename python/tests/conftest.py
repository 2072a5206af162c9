"""Helpers shared by the Python tests: decimal text as the programs read it, runs of the
built table program, and the validation script as a module."""

import csv
import importlib.util
import io
import os
import subprocess
from fractions import Fraction

import numpy as np
import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def f32(text):
    """The float32 nearest to the decimal number `text` (ties to even), as the programs read
    an answer or a cell; worked out exactly, without the library under test."""
    if text.strip().lower() == "nan":
        return np.float32("nan")
    exact = Fraction(text)
    guess = np.float32(float(exact))
    candidates = [
        np.nextafter(guess, np.float32(-np.inf)),
        guess,
        np.nextafter(guess, np.float32(np.inf)),
    ]
    return min(
        candidates,
        key=lambda c: (abs(Fraction(float(c)) - exact), int(np.array(c).view(np.uint32)) & 1),
    )


def shown(value):
    """A float32 result as the programs print it ("%f"); empty for NaN."""
    value = float(value)
    return "" if np.isnan(value) else "%f" % value


@pytest.fixture(scope="session")
def batch():
    """Runs the built clearsky-batch on CSV text; returns the output rows as dicts."""
    program = os.environ.get("CLEARSKY_BATCH")
    if not program:
        pytest.skip("CLEARSKY_BATCH does not name the built clearsky-batch")

    def run(args, text):
        done = subprocess.run(
            [program, *args], input=text, capture_output=True, text=True, check=False
        )
        assert done.returncode == 0, done.stderr
        # nothing but, for rows with values out of range, the line that counts them
        assert done.stderr == "" or (
            done.stderr.startswith("clearsky-batch: note: values out of range replaced")
            and done.stderr.count("\n") == 1), done.stderr
        return list(csv.DictReader(io.StringIO(done.stdout)))

    return run


@pytest.fixture(scope="module")
def validate():
    """The validation script scripts/validate.py, loaded as a module."""
    found = importlib.util.spec_from_file_location(
        "validate", os.path.join(ROOT, "scripts", "validate.py"))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module
