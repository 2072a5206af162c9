#!/usr/bin/env bash
# Rows per second of clearsky-batch on two generated tables of 1,000,000 rows that hold the
# same records: one with date columns (year,month,day,hour), one with an ISO `time` column.
# The sun's position is derived for every row, and every run writes its table to a file of
# its own (-o, replacing the file of the run before, as a user's run does). Each table runs on
# one thread and with the default threads; each figure is the median of three runs, the runs of
# both tables interleaved so that a change in the machine's load touches both alike. As a
# yardstick for the threads, as many separate one-thread runs of the time table as there are
# cores run side by side, each to its own file: their rate in all is what the machine itself
# gives to independent work. The same job done by separate processes is the time table split
# into as many parts as there are cores, one one-thread run each, side by side: the threads'
# run and these runs then write the same rows, with the start of a process and the table's
# first and last chunks in both. The peak resident memory of each kind of run is shown beside it.
# The date table also runs on one thread with a tilted plane by the Perez model; with OLD set
# to another clearsky-batch, that run alternates with the same run of OLD, and the ratio of
# their rates is shown.
# Usage: bench/batch_rows.sh [path of clearsky-batch]
# Environment: ROWS (default 1000000), JOBS (threads of the second figure, default: the
# program's own default), REPEAT (runs per figure, default 3), OLD (a binary to compare), CPUS
# (a list of cores as taskset takes it, e.g. 9-13: every run is held to them, and the separate
# runs are as many as they are, so that N threads compare with N processes on a shared machine).
set -euo pipefail
bin=${1:-build/clearsky-batch}
old=${OLD:-}
rows=${ROWS:-1000000}
cpus=${CPUS:-}
pin=()
[ -z "$cpus" ] || pin=(taskset -c "$cpus")
cores=$(${pin[@]+"${pin[@]}"} nproc)
jobs=${JOBS:-default}
repeat=${REPEAT:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Minute records through the year at one site: date, clock time, turbidity, temperature,
# humidity and pressure all varying. The date table writes the clock time as a decimal hour,
# the time table as hours and minutes of the same minute.
awk -v n="$rows" -v dates="$work/dates.csv" -v times="$work/times.csv" 'BEGIN {
    print "year,month,day,hour,beta,t,rh,p" > dates
    print "time,beta,t,rh,p" > times
    for (i = 0; i < n; i++) {
        d = int(i / 1440); m = 1 + int(d / 28) % 12; dd = 1 + d % 28; min = i % 1440
        rest = sprintf("%.3f,%.1f,%d,%.1f", 0.02 + (i % 37) * 0.008, -5 + (i % 400) * 0.1,
            10 + i % 80, 950 + (i % 120))
        printf "2008,%d,%d,%.4f,%s\n", m, dd, min / 60, rest > dates
        printf "2008-%02d-%02dT%02d:%02d,%s\n", m, dd, int(min / 60), min % 60, rest > times
    }
}'

# The time table in `cores` parts of consecutive rows, each with the header.
tail -n +2 "$work/times.csv" >"$work/body"
split -n "l/$cores" -d -a 3 "$work/body" "$work/part-"
rm "$work/body"
for f in "$work"/part-???; do
    { head -n 1 "$work/times.csv"; cat "$f"; } >"$f.csv"
    rm "$f"
done

site=(--latitude 37.1 --longitude -2.4 --elevation 0.5 --zone 1)
# Peak resident memory [KiB] of the last run of each kind, from GNU time when it is there.
timer=()
[ -x /usr/bin/time ] && timer=(/usr/bin/time -f %M -o)

run() { # table jobs [binary] -> rows per second of one run; its peak memory in $work/mem-$2
    local start end threads=() table=$1 plane=() program=${3:-$bin}
    [ "$2" = default ] || threads=(--jobs "$2")
    if [ "$table" = plane ]; then
        table=dates
        plane=(--tilt 30 --surface-azimuth 180 --transposition perez)
    fi
    start=$(date +%s.%N)
    ${timer[@]+"${timer[@]}" "$work/mem-$2"} ${pin[@]+"${pin[@]}"} "$program" "${site[@]}" "${threads[@]}" \
        "${plane[@]}" "$work/$table.csv" -o "$work/out-$table.csv"
    end=$(date +%s.%N)
    awk -v n="$rows" -v s="$start" -v e="$end" 'BEGIN { printf "%.0f", n / (e - s) }'
}

runs() { # table copies -> rows per second of `copies` one-thread runs side by side, in all
    local start end
    start=$(date +%s.%N)
    for k in $(seq "$2"); do
        ${pin[@]+"${pin[@]}"} "$bin" "${site[@]}" --jobs 1 "$work/$1.csv" -o "$work/separate-$k.csv" &
    done
    wait
    end=$(date +%s.%N)
    awk -v n="$((rows * $2))" -v s="$start" -v e="$end" 'BEGIN { printf "%.0f", n / (e - s) }'
}

parts() { # -> rows per second of the one-thread runs of the parts side by side, in all
    local start end f
    start=$(date +%s.%N)
    for f in "$work"/part-???.csv; do
        ${pin[@]+"${pin[@]}"} "$bin" "${site[@]}" --jobs 1 "$f" -o "${f%.csv}.out.csv" &
    done
    wait
    end=$(date +%s.%N)
    awk -v n="$rows" -v s="$start" -v e="$end" 'BEGIN { printf "%.0f", n / (e - s) }'
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A rates
for _ in $(seq "$repeat"); do
    for j in 1 "$jobs"; do
        for table in times dates; do
            rates[$table,$j]="${rates[$table,$j]:-} $(run "$table" "$j")"
        done
    done
    rates[plane]="${rates[plane]:-} $(run plane 1)"
    [ -z "$old" ] || rates[plane_old]="${rates[plane_old]:-} $(run plane 1 "$old")"
    rates[separate]="${rates[separate]:-} $(runs times "$cores")"
    rates[parts]="${rates[parts]:-} $(parts)"
done
p1=$(median ${rates[plane]})

t1=$(median ${rates[times,1]})
d1=$(median ${rates[dates,1]})
tn=$(median ${rates[times,$jobs]})
dn=$(median ${rates[dates,$jobs]})
m1=$(cat "$work/mem-1" 2>/dev/null || echo "?")
mn=$(cat "$work/mem-$jobs" 2>/dev/null || echo "?")
sn=$(median ${rates[separate]})
pn=$(median ${rates[parts]})
echo "clearsky-batch, $rows rows ($cores cores${cpus:+ ($cpus)}, $(uname -m)), medians of $repeat runs, output to files:"
awk -v t1="$t1" -v d1="$d1" -v tn="$tn" -v dn="$dn" -v sn="$sn" -v pn="$pn" -v c="$cores" -v j="$jobs" \
    -v m1="$m1" -v mn="$mn" 'BEGIN {
    printf "  %-22s %12s %14s %10s\n", "input", "1 thread", j " threads", "scaling"
    printf "  %-22s %12d %14d %10.2f\n", "time column", t1, tn, tn / t1
    printf "  %-22s %12d %14d %10.2f\n", "date columns", d1, dn, dn / d1
    printf "  peak resident memory: %s KiB on 1 thread, %s KiB on %s threads\n", m1, mn, j
    printf "  time / date columns: %.2f on 1 thread, %.2f on %s threads\n", t1 / d1, tn / dn, j
    printf "  %d separate one-thread runs of the time table side by side: %d rows/s in all\n", c, sn
    printf "    (%.2f times one run alone: what the machine gives; %s threads reach %.2f of it)\n",
        sn / t1, j, tn / sn
    printf "  the time table in %d parts, a one-thread run of each side by side: %d rows/s in all\n", c, pn
    printf "    (the same rows; %s threads reach %.2f of it: target >= 0.95)\n", j, tn / pn
    k = c < 15 ? c : 15
    printf "  targets: time column >= 1000000 rows/s on 1 thread (%.2f of it), >= 0.9 of the date\n", t1 / 1e6
    printf "  columns (%.2f), scaling >= %.2f (time %.2f, dates %.2f of it)\n", t1 / d1, 0.85 * k,
        tn / t1 / (0.85 * k), dn / d1 / (0.85 * k)
}'
echo "  date columns with a Perez plane, 1 thread: $p1 rows/s"
if [ -n "$old" ]; then
    po=$(median ${rates[plane_old]})
    awk -v p="$p1" -v o="$po" -v b="$old" 'BEGIN {
        printf "    %s: %d rows/s; this one %.2f times as many (target >= 1.3)\n", b, o, p / o }'
fi
