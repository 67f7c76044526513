#!/usr/bin/env bash
# What a fly costs while nobody can see the screen: on a fresh bare Xvfb per
# case, the fly's process and the X server are watched for a while in each
# state:
#   walking    nothing in the way, for scale
#   xsaver     the X server's screen saver on (`xset s activate`)
#   i3lock     i3lock over the screen (an override-redirect window holding
#              the grabs)
#   bus        the desktop's screen saver on a private session bus (a
#              stand-in org.freedesktop.ScreenSaver sends ActiveChanged)
# Per case: the fly's CPU time (utime + stime) as % of one core, its
# wake-ups (voluntary + involuntary context switches, /proc/<pid>/status)
# and the X server's CPU over the same time.
#
#   bench/unseen_hidden.sh [seconds]     seconds defaults to 15;
#                                        WINGABOUT_BIN as in the e2e tests
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BIN=$(readlink -f "${WINGABOUT_BIN:-$root/build/linux/wingabout}")
RUN=${1:-15}
HZ=$(getconf CLK_TCK)
PY=/usr/bin/python3
. "$root/tests/e2e/lib/suite.sh"
. "$root/tests/e2e/lib/display.sh"
suite_begin unseenbench
require_tools Xvfb xdpyinfo xset xdotool i3lock dbus-daemon dbus-send

. "$root/bench/hidden_row.sh"

run_case() {  # walking | xsaver | i3lock | bus
  local n xpid fly bus="" out
  xvfb_start 1280x720 140
  xset s off
  xdotool mousemove 0 0
  if [ "$1" = bus ]; then
    out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
    bus=$(sed -n 1p <<<"$out")
    bg_pids+=("$(sed -n 2p <<<"$out")")
    DBUS_SESSION_BUS_ADDRESS=$bus "$PY" "$root/tests/e2e/x11/screensaver_service.py" off >"$work/service.log" 2>&1 &
    bg_pids+=($!)
    for _ in $(seq 50); do grep -q ready "$work/service.log" && break; sleep 0.1; done
  fi
  mkdir -p "$work/$1"
  DBUS_SESSION_BUS_ADDRESS=$bus XDG_CONFIG_HOME=$work/$1 "$BIN" >/dev/null 2>&1 &
  fly=$!
  bg_pids+=("$fly")
  sleep 1
  case $1 in
    xsaver) xset s activate ;;
    i3lock) i3lock -n -c 000000 >/dev/null 2>&1 & bg_pids+=($!) ;;
    bus) DBUS_SESSION_BUS_ADDRESS=$bus dbus-send --session --type=method_call --dest=org.freedesktop.ScreenSaver \
           /org/freedesktop/ScreenSaver org.freedesktop.ScreenSaver.SetActive boolean:true ;;
  esac
  sleep 2
  measure_row "$1" "$fly" "$xpid"
  stop_bg
}

echo "fly and X server over $RUN s each, CPU in % of one core"
echo
echo "| case | fly CPU | fly wake-ups | X server CPU |"
echo "|---|---:|---:|---:|"
for c in walking xsaver i3lock bus; do run_case "$c"; done
