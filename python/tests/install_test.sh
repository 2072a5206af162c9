#!/usr/bin/env bash
# A staged install (DESTDIR) puts the package where the interpreter finds it under the prefix:
# imported from the stage with PYTHONPATH, it evaluates the worked record; and the same
# directory under /usr/local is on the interpreter's own path, so an install there needs none.
# Uninstalling takes the bytecode that the import wrote with it: `import clearsky` then fails
# instead of finding an empty package.
set -euo pipefail
build=$1
python=$2
dir=$3 # the package's directory under the prefix
source=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage

DESTDIR="$stage" cmake --install "$build" --prefix /usr/local >/dev/null
find "$stage" -type f >"$work/installed"
cd "$work"
PYTHONPATH="$stage/usr/local/$dir" env -u PYTHONDONTWRITEBYTECODE "$python" - "$stage" <<'PY'
import importlib.metadata
import sys
import clearsky
assert clearsky.__file__.startswith(sys.argv[1]), clearsky.__file__
assert importlib.metadata.version("clearsky") == clearsky.__version__
r = clearsky.irradiance(zenith=30, beta=0.1, ozone=0.3, precipitable_water=1.5,
                        pressure=1013.25, albedo=0.2)
assert "%f" % r["ghi"] == "888.117798", r["ghi"]
PY
env -u PYTHONPATH "$python" -c "import sys; sys.exit('/usr/local/$dir' not in sys.path)" ||
  { echo "/usr/local/$dir is not on the path of $python"; exit 1; }

[ -d "$stage/usr/local/$dir/clearsky/__pycache__" ] ||
  { echo "the import wrote no bytecode: the uninstall below shows nothing"; exit 1; }
bash "$source/scripts/uninstall.sh" "$work/installed"
left=$(ls -d "$stage/usr/local/$dir"/clearsky* 2>/dev/null || true)
[ -z "$left" ] || { echo "left after uninstall:"; find $left; exit 1; }
PYTHONPATH="$stage/usr/local/$dir" "$python" -c "import clearsky" 2>"$work/import" &&
  { echo "import clearsky succeeded after uninstall"; exit 1; }
grep -q "ModuleNotFoundError: No module named 'clearsky'" "$work/import" ||
  { cat "$work/import"; exit 1; }
