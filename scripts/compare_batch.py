#!/usr/bin/python3
"""Runs two clearsky-batch binaries on the same random tables under a set of option sets and
reports any difference in standard output, standard error or exit status: the check that a
change of speed left every byte of the table program's output as it was.

    scripts/compare_batch.py OLD NEW [--rows 200000] [--seed 1]

The tables hold minute records of date columns or ISO times with turbidity, ozone, water,
pressure, exponent, albedo and plane columns, some cells out of range, empty, not a number or
not numeric; a second table holds zenith angles. Exit status 0 when every run matched, 1 when
one differed (its options are printed), 2 on a usage error.
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile


def cell(rng, lo, hi, odd=0.02):
    """A value from lo to hi, sometimes out of range, empty, NaN or not numeric."""
    r = rng.random()
    if r < odd / 4:
        return ""
    if r < odd / 2:
        return "nan"
    if r < 3 * odd / 4:
        return "x"
    if r < odd:
        return f"{rng.uniform(lo - (hi - lo), hi + (hi - lo)):.4f}"
    return f"{rng.uniform(lo, hi):.{rng.choice((1, 3, 6))}f}"


def date_table(path, rows, rng):
    with open(path, "w") as f:
        f.write("year,month,day,hour,beta,uo,w,p,alfa1,rog,tilt,surface_azimuth\n")
        for i in range(rows):
            d = i // 1440
            m = 1 + (d // 28) % 12
            hour = (i % 1440) / 60 + rng.choice((0, 0, 0, 0.0083))
            f.write(f"{2000 + (i * 7) % 30},{m},{1 + d % 28},{hour:.4f},"
                    f"{cell(rng, 0, 0.5)},{cell(rng, 0.2, 0.45)},{cell(rng, 0, 5)},"
                    f"{cell(rng, 600, 1050)},{cell(rng, 0.5, 2.5)},{cell(rng, 0, 0.9)},"
                    f"{cell(rng, 0, 180, 0.01)},{cell(rng, 0, 360, 0.01)}\n")


def time_table(path, rows, rng):
    with open(path, "w") as f:
        f.write("time,beta,t,rh,p\n")
        for i in range(rows):
            d = i // 1440
            m = 1 + (d // 28) % 12
            mi = i % 1440
            zone = rng.choice(("", "", "Z", "+01:00", "-05:30", "+13:00"))
            f.write(f"2008-{m:02d}-{1 + d % 28:02d}T{mi // 60:02d}:{mi % 60:02d}{zone},"
                    f"{cell(rng, 0, 0.5)},{cell(rng, -30, 40)},{cell(rng, 5, 100)},"
                    f"{cell(rng, 600, 1050)}\n")


def zenith_table(path, rows, rng):
    with open(path, "w") as f:
        f.write("z,beta,uo,w,p\n")
        for _ in range(rows):
            f.write(f"{cell(rng, 0, 95)},{cell(rng, 0, 0.5)},{cell(rng, 0.2, 0.45)},"
                    f"{cell(rng, 0, 5)},{cell(rng, 600, 1050)}\n")


def runs(work):
    d, t, z = (os.path.join(work, n) for n in ("dates.csv", "times.csv", "zenith.csv"))
    site = ["--latitude", "39.74", "--longitude", "-105.18", "--altitude", "1829", "--zone", "-7"]
    yield [d, *site]
    yield [d, *site, "--geometry", "--replaced", "-j", "1"]
    for sky in ("isotropic", "haydavies", "perez"):
        yield [d, *site, "--transposition", sky, "--geometry", "-j", "3"]
    yield [d, "--latitude", "44.9995", "--elevation", "12", "--digits", "3s", "-j", "7"]
    yield [t, *site, "--typical", "--typical-columns", "--digits", "2"]
    yield [t, "--latitude", "-33.9", "--longitude", "151.2", "--zone", "10", "--geometry"]
    yield [t, *site, "--replaced", "--tilt", "30", "--transposition", "perez", "-j", "1"]
    yield [t, "--latitude", "69.7", "--longitude", "19", "--utc", "--typical", "-j", "5"]
    yield [z, "--set", "alfa1=1.1", "--replaced"]
    yield [z, "--digits", "9", "-j", "2"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--rows", type=int, default=200000)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    failed = 0
    with tempfile.TemporaryDirectory() as work:
        date_table(os.path.join(work, "dates.csv"), args.rows, rng)
        time_table(os.path.join(work, "times.csv"), args.rows, rng)
        zenith_table(os.path.join(work, "zenith.csv"), args.rows // 4, rng)
        for options in runs(work):
            got = [subprocess.run([b, *options], capture_output=True, stdin=subprocess.DEVNULL)
                   for b in (args.old, args.new)]
            same = all(getattr(got[0], a) == getattr(got[1], a)
                       for a in ("stdout", "stderr", "returncode"))
            shown = " ".join(os.path.basename(o) if o.startswith(work) else o for o in options)
            print(f"{'same' if same else 'DIFFERENT'}: {shown} "
                  f"({len(got[1].stdout):,} bytes, status {got[1].returncode})")
            failed += not same
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
