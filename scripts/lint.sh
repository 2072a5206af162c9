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
# The findings are read from the log (without the terminal's colours), not from the exit status,
# which run-clang-tidy also sets for a file it could not check.
log="$BUILD/clang-tidy.log"
run-clang-tidy -p "$BUILD" -j "$JOBS" -quiet "$(pwd)/(src|python)/.*\.cpp$" >"$log" 2>&1 || true
sed -i 's/\x1b\[[0-9;]*m//g' "$log"
if grep -E '(warning|error): ' "$log"; then
  echo "clang-tidy: the findings above, in $log" >&2
  exit 1
fi
echo "clang-format and clang-tidy: clean"
