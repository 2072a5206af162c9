#!/usr/bin/env bash
# The build tree after a version bump: the metadata of the earlier version is removed when the
# project is configured again, so that importlib.metadata tells the current version.
set -euo pipefail
source=$1
python=$2
version=$3 # the CMake project version
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
configure() {
  cmake -S "$source" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DPython3_EXECUTABLE="$python" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
}
configure
old=$work/build/python/clearsky-0.0.1.dist-info
mkdir "$old"
printf 'Metadata-Version: 2.1\nName: clearsky\nVersion: 0.0.1\n' >"$old/METADATA"
configure
[ ! -e "$old" ] || { echo "the metadata of version 0.0.1 is left in the build tree"; exit 1; }
[ -f "$work/build/python/clearsky-$version.dist-info/METADATA" ] ||
  { echo "the metadata of version $version is missing"; exit 1; }
PYTHONPATH=$work/build/python "$python" - "$version" <<'PY'
import importlib.metadata
import sys

found = importlib.metadata.version("clearsky")
assert found == sys.argv[1], found
PY
