#!/usr/bin/env bash
# A staged install puts every program and its manual page under the prefix, and every page
# renders without a warning.
set -euo pipefail
build=$1
source=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

DESTDIR="$stage" cmake --install "$build" --prefix /usr/local >/dev/null

status=0
for page in "$source"/docs/*.1; do
  name=$(basename "$page" .1)
  if [ ! -x "$stage/usr/local/bin/$name" ]; then
    echo "missing program: /usr/local/bin/$name"; status=1
  fi
  if [ ! -f "$stage/usr/local/share/man/man1/$name.1" ]; then
    echo "missing manual page: /usr/local/share/man/man1/$name.1"; status=1
  fi
  warnings=$(groff -ww -z -man "$page" 2>&1 || true)
  if [ -n "$warnings" ]; then
    echo "$page: $warnings"; status=1
  fi
done
for program in "$stage"/usr/local/bin/*; do
  [ -f "$source/docs/$(basename "$program").1" ] || { echo "no manual page for $program"; status=1; }
done
exit $status
