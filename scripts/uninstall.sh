#!/usr/bin/env bash
# Removes every file named in LIST, one path a line (the last one with or without a line end),
# then the list itself. The package's own directories (such as include/clearsky and
# lib/cmake/clearsky) go too once they are empty; no other directory is touched.
set -euo pipefail
list=${1:?usage: uninstall.sh LIST}
if [ ! -f "$list" ]; then
  echo "nothing to uninstall: no list $list of installed files" >&2
  exit 1
fi
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  rm -f -- "$file"
  dir=$(dirname -- "$file")
  case $dir in
    */clearsky) rmdir -- "$dir" 2>/dev/null || true ;;
  esac
done <"$list"
rm -f -- "$list"
