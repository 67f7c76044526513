#!/usr/bin/env bash
# The mode check must refuse each kind of fault: copies the scripts into a
# scratch folder, makes one fault at a time, and expects
# tests/e2e/check-modes.sh to refuse it, naming the file at fault (and to
# accept the clean copy).
set -euo pipefail
src=${1:?source folder}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wingabout-modes.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$src"
mkdir "$scratch/clean"
cp -a --parents scripts tests/e2e bench "$scratch/clean/"
check() { "$scratch/clean/tests/e2e/check-modes.sh" "$1"; }
out=$(check "$scratch/clean") || { echo "FAIL: the clean scripts are refused: $out"; exit 1; }
bad=0
# what goes wrong | the command that does it, in a fresh copy | the file the refusal names
while IFS='|' read -r what fault file; do
  rm -rf "$scratch/copy"
  cp -a "$scratch/clean" "$scratch/copy"
  (cd "$scratch/copy" && eval "$fault")
  if out=$(check "$scratch/copy"); then
    echo "FAIL: not refused: $what"
    bad=1
  elif ! grep -q "^$file:" <<<"$out"; then
    echo "FAIL: $what: refused, but not for $file: $out"
    bad=1
  else
    echo "ok: refused: $what"
  fi
done <<'CASES'
a library helper is executable|chmod +x tests/e2e/lib/suite.sh|tests/e2e/lib/suite.sh
a suite family's helper is executable|chmod +x tests/e2e/wine/common.sh|tests/e2e/wine/common.sh
a bench helper is executable|chmod +x bench/first_map.sh|bench/first_map.sh
a helper sourced from its own folder is executable|chmod +x tests/e2e/x11/flies.sh|tests/e2e/x11/flies.sh
a suite is not executable|chmod -x tests/e2e/x11/run.sh|tests/e2e/x11/run.sh
a suite named on a continued line is not executable|chmod -x tests/e2e/wayland/run.sh|tests/e2e/wayland/run.sh
a suite has no #! line|sed -i 1d tests/e2e/x11/i3.sh|tests/e2e/x11/i3.sh
a suite test.sh runs is missing|rm tests/e2e/package/run.sh|tests/e2e/package/run.sh
a sourced helper is missing|rm tests/e2e/lib/display.sh|tests/e2e/x11/run.sh
a source line the check cannot follow|echo '. "$elsewhere/suite.sh"' >>tests/e2e/x11/dpi.sh|tests/e2e/x11/dpi.sh
CASES
exit $bad
