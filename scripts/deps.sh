#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and the machine
# lacks, and the packages named as arguments. Quiet and quick when everything is there.
set -euo pipefail

packages=(g++ cmake make libgtest-dev libbenchmark-dev libcsv-dev libcli11-dev libhowardhinnant-date-dev
  libfast-float-dev groff pkgconf clang-format clang-tidy
  # the reference calculations of the tests, the Python package and its tests
  python3-dev pybind11-dev python3-pybind11 python3-numpy python3-pandas python3-xarray
  python3-dask python3-distributed python3-matplotlib python3-pytest
  # the climatology files: NetCDF and zarr through xarray
  python3-netcdf4 python3-zarr
  # pip and wheels of the Python package, the check of the Markdown documents
  python3-setuptools python3-wheel python3-venv python3-build cmark-gfm python3-yaml
  # the page: the library in WebAssembly, and the browser that its test drives
  emscripten chromium chromium-driver python3-selenium
  # make abi-check: the shared library's interface against its baseline
  abigail-tools "$@")
# node runs emscripten and the page's tests; any node on PATH will do.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
# npm installs the page's packages from web/package-lock.json.
command -v npm >/dev/null 2>&1 || packages+=(npm)
need=()
for pkg in "${packages[@]}"; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done

# The page's npm packages (the map and the time zones), exactly as web/package-lock.json pins
# them, when they are missing or older than the lock file.
npm_packages() {
  local web="$(dirname "$0")/../web"
  command -v npm >/dev/null 2>&1 || { echo "npm is missing: the page's packages are not installed" >&2; return 1; }
  if [ ! -f "$web/node_modules/.package-lock.json" ] ||
     [ "$web/package-lock.json" -nt "$web/node_modules/.package-lock.json" ]; then
    echo "installing the page's npm packages (npm ci in web/)" >&2
    (cd "$web" && npm ci --no-audit --no-fund --loglevel=error </dev/null)
  fi
}
[ ${#need[@]} -eq 0 ] && { npm_packages; exit 0; }

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "missing packages: ${need[*]}; install them with: apt-get install ${need[*]}" >&2
  exit 1
fi
echo "installing: ${need[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq "${need[@]}" </dev/null
npm_packages
