#!/usr/bin/env bash
# The package installed the way a Python user installs it, from a copy of the tree (as a clone
# has it, no build in it) with Debian's interpreter and no package index: pip into a venv, then
# a wheel by `python3 -m build` (the extension built once, the wheel reusing that build)
# installed into a fresh venv, a source distribution holding the whole tree, then
# `pip uninstall`, after which the venv holds no clearsky. Each install is imported from
# outside the tree, tells the CMake project version through both __version__ and its metadata,
# and gives the worked record's figures. The build writes nothing in the tree outside build/.
set -euo pipefail
source=$1
python=$2
version=$3 # the CMake project version
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clone=$work/clone
mkdir "$clone" "$work/outside"
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4} PIP_NO_INDEX=1
unset PYTHONPATH

# In a git checkout the files git tracks (`git ls-files`: a user's notes or a fuzzer's logs
# that git does not track are no part of the package); out of one, all but build*/.
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source" && git ls-files -z |
    tar --null --ignore-failed-read -cf - -T -) | tar -xf - -C "$clone"
else
  tar -C "$source" --exclude='./build*' -cf - . | tar -xf - -C "$clone"
fi
files() { (cd "$clone" && find . -path ./build -prune -o -type f -print | sort); }
files >"$work/before"

# Imports the package installed in venv $1 from outside the tree and checks it.
check() {
  (cd "$work/outside" && "$1/bin/python" - "$1" "$version" <<'PY'
import importlib.metadata
import os
import sys

import clearsky

venv, version = sys.argv[1:]
assert clearsky.__file__.startswith(os.path.realpath(venv) + os.sep) or \
    clearsky.__file__.startswith(venv + os.sep), clearsky.__file__
assert clearsky.__version__ == version, clearsky.__version__
assert importlib.metadata.version("clearsky") == version
meta = importlib.metadata.metadata("clearsky")
assert meta["License"] == "BSD-3-Clause", meta["License"]
files = {str(f) for f in importlib.metadata.files("clearsky")}
assert "clearsky-%s.dist-info/LICENSE" % version in files, sorted(files)

# The worked record: zenith angle 30 degrees, every value typed.
r = clearsky.irradiance(zenith=30, ozone=0.3, beta=0.1, alpha1=1.3, alpha2=1.3, pi01=0.95,
                        pi02=0.9, precipitable_water=1.5, pressure=1013.25, albedo=0.2)
got = {k: "%f" % r[k] for k in ("dni", "dhi", "ghi", "global_par", "tau550")}
assert got == {"dni": "850.116577", "dhi": "151.895294", "ghi": "888.117798",
               "global_par": "394.041992", "tau550": "0.217535"}, got
assert str(r["status"]) == "ok", r["status"]
PY
  )
}

"$python" -m venv --system-site-packages "$work/v"
(cd "$clone" && "$work/v/bin/pip" install -q --no-build-isolation .) >"$work/log" 2>&1 ||
  { cat "$work/log"; echo "pip install did not work"; exit 1; }
check "$work/v"

(cd "$clone" && "$python" -m build --no-isolation --wheel --outdir "$work/dist") >"$work/log" 2>&1 ||
  { cat "$work/log"; echo "python3 -m build did not work"; exit 1; }
wheel=$(ls "$work/dist"/clearsky-"$version"-*.whl)
"$python" -m venv --system-site-packages "$work/w"
"$work/w/bin/pip" install -q "$wheel"
check "$work/w"

files | diff "$work/before" - || { echo "the build wrote in the tree outside build/"; exit 1; }

# The source distribution holds every file of the tree, so the extension builds from it too.
(cd "$clone" && "$python" -m build --no-isolation --sdist --outdir "$work/dist") >"$work/log" 2>&1 ||
  { cat "$work/log"; echo "python3 -m build --sdist did not work"; exit 1; }
tar -tzf "$work/dist/clearsky-$version.tar.gz" | sed -n "s|^clearsky-$version/\(.*[^/]\)\$|./\1|p" |
  sort >"$work/sdist"
missing=$(comm -23 "$work/before" "$work/sdist")
[ -z "$missing" ] || { echo "missing from the source distribution:"; echo "$missing"; exit 1; }

"$work/v/bin/pip" uninstall -q -y clearsky
site=$("$work/v/bin/python" -c "import sysconfig; print(sysconfig.get_path('purelib'))")
left=$(ls -d "$site"/clearsky* 2>/dev/null || true)
[ -z "$left" ] || { echo "left after pip uninstall: $left"; exit 1; }
# The venv sees the system's packages, where a clearsky installed on the machine may be
# found; none may be found in the venv itself.
(cd "$work/outside" && "$work/v/bin/python" - "$work/v" <<'PY'
import os
import sys

try:
    import clearsky
except ImportError:
    sys.exit(0)
venv = sys.argv[1]
inside = [d for d in clearsky.__path__
          if os.path.realpath(d).startswith(os.path.realpath(venv) + os.sep)]
sys.exit("import clearsky found %s after pip uninstall" % inside[0] if inside else 0)
PY
)
