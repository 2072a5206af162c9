#!/usr/bin/env bash
# Whole-process benchmark of the console program: generated answers files are piped into
# clearsky in a scratch directory, and /usr/bin/time -v reports the peak resident memory.
#
#   bench/piped.sh [path/to/clearsky]
#
# Environment: RECORDS (default 100000), SHORT (default 10000, the short run that shows the
# memory does not grow with the file), REPEAT (default 5; the median run is reported),
# CPU (core to pin to with taskset, default 2; empty for no pinning).
set -euo pipefail

prog=${1:-build/clearsky}
records=${RECORDS:-100000}
short=${SHORT:-10000}
repeat=${REPEAT:-5}
cpu=${CPU-2}

if [ ! -x "$prog" ]; then
    echo "piped.sh: no program at $prog (build it first: make build)" >&2
    exit 1
fi
if [ ! -x /usr/bin/time ]; then
    echo "piped.sh: /usr/bin/time is needed (Debian package: time)" >&2
    exit 1
fi
prog=$(cd "$(dirname "$prog")" && pwd)/$(basename "$prog")

pin=()
if [ -n "$cpu" ] && command -v taskset >/dev/null 2>&1; then pin=(taskset -c "$cpu"); fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/clearsky-piped.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Zenith angle typed with every value of the record (idata = 0): z uo beta alfa1 alfa2 pi01
# pi02 w p rog. The values cycle so that no two neighbouring records are alike.
gen_zenith() {
    local n=$1 i
    printf '0\n0\n0\n0\n0\n0.0002\n'
    for ((i = 0; i < n; i++)); do
        printf 'y\n%d.%02d 0.%d 0.%02d 1.%d 1.3 0.9%d 0.85 %d.%d 10%02d 0.%d\n' \
            $((i % 89)) $((i % 100)) $((2 + i % 3)) $((i % 50)) $((i % 5)) $((i % 10)) \
            $((1 + i % 4)) $((i % 10)) $((i % 14)) $((1 + i % 5))
    done
    printf 'n\n'
}

# Date and local hour at a site, temperature and humidity with every record (idata = 1,
# iwater = 1, everything else typed per record): year month day hour uo beta alfa1 alfa2 pi01
# pi02 t rh p rog. Mid-day hours keep the sun above the horizon all year at 40 degrees north.
gen_date() {
    local n=$1 i
    printf '1\n0\n40.0\n-105.2\n1.6\n-7\n1\n0\n0\n0\n0.0002\n'
    for ((i = 0; i < n; i++)); do
        printf 'y\n2008 %d %d %d.%02d 0.3 0.%02d 1.3 1.%d 0.95 0.9 %d %d 83%d 0.2\n' \
            $((1 + i % 12)) $((1 + i % 28)) $((10 + i % 5)) $((i % 100)) $((i % 40)) \
            $((i % 5)) $((i % 30)) $((20 + i % 60)) $((i % 10))
    done
    printf 'n\n'
}

# One run: prints "seconds maxrss_kib blocks".
run_once() {
    local answers=$1 dir=$scratch/run
    rm -rf "$dir"
    mkdir "$dir"
    local t0=$EPOCHREALTIME
    (cd "$dir" && cat "$answers" |
        "${pin[@]}" /usr/bin/time -v -o "$dir/time.txt" "$prog" >"$dir/transcript.txt")
    local t1=$EPOCHREALTIME
    local rss
    rss=$(grep 'Maximum resident set size' "$dir/time.txt")
    rss=${rss##*: }
    local blocks
    blocks=$(grep -c '^\*\{57\}$' "$dir/Parametros De Salida.txt" || true)
    local us=$(( (${t1/./} - ${t0/./}) ))
    echo "$us $rss $blocks"
}

median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }

report() {
    local label=$1 answers=$2 n=$3 k times=() rsss=() blocks=0 line
    for ((k = 0; k < repeat; k++)); do
        read -r us rss blocks < <(run_once "$answers")
        times+=("$us")
        rsss+=("$rss")
    done
    local tm rm_
    tm=$(median "${times[@]}")
    rm_=$(median "${rsss[@]}")
    if [ "$blocks" -ne "$n" ]; then
        echo "piped.sh: $label: $blocks results blocks for $n records" >&2
        exit 1
    fi
    printf '%-28s %7d records  %8.3f s  %9d records/s  peak RSS %5d KiB (%.2f MiB)\n' \
        "$label" "$n" "$(( tm / 1000 ))e-3" "$(( n * 1000000 / tm ))" "$rm_" \
        "$(( rm_ * 100 / 1024 ))e-2"
}

gen_zenith "$records" >"$scratch/zenith-long.txt"
gen_zenith "$short" >"$scratch/zenith-short.txt"
gen_date "$records" >"$scratch/date-long.txt"
gen_date "$short" >"$scratch/date-short.txt"

echo "clearsky piped: median of $repeat runs${pin:+, pinned to core $cpu}"
report "idata=0" "$scratch/zenith-long.txt" "$records"
report "idata=0 (short)" "$scratch/zenith-short.txt" "$short"
report "idata=1 iwater=1" "$scratch/date-long.txt" "$records"
report "idata=1 iwater=1 (short)" "$scratch/date-short.txt" "$short"
