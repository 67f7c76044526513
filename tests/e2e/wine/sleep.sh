#!/usr/bin/env bash
# The Windows program under Wine while nobody can see the screen: the
# session locked, and its console disconnected (fast user switching), as
# Windows tells a window registered for its session's changes
# (WM_WTSSESSION_CHANGE, played by wingabout_session.exe). In each the fly
# must be hidden with at most a wake-up a second and no CPU over 10 s, and be
# back, walking, within 2 s of the unlock or the connect.
#
#   tests/e2e/wine/sleep.sh
#
# Prints one line per check and ends with "N passed, M failed".
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$here/common.sh"

exe=${WINGABOUT_EXE:-${WINGABOUT_WIN_BUILD:-$root/build/win32}/Wingabout.exe}
session_exe=${WINGABOUT_SESSION:-${WINGABOUT_WIN_BUILD:-$root/build/win32}/tests/wingabout_session.exe}
suite_begin sleep-wine
suite_needs wine wineboot wineserver Xvfb xdpyinfo xdotool xwininfo xprop openbox
wine_needs "$exe" "$session_exe"

readonly HIDDEN_SECONDS=10 BACK_MS=2000
wine_desktop 1280x720 175

folder="WingaboutSleep$$"
mkdir -p "$WINEPREFIX/drive_c/$folder"
cp "$exe" "$WINEPREFIX/drive_c/$folder/Wingabout.exe"
cp "$session_exe" "$WINEPREFIX/drive_c/$folder/session.exe"
winexe="C:\\$folder\\Wingabout.exe"
sessionexe="C:\\$folder\\session.exe"

fly_visible() { fly_window "$1" 0 >/dev/null; }

wait_visible() {  # pid want limit-ms: prints the milliseconds it took
  local start
  start=$(date +%s%3N)
  while :; do
    if fly_visible "$1"; then [ "$2" = 1 ] && break; else [ "$2" = 0 ] && break; fi
    [ $(($(date +%s%3N) - start)) -gt "$3" ] && return 1
    sleep 0.02
  done
  echo $(($(date +%s%3N) - start))
}

session() { WINEDEBUG=-all wine "$sessionexe" "$1" >/dev/null 2>&1; }

asleep_and_back() {  # what begin end
  local what=$1 ms t0 t1 w0 w1 w place
  session "$2" || { fail "$what" "wingabout_session $2 found no fly or had no answer"; return; }
  if ms=$(wait_visible "$fly_pid" 0 "$REACT_MS"); then
    pass "$what: hidden ($ms ms)"
  else
    fail "$what: hidden" "still visible after $REACT_MS ms"
    session "$3"
    return
  fi
  sleep 0.5
  t0=$(cpu_ticks "$fly_pid") w0=$(wakeups "$fly_pid")
  sleep "$HIDDEN_SECONDS"
  t1=$(cpu_ticks "$fly_pid") w1=$(wakeups "$fly_pid")
  if [ $((t1 - t0)) -le 1 ] && [ $((w1 - w0)) -le "$HIDDEN_SECONDS" ]; then
    pass "$what: at most a wake-up a second, no CPU for $HIDDEN_SECONDS s ($((t1 - t0)) ticks, $((w1 - w0)) wake-ups)"
  else
    fail "$what: asleep" "$((t1 - t0)) ticks, $((w1 - w0)) wake-ups"
  fi
  # The message is sent, then the time runs: what Wine takes to start the
  # helper is not the fly's.
  session "$3" || { fail "$what: back" "wingabout_session $3 had no answer"; return; }
  if ms=$(wait_visible "$fly_pid" 1 "$BACK_MS"); then
    w=$(fly_window "$fly_pid" 1)
    place=$(position "$w")
    if moves_within "$w" "$place" 10; then
      pass "$what: back within 2 s ($ms ms), walking"
    else
      fail "$what: walking again" "still at $place after 10 s"
    fi
  else
    fail "$what: back within 2 s" "not visible $BACK_MS ms after"
  fi
}

park_pointer
wine_bg "$winexe"
fly_pid=$!
fly_window "$fly_pid" 10 >/dev/null || { fail "fly appears" "no window in 10 s"; wine_why_missing "$fly_pid" | sed 's/^/        /'; finish; }
sleep 1
# The wake-ups are the fly's own: while it walks, its process wakes ~100
# times a second.
w0=$(wakeups "$fly_pid")
sleep 1
awake=$(($(wakeups "$fly_pid") - w0))
if [ "$awake" -gt 20 ]; then pass "the walking fly's process wakes ($awake in 1 s)"; else fail "the fly's process" "$awake wake-ups in 1 s awake: not the fly"; fi
asleep_and_back "the session locked" lock unlock
asleep_and_back "the console disconnected (another user has the seat)" disconnect connect
end_flies
finish
