#!/usr/bin/env bash
# A staged install (DESTDIR) puts the package where the interpreter finds it under the prefix:
# imported from the stage with PYTHONPATH, it evaluates the worked record; and the same
# directory under /usr/local is on the interpreter's own path, so an install there needs none.
set -euo pipefail
build=$1
python=$2
dir=$3 # the package's directory under the prefix
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

DESTDIR="$stage" cmake --install "$build" --prefix /usr/local >/dev/null
cd "$stage"
PYTHONPATH="$stage/usr/local/$dir" "$python" - "$stage" <<'PY'
import sys
import clearsky
assert clearsky.__file__.startswith(sys.argv[1]), clearsky.__file__
r = clearsky.irradiance(zenith=30, beta=0.1, ozone=0.3, precipitable_water=1.5,
                        pressure=1013.25, albedo=0.2)
assert "%f" % r["ghi"] == "888.117798", r["ghi"]
PY
env -u PYTHONPATH "$python" -c "import sys; sys.exit('/usr/local/$dir' not in sys.path)" ||
  { echo "/usr/local/$dir is not on the path of $python"; exit 1; }
