#!/usr/bin/env bash
# Runs the unit tests' Windows build under Wine; exits with their exit code.
#   tests/e2e/wine/unit.sh [path/to/wingabout_tests.exe]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$here/common.sh"

exe=${1:-${WINGABOUT_WIN_BUILD:-$root/build/win32}/tests/wingabout_tests.exe}
wine_require wine wineboot wineserver
if [ ! -f "$exe" ]; then
  echo "FAIL: $exe is missing; build it with: cmake --preset win32 && cmake --build --preset win32" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/wingabout-unit.XXXXXX")
cleanup() {
  WINEPREFIX="$work/prefix" wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
# The tests need no display; without one Wine opens no windows at all.
unset DISPLAY
wine_prefix "$work"
set +e
wine "$exe" --gtest_color=no
rc=$?
set -e
echo "wingabout_tests.exe under Wine: exit code $rc"
exit $rc
