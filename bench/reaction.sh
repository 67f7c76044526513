#!/usr/bin/env bash
# How fast the fly reacts to the desktop changing under it: hiding for a
# full-screen window and showing again, coming back on screen when a monitor
# or the work area goes, taking a new Xft.dpi. The e2e suites that cause
# these changes print the time each reaction took (they only fail past a
# generous limit); this runs them several times and tabulates those times.
#
#   bench/reaction.sh [runs] [x11|wine|all]     runs defaults to 5, the set to all
#
# The Wine suites run the build the test command would (WINGABOUT_WIN_BUILD,
# WINGABOUT_WINEARCH); the X11 ones WINGABOUT_BIN. Each time is measured from
# the change (as the harness sees it take effect) to the fly's window showing
# the reaction, polled every 20 ms, so it includes the harness's own latency.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${1:-5}
SET=${2:-all}
suites=()
case "$SET" in
  x11) suites=(x11/fullscreen x11/monitors x11/dpi) ;;
  wine) suites=(wine/fullscreen wine/monitors) ;;
  all) suites=(x11/fullscreen x11/monitors x11/dpi wine/fullscreen wine/monitors) ;;
  *) echo "usage: $0 [runs] [x11|wine|all]" >&2; exit 2 ;;
esac

log=$(mktemp /tmp/wingabout-reaction.XXXXXX)
trap 'rm -f "$log"' EXIT
for run in $(seq "$RUNS"); do
  for suite in "${suites[@]}"; do
    echo "run $run/$RUNS: $suite" >&2
    "$root/tests/e2e/$suite.sh" 2>&1 | sed "s|^|$suite |" >>"$log"
  done
done

# "<suite> PASS  <name> (<n> ms)" and "... (visible after <n> ms)" rows.
python3 - "$log" "$RUNS" <<'EOF'
import re, statistics, sys
times, failed = {}, 0
for line in open(sys.argv[1]):
    suite, _, rest = line.rstrip("\n").partition(" ")
    if rest.startswith("FAIL"):
        failed += 1
    m = re.match(r"PASS +(.*?):? \(?(?:every fly )?(?:visible after )?(\d+) ms\)?$", rest)
    if m:
        times.setdefault((suite, m.group(1)), []).append(int(m.group(2)))
print("| suite | reaction | runs | median | slowest |")
print("|---|---|---:|---:|---:|")
for (suite, name), ms in times.items():
    print(f"| {suite} | {name} | {len(ms)} | {statistics.median(ms):.0f} ms | {max(ms)} ms |")
if failed:
    print(f"\n{failed} checks failed over {sys.argv[2]} runs; their times are not in the table.")
EOF
