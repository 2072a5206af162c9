#!/usr/bin/env bash
# Whole-process benchmark of the console program: answers files generated here are piped into
# clearsky in a scratch directory; the run's wall-clock time gives records per second, and
# /usr/bin/time -v gives the peak resident memory and the user and system CPU time.
#
#   bench/piped.sh [path/to/clearsky]        (default build/clearsky)
#
# Environment: RECORDS (default 100000), SHORT (default 10000: the short files show that the
# memory does not grow with the length), REPEAT (default 5: each figure is the median of the
# runs), CPU (core to pin the program to with taskset, default 2; empty: not pinned),
# TMPDIR (where the scratch directory is made).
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

# Zenith angle and every value typed with each record (idata = 0, all switches 0):
# z uo beta alfa1 alfa2 pi01 pi02 w p rog. The values cycle so that neighbouring records
# differ and every branch of the aerosol optics is taken.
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

# Date and local hour at a site, with temperature and humidity (idata = 1, iwater = 1, the
# other switches 0): year month day hour uo beta alfa1 alfa2 pi01 pi02 t rh p rog. Hours
# from 10 to 15 keep the sun up all year at 40 degrees north.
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

# Value of one line of /usr/bin/time -v output.
field() { local line; line=$(grep -F "$1" "$2"); echo "${line##*: }"; }

# Hundredths of a second from "0.57".
centi() { local v=${1/./}; echo $((10#$v)); }

# One run in a fresh directory: prints "microseconds peak_kib user_cs sys_cs blocks".
run_once() {
    local answers=$1 dir=$scratch/run
    rm -rf "$dir"
    mkdir "$dir"
    local t0=$EPOCHREALTIME
    (cd "$dir" && cat "$answers" |
        "${pin[@]}" /usr/bin/time -v -o "$dir/time.txt" "$prog" >"$dir/transcript.txt")
    local t1=$EPOCHREALTIME
    local blocks
    blocks=$(grep -c '^\*\{57\}$' "$dir/Parametros De Salida.txt" || true)
    echo "$((${t1/./} - ${t0/./})) $(field 'Maximum resident set size' "$dir/time.txt")" \
        "$(centi "$(field 'User time' "$dir/time.txt")")" \
        "$(centi "$(field 'System time' "$dir/time.txt")")" "$blocks"
}

median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }

# Seconds with three decimals from microseconds, with two from hundredths.
secs() { printf '%d.%03d' $(($1 / 1000000)) $(($1 / 1000 % 1000)); }
csecs() { printf '%d.%02d' $(($1 / 100)) $(($1 % 100)); }

# Runs one answers file REPEAT times and prints its line; sets rate and rss of the medians.
rate=0
rss=0
report() {
    local label=$1 answers=$2 n=$3 k us kib user sys blocks
    local times=() peaks=() users=() syss=()
    for ((k = 0; k < repeat; k++)); do
        read -r us kib user sys blocks < <(run_once "$answers")
        if [ "$blocks" -ne "$n" ]; then
            echo "piped.sh: $label: $blocks results blocks for $n records" >&2
            exit 1
        fi
        times+=("$us")
        peaks+=("$kib")
        users+=("$user")
        syss+=("$sys")
    done
    us=$(median "${times[@]}")
    rss=$(median "${peaks[@]}")
    rate=$((n * 1000000 / us))
    printf '%-24s %7d %9s %10d %8s %8s %9d %6d.%02d\n' "$label" "$n" "$(secs "$us")" "$rate" \
        "$(csecs "$(median "${users[@]}")")" "$(csecs "$(median "${syss[@]}")")" \
        "$rss" $((rss / 1024)) $((rss * 100 / 1024 % 100))
}

gen_zenith "$records" >"$scratch/zenith-long.txt"
gen_zenith "$short" >"$scratch/zenith-short.txt"
gen_date "$records" >"$scratch/date-long.txt"
gen_date "$short" >"$scratch/date-short.txt"

echo "clearsky, answers piped in: median of $repeat runs${pin:+, pinned to core $cpu}; scratch in ${TMPDIR:-/tmp}"
printf '%-24s %7s %9s %10s %8s %8s %9s %9s\n' "answers file" records "wall [s]" records/s \
    "user [s]" "sys [s]" "peak KiB" "peak MiB"
report "idata=0" "$scratch/zenith-long.txt" "$records"
rate0=$rate rss0=$rss
report "idata=0 (short)" "$scratch/zenith-short.txt" "$short"
rss0s=$rss
report "idata=1 iwater=1" "$scratch/date-long.txt" "$records"
rss1=$rss
report "idata=1 iwater=1 (short)" "$scratch/date-short.txt" "$short"
rss1s=$rss

max=$rss0
for v in $rss0s $rss1 $rss1s; do ((v > max)) && max=$v; done
echo
printf 'idata=0 rate: %d records/s, %d.%02d times the target of 100000\n' "$rate0" \
    $((rate0 / 100000)) $((rate0 / 1000 % 100))
printf 'largest peak memory: %d KiB, %d.%02d of the 4096 KiB limit; %d against %d KiB at %d and %d records (idata=0)\n' \
    "$max" $((max / 4096)) $((max * 100 / 4096 % 100)) "$rss0" "$rss0s" "$records" "$short"
