#!/usr/bin/env bash
# Rows per second of clearsky-batch on a generated table of 1,000,000 rows with date columns,
# so that the sun's position is derived for every row, on one thread and on every core.
# Usage: bench/batch_rows.sh [path of clearsky-batch]   (ROWS=... for another size)
set -euo pipefail
bin=${1:-build/clearsky-batch}
rows=${ROWS:-1000000}
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Minute records through the year at one site: date, clock time, turbidity, temperature,
# humidity and pressure all varying.
awk -v n="$rows" 'BEGIN {
    print "year,month,day,hour,beta,t,rh,p"
    for (i = 0; i < n; i++) {
        d = int(i / 1440)
        printf "2008,%d,%d,%.4f,%.3f,%.1f,%d,%.1f\n", 1 + int(d / 28) % 12, 1 + d % 28,
            (i % 1440) / 60, 0.02 + (i % 37) * 0.008, -5 + (i % 400) * 0.1, 10 + i % 80,
            950 + (i % 120)
    }
}' >"$work/rows.csv"

measure() { # jobs -> best rows per second of three runs
    local best=0 start end rate
    for _ in 1 2 3; do
        start=$(date +%s.%N)
        "$bin" --latitude 37.1 --longitude -2.4 --elevation 0.5 --zone 1 --jobs "$1" \
            "$work/rows.csv" >/dev/null
        end=$(date +%s.%N)
        rate=$(awk -v n="$rows" -v s="$start" -v e="$end" 'BEGIN { printf "%.0f", n / (e - s) }')
        [ "$rate" -gt "$best" ] && best=$rate
    done
    echo "$best"
}

one=$(measure 1)
all=$(measure "$cores")
echo "clearsky-batch, $rows rows with date columns ($(nproc) cores, $(uname -m)):"
echo "  1 thread:   $one rows/s"
awk -v a="$all" -v o="$one" -v c="$cores" \
    'BEGIN { printf "  %d threads: %d rows/s (%.1f times one thread)\n", c, a, a / o }'
