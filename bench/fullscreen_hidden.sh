#!/usr/bin/env bash
# What a fly costs while a full-screen window has the focus: on a fresh Xvfb
# with openbox, a plain window (xev's) is made full screen and focused with
# wmctrl, then the fly's process is watched for a while:
#   hidden    HideInFullScreen on (the default): the fly is unmapped and its
#             timer stopped
#   behind    HideInFullScreen=0: what every fly did before, walking on
#             behind (or, with OnTop, in front of) the full-screen window
#   walking   no full-screen window at all, for scale
# Per case: the fly's CPU time (utime + stime from /proc/<pid>/stat) as % of
# one core, its wake-ups (voluntary + involuntary context switches from
# /proc/<pid>/status) and the X server's CPU over the same time.
#
#   bench/fullscreen_hidden.sh [seconds]     seconds defaults to 30;
#                                            WINGABOUT_BIN as in the e2e tests
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BIN=$(readlink -f "${WINGABOUT_BIN:-$root/build/linux/wingabout}")
RUN=${1:-30}
HZ=$(getconf CLK_TCK)
tmp=$(mktemp -d /tmp/wingabout-fsbench.XXXXXX)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
switches() { awk '/^(non)?voluntary_ctxt_switches/ {n += $2} END {print n}' "/proc/$1/status"; }
percent() { awk -v t="$1" -v hz="$HZ" -v s="$RUN" 'BEGIN {printf "%.2f %%", 100 * t / hz / s}'; }

# One case on its own display: prints a table row.
run_case() {  # hidden | behind | walking
  local n=90 xpid wm fly app cfg="$tmp/$1"
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xpid=$!
  pids+=("$xpid")
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  pids+=("$wm")
  for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
  xdotool mousemove 0 0
  mkdir -p "$cfg/wingabout"
  [ "$1" = behind ] && printf 'HideInFullScreen=0\n' >"$cfg/wingabout/wingabout.conf"
  XDG_CONFIG_HOME=$cfg "$BIN" >/dev/null 2>&1 &
  fly=$!
  pids+=("$fly")
  sleep 1
  if [ "$1" != walking ]; then
    xev -name video >/dev/null 2>&1 &
    app=$!
    pids+=("$app")
    for _ in $(seq 50); do wmctrl -l | grep -q ' video$' && break; sleep 0.1; done
    wmctrl -r video -b add,fullscreen
    wmctrl -a video
  fi
  sleep 1
  local t0 s0 x0 t1 s1 x1
  t0=$(ticks "$fly") s0=$(switches "$fly") x0=$(ticks "$xpid")
  sleep "$RUN"
  t1=$(ticks "$fly") s1=$(switches "$fly") x1=$(ticks "$xpid")
  printf '| %s | %s | %s | %s |\n' "$1" "$(percent $((t1 - t0)))" "$((s1 - s0))" "$(percent $((x1 - x0)))"
  kill "$fly" "${app:-}" "$wm" "$xpid" 2>/dev/null || true
  wait "$fly" "${app:-}" "$wm" "$xpid" 2>/dev/null || true
  pids=()
}

echo "fly and X server over $RUN s each, CPU in % of one core"
echo
echo "| case | fly CPU | fly wake-ups | X server CPU |"
echo "|---|---:|---:|---:|"
for c in hidden behind walking; do run_case "$c"; done
