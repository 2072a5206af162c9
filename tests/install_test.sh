#!/usr/bin/env bash
# A staged install (DESTDIR) puts every program and its manual page, the library, its header,
# its CMake package and its pkg-config file under the prefix; every page renders without a
# warning; a small program builds against the stage both with CMake and with pkg-config and
# gives the console's digits, and so does one that defines names the library uses inside, linked
# statically and against a shared library of the same objects ($CLEARSKY_SHARED_DIR); the
# static archive holds position-independent code, no console symbol and no name outside the
# namespace clearsky; and uninstalling removes every file that was put in place.
# The install writes a list of its own (install_manifest_Unspecified.txt), so the build's
# install_manifest.txt of a user's `make install` stays as it is.
set -euo pipefail
build=$1
source=$2
shift 2
programs=("$@") # the programs this build makes
# Flags that a consumer needs besides the library's own, such as a sanitizer build's.
read -r -a extra <<<"${CONSUMER_FLAGS:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
prefix=/usr/local
root=$stage$prefix

DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" --component Unspecified >/dev/null
manifest=$build/install_manifest_Unspecified.txt

status=0
fail() { echo "$*"; status=1; }

for name in "${programs[@]}"; do
  [ -x "$root/bin/$name" ] || fail "missing program: $prefix/bin/$name"
  [ -f "$root/share/man/man1/$name.1" ] || fail "missing manual page: $prefix/share/man/man1/$name.1"
  warnings=$(groff -ww -z -man "$source/docs/$name.1" 2>&1 || true)
  [ -z "$warnings" ] || fail "$name.1: $warnings"
done
for program in "$root"/bin/*; do
  [ -f "$source/docs/$(basename "$program").1" ] || fail "no manual page for $program"
done
libdir=$(cd "$root" && ls -d lib*/pkgconfig | head -n 1)
libdir=${libdir%/pkgconfig}
for file in include/clearsky/clearsky.hpp "$libdir/pkgconfig/clearsky.pc" \
  "$libdir/cmake/clearsky/clearskyConfig.cmake" \
  "$libdir/cmake/clearsky/clearskyConfigVersion.cmake"; do
  [ -f "$root/$file" ] || fail "missing: $prefix/$file"
done
ls "$root/$libdir"/libclearsky.* >/dev/null 2>&1 || fail "missing: $prefix/$libdir/libclearsky"

# The worked record at the installed console: its DNI and global irradiance.
console=$(cd "$work" && printf '0\n0\n0\n0\n0\n0.0002\ny\n30 0.3 0.1 1.3 1.3 0.95 0.9 1.5 1013.25 0.2\nn\n' |
  "$root/bin/clearsky")
dni=$(sed -n 's/^Direct Normal Irradiance: *\([^ ]*\) .*/\1/p' <<<"$console")
glo=$(sed -n 's/^Global Horizontal Irradiance: *\([^ ]*\) .*/\1/p' <<<"$console")
blum=$(sed -n 's/^Beam Horizontal Illuminance: *\([^ ]*\) .*/\1/p' <<<"$console")
gpar=$(sed -n 's/^Global Horizontal PAR: *\([^ ]*\) .*/\1/p' <<<"$console")
taua=$(sed -n 's/^Broadband Aerosol Optical Depth: *\([^ ]*\).*/\1/p' <<<"$console")
# The program with names of its own: the same digits, and the rejection in the table
# program's words.
own_expected="ok DNI $dni Glo $glo blum $blum gpar $gpar taua $taua
rejected: beta -0.100000 below 0"
version=$(sed -n 's/^project(clearsky VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
expected="clearsky $version: ok DNI $dni Glo $glo"

# The consumer, once through the CMake package and once through pkg-config.
cmake -S "$source/tests/consumer" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$root" \
  -DCMAKE_CXX_FLAGS="${CONSUMER_FLAGS:-}" >"$work/log" 2>&1 &&
  cmake --build "$work/cmake-build" >>"$work/log" 2>&1 || { cat "$work/log"; fail "CMake consumer did not build"; }
if [ -x "$work/cmake-build/consumer" ]; then
  got=$(LD_LIBRARY_PATH="$root/$libdir" "$work/cmake-build/consumer")
  [ "$got" = "$expected" ] || fail "CMake consumer: \"$got\", expected \"$expected\""
fi
# Runs a build of own_names.cpp: its output and its exit status (1 when the library called one
# of the program's own functions).
check_own() { # name, program, library directory
  local got
  got=$(LD_LIBRARY_PATH="$3" "$2") || fail "$1: the library called the program's own functions"
  [ "$got" = "$own_expected" ] || fail "$1: \"$got\", expected \"$own_expected\""
}
[ -x "$work/cmake-build/own_names" ] && check_own "CMake own names" "$work/cmake-build/own_names" "$root/$libdir"
flags=$(PKG_CONFIG_PATH="$root/$libdir/pkgconfig" pkg-config --cflags --libs clearsky)
# shellcheck disable=SC2086
c++ -std=c++17 "${extra[@]}" -o "$work/pc-consumer" "$source/tests/consumer/main.cpp" $flags ||
  fail "pkg-config consumer did not build with: $flags"
if [ -x "$work/pc-consumer" ]; then
  got=$(LD_LIBRARY_PATH="$root/$libdir" "$work/pc-consumer")
  [ "$got" = "$expected" ] || fail "pkg-config consumer: \"$got\", expected \"$expected\""
fi
# shellcheck disable=SC2086
c++ -std=c++17 "${extra[@]}" -o "$work/pc-own" "$source/tests/consumer/own_names.cpp" $flags &&
  check_own "pkg-config own names" "$work/pc-own" "$root/$libdir" ||
  fail "pkg-config own names did not build with: $flags"

archive=$root/$libdir/libclearsky.a
if [ -f "$archive" ]; then
  # The same program against a shared library of the same objects.
  shared=${CLEARSKY_SHARED_DIR:-}
  if [ -n "$shared" ]; then
    c++ -std=c++17 "${extra[@]}" -o "$work/shared-own" "$source/tests/consumer/own_names.cpp" \
      -I"$root/include" -L"$shared" -lclearsky &&
      check_own "shared own names" "$work/shared-own" "$shared" ||
      fail "own names did not build against the shared library in $shared"
  fi
  # Defined symbols: none of the console's, and every strong one in the namespace clearsky
  # (weak ones are the standard library's templates and the unwinder's references; a checked
  # build adds the sanitizers' own).
  defined=$(nm -g -C --defined-only "$archive" | awk 'NF >= 3 { $1 = ""; print }')
  console_names=$(grep -E ' (clearsky::detail::)?(clearsky_main|ask_record|ask_run_config|write_report|read2|read_parms|writefile|con_in|con_out|put_text)\b' <<<"$defined" || true)
  [ -z "$console_names" ] || fail "console symbols in the archive: $console_names"
  outside=$(grep -vE '^ [WwVvu] ' <<<"$defined" | grep -vE '^ [A-Za-z] (clearsky::|__odr_asan|__asan|__ubsan|__sancov)' || true)
  [ -z "$outside" ] || fail "symbols outside the namespace clearsky: $outside"
  # Position-independent: the whole archive links into a shared object.
  c++ "${extra[@]}" -shared -o "$work/whole.so" -Wl,--whole-archive "$archive" \
    -Wl,--no-whole-archive -pthread >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "the archive does not link into a shared object"; }
else
  # A shared library installed: the program against it.
  c++ -std=c++17 "${extra[@]}" -o "$work/shared-own" "$source/tests/consumer/own_names.cpp" \
    -I"$root/include" -L"$root/$libdir" -lclearsky &&
    check_own "shared own names" "$work/shared-own" "$root/$libdir" ||
    fail "own names did not build against the installed shared library"
fi

# A compiler asked for C++14 stops at the header with a message that names C++17.
if c++ -std=c++14 -fsyntax-only -I"$root/include" "$source/tests/consumer/main.cpp" 2>"$work/c14"; then
  fail "the header compiled as C++14"
elif ! grep -q 'needs C++17' "$work/c14"; then
  fail "C++14 build: no message naming C++17: $(head -n 3 "$work/c14")"
fi

# The README's program, a day at one site, builds the same way: 48 half hours.
c++ -std=c++17 "${extra[@]}" -o "$work/day" "$source/examples/day.cpp" $flags || fail "examples/day.cpp did not build"
if [ -x "$work/day" ]; then
  lines=$(LD_LIBRARY_PATH="$root/$libdir" "$work/day" | grep -c ' h  ')
  [ "$lines" = 48 ] || fail "examples/day.cpp printed $lines half hours"
fi

# Uninstalling with this install's list (DESTDIR in front) leaves no file behind.
awk -v destdir="$stage" 'NF { print destdir $0 }' "$manifest" >"$work/installed"
bash "$source/scripts/uninstall.sh" "$work/installed"
left=$(find "$stage" -type f)
[ -z "$left" ] || fail "left after uninstall: $left"
[ ! -e "$work/installed" ] || fail "the list of installed files was not removed"
exit $status
