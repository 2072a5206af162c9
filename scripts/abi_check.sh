#!/usr/bin/env bash
# The shared library's binary interface against the baseline kept in the repository.
#   abi_check.sh check    LIBRARY BASELINE HEADERS  fails when the layout or the calls of the
#                                                   public header changed and the soname did not
#   abi_check.sh baseline LIBRARY BASELINE HEADERS  writes the baseline from LIBRARY
# LIBRARY is the built libclearsky.so (with debug information), BASELINE the abidw file,
# HEADERS the directory of the public header: only its types and calls are compared.
set -euo pipefail
mode=$1 library=$2 baseline=$3 headers=$4
soname_of_library() { readelf -d "$1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p'; }

if [ "$mode" = baseline ]; then
  mkdir -p "$(dirname "$baseline")"
  abidw --headers-dir "$headers" --no-corpus-path --out-file "$baseline" "$library"
  echo "abi: baseline $baseline written from $library ($(soname_of_library "$library"))"
  exit 0
fi

[ -f "$baseline" ] || { echo "abi: no baseline $baseline; make abi-baseline writes it" >&2; exit 2; }
built=$(soname_of_library "$library")
kept=$(sed -n "s/.*soname='\([^']*\)'.*/\1/p" "$baseline" | head -n 1)
status=0
abidiff --headers-dir2 "$headers" "$baseline" "$library" || status=$?
# abidiff's status: bit 1 an error, bit 2 a usage error, bit 4 a change, bit 8 an incompatible one.
if [ $((status & 3)) -ne 0 ]; then
  echo "abi: abidiff failed (status $status)" >&2
  exit 2
fi
if [ $((status & 12)) -eq 0 ]; then
  echo "abi: $built has the binary interface of the baseline"
  exit 0
fi
if [ "$built" != "$kept" ]; then
  echo "abi: the interface changed with a new soname ($kept -> $built); make abi-baseline keeps it"
  exit 0
fi
echo "abi: the public interface changed but the soname is still $built: raise" \
  "CLEARSKY_ABI_VERSION in include/clearsky/clearsky.hpp (and run make abi-baseline)" >&2
exit 1
