#!/usr/bin/env bash
# Runs the unit tests' Windows build under Wine; exits with their exit code.
#   tests/e2e/wine/unit.sh [path/to/wingabout_tests.exe]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$here/common.sh"

exe=${1:-${WINGABOUT_WIN_BUILD:-$root/build/win32}/tests/wingabout_tests.exe}
suite_begin unit
suite_needs wine wineboot wineserver
wine_needs "$exe"

# The tests need no display; without one Wine opens no windows at all.
unset DISPLAY
wine_prefix "$work"
set +e
wine "$exe" --gtest_color=no
rc=$?
set -e
echo "wingabout_tests.exe under Wine: exit code $rc"
exit $rc
