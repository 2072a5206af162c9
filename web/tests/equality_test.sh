#!/usr/bin/env bash
# The same 1,000,000 pseudo-random records through the native library and its WebAssembly
# build under node: every float result, status and reason must be the same.
#   equality_test.sh NATIVE_STUDY WASM_STUDY.js [RECORDS]
set -euo pipefail
native=$1 wasm=$2 records=${3:-1000000}
[ -f "$wasm" ] || { echo "$wasm: not built; make web builds it" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$native" evaluate "$records" "$dir/native.bin"
node "$wasm" evaluate "$records" "$dir/wasm.bin"
"$native" compare "$dir/native.bin" "$dir/wasm.bin" --max-ulps 0 --max-records 0
