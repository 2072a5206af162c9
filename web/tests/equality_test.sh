#!/usr/bin/env bash
# The same 1,000,000 pseudo-random records through the native library and its WebAssembly
# build under node: every float result (the model's, the sun's geometry and the plane's),
# status and reason must be the same; and the sun's times of 100,000 pseudo-random days and
# sites, every double of them (a day's times cost some twenty records).
#   equality_test.sh NATIVE_STUDY WASM_STUDY.js [RECORDS [DAYS]]
set -euo pipefail
native=$1 wasm=$2 records=${3:-1000000} days=${4:-100000}
[ -f "$wasm" ] || { echo "$wasm: not built; make web builds it" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$native" evaluate "$records" "$dir/native.bin"
node "$wasm" evaluate "$records" "$dir/wasm.bin"
"$native" compare "$dir/native.bin" "$dir/wasm.bin" --max-ulps 0 --max-records 0
"$native" sun-times "$days" "$dir/native-sun.bin"
node "$wasm" sun-times "$days" "$dir/wasm-sun.bin"
"$native" sun-times-compare "$dir/native-sun.bin" "$dir/wasm-sun.bin" 0
