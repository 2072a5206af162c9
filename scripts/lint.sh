#!/usr/bin/env bash
# The code's form and its static checks: every C++ file tracked by git must be as clang-format
# writes it, and clang-tidy (the checks in .clang-tidy) must find nothing in the library, the
# programs, the Python extension and the page's module. BUILD names a configured build tree
# whose compile_commands.json lists the native sources (default: build-lint, configured here).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-lint}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

git ls-files -z '*.cpp' '*.h' '*.hpp' | xargs -0 clang-format --dry-run -Werror

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
# The sources of the project itself, not the generated or third-party ones in the build tree.
run-clang-tidy -p "$BUILD" -j "$JOBS" -quiet "$(pwd)/(src|python)/.*\.cpp$" 2>&1 |
  grep -v '^[0-9]* warnings\? generated\.$' | grep -v '^Suppressed' | grep -v 'Use -header-filter' |
  tee "$BUILD/clang-tidy.log" | grep -E 'warning:|error:' && { echo "clang-tidy: see $BUILD/clang-tidy.log" >&2; exit 1; }
echo "clang-format and clang-tidy: clean"
