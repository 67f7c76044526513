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
. "$root/tests/e2e/lib/suite.sh"
. "$root/tests/e2e/lib/display.sh"
suite_begin fsbench
require_tools Xvfb xdpyinfo openbox xprop xdotool xev wmctrl

. "$root/bench/hidden_row.sh"

# One case on its own display: prints a table row.
run_case() {  # hidden | behind | walking
  local n xpid fly cfg="$work/$1"
  xvfb_start 1280x720 90
  wm_start || true
  xdotool mousemove 0 0
  mkdir -p "$cfg/wingabout"
  [ "$1" = behind ] && printf 'HideInFullScreen=0\n' >"$cfg/wingabout/wingabout.conf"
  XDG_CONFIG_HOME=$cfg "$BIN" >/dev/null 2>&1 &
  fly=$!
  bg_pids+=("$fly")
  sleep 1
  if [ "$1" != walking ]; then
    xev -name video >/dev/null 2>&1 &
    bg_pids+=($!)
    for _ in $(seq 50); do wmctrl -l | grep -q ' video$' && break; sleep 0.1; done
    wmctrl -r video -b add,fullscreen
    wmctrl -a video
  fi
  sleep 1
  measure_row "$1" "$fly" "$xpid"
  stop_bg
}

echo "fly and X server over $RUN s each, CPU in % of one core"
echo
echo "| case | fly CPU | fly wake-ups | X server CPU |"
echo "|---|---:|---:|---:|"
for c in hidden behind walking; do run_case "$c"; done
