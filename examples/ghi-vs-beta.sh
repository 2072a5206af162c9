#!/usr/bin/env bash
# Global horizontal irradiance against the Angstrom turbidity coefficient beta at three
# zenith angles (30, 60 and 75 degrees), drawn with gnuplot.
#
# Atmosphere: Angstrom exponents 1.3, ozone 0.3 atm-cm, precipitable water 1.5 cm, ground
# albedo 0.2, sea-level pressure 1013.25 hPa.
#
# Usage: examples/ghi-vs-beta.sh [DIR]   (CLEARSKY_BATCH=path of clearsky-batch)
# writes DIR/ghi-vs-beta.png; DIR defaults to build/examples, and docs redraws the
# documentation's picture.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(realpath -m -- "${1:-$root/build/examples}")
batch=${CLEARSKY_BATCH:-$root/build/clearsky-batch}
# What it needs, said before anything is written: gnuplot (Debian's gnuplot-nox, which
# scripts/deps.sh installs when asked) and the built table program.
if ! command -v gnuplot >/dev/null 2>&1; then
  echo "$(basename "$0"): gnuplot is needed: apt-get install gnuplot-nox" \
    "(or bash scripts/deps.sh gnuplot-nox)" >&2
  exit 1
fi
if [ ! -x "$batch" ]; then
  echo "$(basename "$0"): $batch is needed: build it with make (or set CLEARSKY_BATCH)" >&2
  exit 1
fi
mkdir -p -- "$dir"
png=$dir/ghi-vs-beta.png
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk 'BEGIN {
    print "z,beta"
    split("30 60 75", zenith, " ")
    for (i = 1; i <= 3; i++)
        for (b = 0; b <= 50; b++)
            printf "%d,%.2f\n", zenith[i], b / 100
}' >"$work/beta.csv"

"$batch" --set w=1.5 --set uo=0.3 --set p=1013.25 --output "$work/results.csv" "$work/beta.csv"

gnuplot <<GNUPLOT
set terminal pngcairo size 960,600 font ",11"
set output "$png"
set datafile separator ","
set datafile columnheaders
set title "Global horizontal irradiance against turbidity; w 1.5 cm, ozone 0.3 atm-cm, 1013.25 hPa"
set xlabel "Angstrom turbidity coefficient beta"
set ylabel "global horizontal irradiance [W/m2]"
set xrange [0:0.5]
set yrange [0:*]
set grid
set key top right
plot for [z in "30 60 75"] "$work/results.csv" \
     using (strcol(1) eq z ? column("beta") : NaN):(column("Glo")) with lines lw 2 title "zenith ".z." deg"
GNUPLOT
echo "wrote $png"
