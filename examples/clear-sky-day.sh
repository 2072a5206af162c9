#!/usr/bin/env bash
# One clear day at one site, every 5 minutes: direct normal, diffuse and global horizontal
# irradiance and global horizontal PAR against local time, drawn with gnuplot.
#
# Site: Almeria, southern Spain (36.84 N, 2.46 W, 20 m), 21 June 2008, clock times in local
# summer time (UTC+2). Atmosphere: Angstrom turbidity beta = 0.08 with exponents 1.3,
# ozone 0.32 atm-cm, precipitable water 1.6 cm, ground albedo 0.2, station pressure
# estimated from the site.
#
# Usage: examples/clear-sky-day.sh [DIR]   (CLEARSKY_BATCH=path of clearsky-batch)
# writes DIR/clear-sky-day.png; DIR defaults to build/examples, and docs redraws the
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
png=$dir/clear-sky-day.png
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk 'BEGIN {
    print "time,beta,uo,w,rog"
    for (m = 0; m < 24 * 60; m += 5)
        printf "2008-06-21T%02d:%02d+02:00,0.08,0.32,1.6,0.2\n", int(m / 60), m % 60
}' >"$work/day.csv"

"$batch" --latitude 36.84 --longitude -2.46 --elevation 0.02 \
    --output "$work/results.csv" "$work/day.csv"

gnuplot <<GNUPLOT
set terminal pngcairo size 960,600 font ",11"
set output "$png"
set datafile separator ","
set datafile columnheaders
set title "Clear-sky day, Almeria (36.84 N, 2.46 W), 21 June 2008; beta 0.08, w 1.6 cm, ozone 0.32 atm-cm"
set xlabel "local time (UTC+2) [h]"
set ylabel "irradiance [W/m2]"
set xrange [0:24]
set xtics 0,2,24
set yrange [0:*]
set grid
set key top left
# The local hour from the ISO time in the first column; rows without values are skipped.
hour(s) = strptime("%H:%M", substr(s, 12, 16)) / 3600.0
plot "$work/results.csv" using (hour(strcol(1))):(column("DNI")) with lines lw 2 title "direct normal (DNI)", \
     "" using (hour(strcol(1))):(column("Glo")) with lines lw 2 title "global horizontal", \
     "" using (hour(strcol(1))):(column("Dif")) with lines lw 2 title "diffuse horizontal", \
     "" using (hour(strcol(1))):(column("gpar")) with lines lw 2 title "global horizontal PAR"
GNUPLOT
echo "wrote $png"
