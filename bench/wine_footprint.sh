#!/usr/bin/env bash
# CPU footprint of the Windows program under Wine, beside the floor of the
# stack (bench/win32_floor.cpp: a 60 x 60 layered window moved by
# UpdateLayeredWindow every 10 ms and nothing else).
#
#   bench/wine_footprint.sh [seconds]      (after cmake --build --preset win32)
#
# Each program runs alone on a fresh Xvfb with a fresh wineserver, one after
# the other, for the same time. Counted from /proc: the program's process,
# the whole Wine stack (every process carrying this run's WINEPREFIX:
# wineserver, the program, services, explorer and the other helpers), and
# the X server. Prints a Markdown table.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
. "$root/tests/e2e/wine/common.sh"

seconds=${1:-30}
fly_exe=${WINGABOUT_EXE:-${WINGABOUT_WIN_BUILD:-$root/build/win32}/Wingabout.exe}
floor_exe=${WINGABOUT_FLOOR:-${WINGABOUT_WIN_BUILD:-$root/build/win32}/wingabout_floor.exe}
suite_begin footprint
require_tools wine wineboot wineserver Xvfb xdpyinfo
for f in "$fly_exe" "$floor_exe"; do
  [ -f "$f" ] || { echo "missing $f; build with: cmake --preset win32 && cmake --build --preset win32" >&2; exit 1; }
done
hz=$(getconf CLK_TCK)

# The pids of every process of this run's Wine prefix.
wine_pids() {
  local p
  for p in /proc/[0-9]*; do
    # A process may end between the glob and the read: skip it quietly.
    { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && echo "${p#/proc/}"
  done
}

# Sums the ticks of a list of pids.
sum_ticks() {
  local total=0 p
  for p in "$@"; do total=$((total + $(cpu_ticks "$p"))); done
  echo $total
}

unset DISPLAY
wine_prefix "$work"
cp "$fly_exe" "$WINEPREFIX/drive_c/wingabout.exe"
cp "$floor_exe" "$WINEPREFIX/drive_c/floor.exe"

# Runs one program for the measured time; prints "program stack xserver" in
# percent of one core.
measure() {
  local program=$1 n xpid
  xvfb_start 1280x720 161
  wine "$program" >/dev/null 2>&1 &
  local pid=$!
  sleep 5  # start-up (and Wine's helpers) settle first
  local stack x0 p0 s0 x1 p1 s1
  stack=$(wine_pids)
  p0=$(cpu_ticks "$pid")
  s0=$(sum_ticks $stack)
  x0=$(cpu_ticks "$xpid")
  sleep "$seconds"
  stack=$(echo "$stack"; wine_pids)
  stack=$(sort -u <<<"$stack")
  p1=$(cpu_ticks "$pid")
  s1=$(sum_ticks $stack)
  x1=$(cpu_ticks "$xpid")
  wineserver -k >/dev/null 2>&1 || true
  wait "$pid" 2>/dev/null || true
  stop_bg
  awk -v hz="$hz" -v s="$seconds" -v p=$((p1 - p0)) -v st=$((s1 - s0)) -v x=$((x1 - x0)) \
    'BEGIN {printf "%.1f %.1f %.1f\n", 100*p/hz/s, 100*st/hz/s, 100*x/hz/s}'
}

read -r floor_p floor_s floor_x <<<"$(measure 'C:\floor.exe')"
read -r fly_p fly_s fly_x <<<"$(measure 'C:\wingabout.exe')"

echo "CPU in percent of one core over $seconds s, $(nproc) cores, $(wine --version):"
echo
echo "| program | its process | Wine stack | X server |"
echo "|---|---:|---:|---:|"
echo "| floor (win32_floor.exe) | $floor_p | $floor_s | $floor_x |"
echo "| fly (wingabout.exe) | $fly_p | $fly_s | $fly_x |"
echo
awk -v a="$fly_s" -v b="$floor_s" 'BEGIN {
  if (b > 0) printf "fly / floor, Wine stack: %.2f\n", a / b; else print "floor used no measurable CPU" }'
