#!/usr/bin/env bash
# The floors of src/: a folder includes only its own headers and those of the floors below it,
# so that no arrow runs back up (record and platform at the bottom; then site, atmosphere and
# derived; then model; then pipeline; then library; the clients dialogue and batch on top, which
# include nothing of each other). The public header clearsky/clearsky.hpp holds value types
# and includes nothing of src/, so every floor may use its enums.
#   include_floors.sh SRC_DIR
set -euo pipefail
src=$1
floor() {
  case $1 in
    record | platform) echo 0 ;;
    site | atmosphere | derived) echo 1 ;;
    model) echo 2 ;;
    pipeline) echo 3 ;;
    library) echo 4 ;;
    dialogue | batch) echo 5 ;;
    *) echo unknown ;;
  esac
}
faults=0
for dir in "$src"/*/; do
  folder=$(basename "$dir")
  own=$(floor "$folder")
  if [ "$own" = unknown ]; then
    echo "src/$folder: a folder of no floor; give it one here" >&2
    faults=$((faults + 1))
    continue
  fi
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -n 's/^#include "\([a-z_]*\)\/.*/\1/p' <<<"${line#*:}")
    [ -n "$target" ] && [ "$target" != "$folder" ] && [ "$target" != clearsky ] || continue
    theirs=$(floor "$target")
    if [ "$theirs" = unknown ] || [ "$theirs" -ge "$own" ]; then
      echo "${file#"$src"/}: includes $target/, which is not below $folder/" >&2
      faults=$((faults + 1))
    fi
  done < <(grep -H '^#include "' "$dir"*.h "$dir"*.cpp 2>/dev/null || true)
done
[ "$faults" -eq 0 ] && echo "every include of src/ runs down the floors"
exit $((faults > 0))
