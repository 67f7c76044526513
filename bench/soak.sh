#!/usr/bin/env bash
# The soak: many flies walking together for a long time on one Xvfb, as a
# desk full of flies left on over lunch would. Not part of the tests: run by
# hand, and its table goes into bench/README.md.
#
#   bench/soak.sh [flies] [seconds]     defaults: 50 flies, 600 s
#       WINGABOUT_BIN as in the e2e tests.
#
# Every fly is started with "add", so each walks from its own place, all on
# one settings folder. After a settling time of 10 s the window opens: each
# fly's resident size (VmRSS) and CPU time (utime + stime), and the X
# server's, are read at its start and its end, the sizes also half-way (a fly
# decodes each of its 48 frames at its first use, so it grows until it has
# shown them all; after that it should stay flat). At the end every fly must
# still be alive; then each is sent SIGTERM and must end with 0.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BIN=${WINGABOUT_BIN:-$root/build/linux/wingabout}
FLIES=${1:-50}
RUN=${2:-600}
HZ=$(getconf CLK_TCK)
. "$root/tests/e2e/lib/suite.sh"
. "$root/tests/e2e/lib/display.sh"
suite_begin soak
flies=()
# The flies still listed at an early end are closed, not killed.
close_flies() {
  local p
  for p in "${flies[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  for p in "${flies[@]}"; do wait "$p" 2>/dev/null || true; done
}
at_exit close_flies
require_tools Xvfb xdpyinfo
[ -x "$BIN" ] || { echo "$BIN is not built"; exit 1; }

xvfb_start 1920x1080 120

export XDG_CONFIG_HOME=$work/config
# Each fly writes at its end how many steps it walked on frames already on
# the server (all but its first 48): what the CPU figures bought.
for i in $(seq "$FLIES"); do
  WINGABOUT_X11_STATS=$work/stats.$i "$BIN" add >>"$work/flies.log" 2>&1 &
  flies+=($!)
done
sleep 10

rss_kb() { awk '/^VmRSS/{print $2}' "/proc/$1/status"; }

declare -A rss0 cpu0
for p in "${flies[@]}"; do
  rss0[$p]=$(rss_kb "$p")
  cpu0[$p]=$(cpu_ticks "$p")
done
x0=$(cpu_ticks "$xpid")
echo "soak: $FLIES flies on :$n for $RUN s ($(date -u +%H:%M:%S) UTC)" >&2
sleep $((RUN / 2))
declare -A rssh
for p in "${flies[@]}"; do rssh[$p]=$(rss_kb "$p" 2>/dev/null || echo 0); done
sleep $((RUN - RUN / 2))
load=$(cut -d' ' -f1-3 /proc/loadavg)

alive=0
rows=()
for p in "${flies[@]}"; do
  if kill -0 "$p" 2>/dev/null; then
    alive=$((alive + 1))
    rows+=("${rss0[$p]} $(rss_kb "$p") $(($(cpu_ticks "$p") - ${cpu0[$p]})) ${rssh[$p]}")
  fi
done
x1=$(cpu_ticks "$xpid")

ended=0
for p in "${flies[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
for p in "${flies[@]}"; do
  rc=0
  wait "$p" || rc=$?
  [ "$rc" = 0 ] && ended=$((ended + 1))
done
flies=()
steps=$(cat "$work"/stats.* 2>/dev/null | sed -n 's/^steps=\([0-9]*\).*/\1/p' | awk '{s += $1} END {print s + 0}')

printf '%s\n' "${rows[@]}" | awk -v n="$FLIES" -v alive="$alive" -v ended="$ended" -v hz="$HZ" -v s="$RUN" \
  -v xt="$((x1 - x0))" -v load="$load" -v cores="$(nproc)" -v steps="$steps" '
  function pct(t) { return 100 * t / hz / s }
  { sa += $1; sb += $2; sc += $3; sh += $4
    if (NR == 1 || $4 < minh) minh = $4; if ($4 > maxh) maxh = $4
    if ($2 - $4 > late) late = $2 - $4
    if (NR == 1 || $1 < mina) mina = $1; if ($1 > maxa) maxa = $1
    if (NR == 1 || $2 < minb) minb = $2; if ($2 > maxb) maxb = $2
    if (NR == 1 || $3 < minc) minc = $3; if ($3 > maxc) maxc = $3
    if ($2 - $1 > grow) grow = $2 - $1 }
  END {
    printf "| flies | alive at the end | ended with 0 on SIGTERM | minutes |\n|---|---|---|---|\n"
    printf "| %d | %d | %d | %.0f |\n\n", n, alive, ended, s / 60
    printf "| per fly | min | mean | max |\n|---|---|---|---|\n"
    printf "| RSS at start (MB) | %.2f | %.2f | %.2f |\n", mina / 1024, sa / NR / 1024, maxa / 1024
    printf "| RSS half-way (MB) | %.2f | %.2f | %.2f |\n", minh / 1024, sh / NR / 1024, maxh / 1024
    printf "| RSS at end (MB) | %.2f | %.2f | %.2f |\n", minb / 1024, sb / NR / 1024, maxb / 1024
    printf "| CPU (%% of one core) | %.2f | %.2f | %.2f |\n", pct(minc), pct(sc / NR), pct(maxc)
    printf "\nSteps walked: %.1f a second per fly on average over its whole life (100 while walking, none while resting).\n", \
      steps / n / (s + 10)
    printf "\nLargest growth of one fly: %d kB over the whole window, %d kB in its second half. X server: %.2f%% of one core in all, %.3f%% per fly. Load average at the end: %s on %d cores.\n", \
      grow, late, pct(xt), pct(xt) / n, load, cores
  }'
[ "$alive" = "$FLIES" ] && [ "$ended" = "$FLIES" ]
