#!/usr/bin/env bash
# The equality study in full: the same 1,000,000 pseudo-random records through the native
# library, its WebAssembly build under node, and the native library with the WebAssembly
# build's mathematical functions (musl's); then those functions alone, on 1,000,000 arguments
# each, as doubles.
#   study.sh BUILD WEB_BUILD [RECORDS]
set -euo pipefail
build=$1 web=$2 records=${3:-1000000}
native=$build/web/equality_study musl=$build/web/equality_study_musl
wasm=$web/web/equality_study.js
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for kind in native musl wasm; do
  case $kind in
    native) run=("$native") ;;
    musl) run=("$musl") ;;
    wasm) run=(node "$wasm") ;;
  esac
  "${run[@]}" evaluate "$records" "$dir/$kind.bin"
  "${run[@]}" libm "$records" "$dir/$kind-libm.bin"
done
echo "== records: native (glibc) against WebAssembly (musl)"
"$native" compare "$dir/native.bin" "$dir/wasm.bin" || true
echo "== records: native with musl's functions against WebAssembly"
"$native" compare "$dir/musl.bin" "$dir/wasm.bin" || true
echo "== doubles of the functions: native (glibc) against WebAssembly (musl)"
"$native" libm-compare "$dir/native-libm.bin" "$dir/wasm-libm.bin"
echo "== doubles of the functions: native with musl's functions against WebAssembly"
"$native" libm-compare "$dir/musl-libm.bin" "$dir/wasm-libm.bin"
