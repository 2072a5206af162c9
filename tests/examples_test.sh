#!/usr/bin/env bash
# The example scripts draw their pictures into the directory given as their argument, run from
# another directory, and write nothing else: the documentation's pictures stay as they are.
# The Python maps need the package built; the gnuplot figures need gnuplot and clearsky-batch.
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "$*"; status=1; }
docs_before=$(cd "$source/docs" && ls -l --time-style=+%s.%N ./*.png)

# Runs example $1 with the output directory $work/out/$1 and expects the PNG files named after.
run() {
  local example=$1 out=$work/out/$1
  shift
  (cd "$work" && "${runner[@]}" "$source/examples/$example" "$out") >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "$example did not run"; return; }
  local expected written
  expected=$(printf '%s\n' "$@" | sort)
  written=$(cd "$out" 2>/dev/null && ls || true)
  [ "$written" = "$expected" ] || fail "$example wrote: $written; expected: $expected"
  for png in "$@"; do
    [ "$(head -c 8 "$out/$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
      fail "$example: $png is not a PNG image"
  done
}

if [ -d "$build/python/clearsky" ]; then
  runner=(env PYTHONPATH="$build/python" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3)
  run python_maps.py python-daily-insolation.png python-ghi-map.png
else
  echo "the Python package is not built: examples/python_maps.py not run"
fi
if command -v gnuplot >/dev/null && [ -x "$build/clearsky-batch" ]; then
  runner=(env CLEARSKY_BATCH="$build/clearsky-batch" bash)
  run clear-sky-day.sh clear-sky-day.png
  run ghi-vs-beta.sh ghi-vs-beta.png
else
  echo "gnuplot or clearsky-batch missing: the gnuplot examples not run"
fi
# Without gnuplot each gnuplot example says what it needs, fails, and writes nothing.
if ! command -v gnuplot >/dev/null; then
  for example in clear-sky-day.sh ghi-vs-beta.sh; do
    if (cd "$work" && CLEARSKY_BATCH="$build/clearsky-batch" bash "$source/examples/$example" \
      "$work/none") >"$work/log" 2>&1; then
      fail "$example ran without gnuplot"
    fi
    grep -q "^$example: gnuplot is needed: apt-get install gnuplot-nox" "$work/log" ||
      fail "$example without gnuplot said: $(cat "$work/log")"
    [ ! -e "$work/none" ] || fail "$example wrote $work/none without gnuplot"
  done
fi

[ "$(cd "$source/docs" && ls -l --time-style=+%s.%N ./*.png)" = "$docs_before" ] ||
  fail "an example wrote over the pictures in docs/"
exit $status
