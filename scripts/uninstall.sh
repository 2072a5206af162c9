#!/usr/bin/env bash
# Removes every file named in LIST, one path a line (the last one with or without a line end),
# then the list itself. A Python module's compiled forms (__pycache__/NAME.*.pyc, written by
# the interpreter on import, never installed) go with it. The package's own directories (such
# as include/clearsky, lib/cmake/clearsky, the Python package's clearsky/__pycache__ and
# clearsky-VERSION.dist-info) go too once they are empty; no other directory is touched.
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
  case $file in
    */clearsky/*.py)
      name=$(basename -- "$file" .py)
      rm -f -- "$dir/__pycache__/$name".*.pyc
      rmdir -- "$dir/__pycache__" 2>/dev/null || true
      ;;
  esac
  case $dir in
    */clearsky | */clearsky-*.dist-info) rmdir -- "$dir" 2>/dev/null || true ;;
  esac
done <"$list"
rm -f -- "$list"
