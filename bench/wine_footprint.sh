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
fly_exe=${WINGABOUT_EXE:-${WINGABOUT_WIN_BUILD:-$root/build/win32}/wingabout.exe}
floor_exe=${WINGABOUT_FLOOR:-${WINGABOUT_WIN_BUILD:-$root/build/win32}/wingabout_floor.exe}
wine_require wine wineboot wineserver Xvfb xdpyinfo
for f in "$fly_exe" "$floor_exe"; do
  [ -f "$f" ] || { echo "missing $f; build with: cmake --preset win32 && cmake --build --preset win32" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/wingabout-footprint.XXXXXX")
xvfb_pid=
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
hz=$(getconf CLK_TCK)

# User + system clock ticks a process has used so far (0 once it is gone).
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }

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
  for p in "$@"; do total=$((total + $(ticks "$p"))); done
  echo $total
}

start_display() {
  local n
  for n in $(seq 161 220); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "Xvfb did not start" >&2
  exit 1
}

unset DISPLAY
wine_prefix "$work"
cp "$fly_exe" "$WINEPREFIX/drive_c/wingabout.exe"
cp "$floor_exe" "$WINEPREFIX/drive_c/floor.exe"

# Runs one program for the measured time; prints "program stack xserver" in
# percent of one core.
measure() {
  local program=$1
  start_display
  wine "$program" >/dev/null 2>&1 &
  local pid=$!
  sleep 5  # start-up (and Wine's helpers) settle first
  local stack x0 p0 s0 x1 p1 s1
  stack=$(wine_pids)
  p0=$(ticks "$pid")
  s0=$(sum_ticks $stack)
  x0=$(ticks "$xvfb_pid")
  sleep "$seconds"
  stack=$(echo "$stack"; wine_pids)
  stack=$(sort -u <<<"$stack")
  p1=$(ticks "$pid")
  s1=$(sum_ticks $stack)
  x1=$(ticks "$xvfb_pid")
  wineserver -k >/dev/null 2>&1 || true
  wait "$pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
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
