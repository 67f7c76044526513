#!/usr/bin/env bash
# The Linux program beside full-screen windows, end to end: on Xvfb under
# openbox, a plain X window (xev's) is made full screen and focused with
# wmctrl, as a video player or a game would be. The fly must be unmapped,
# take no CPU while hidden, and come back when the window leaves full screen
# or loses the focus, where it was, and walk on. With HideInFullScreen=0 in
# its settings file it stays. Each check prints how long the fly took;
# bench/reaction.sh gathers those times over several runs.
#
#   tests/e2e/x11/fullscreen.sh     WINGABOUT_BIN defaults to build/linux/wingabout
#
# Prints one line per check and ends with "N passed, M failed". With CI=true
# missing tools are a failure.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
BIN=${WINGABOUT_BIN:-$root/build/linux/wingabout}
SW=1280
SH=720
HIDDEN_SECONDS=10

. "$here/../lib/suite.sh"
. "$here/../lib/display.sh"
. "$here/../lib/windows.sh"
. "$here/flies.sh"
suite_begin fullscreen
at_exit kill_flies
suite_needs Xvfb xdpyinfo openbox wmctrl xdotool xwininfo xprop xev pgrep
[ -x "$BIN" ] || { fail "binary" "$BIN is not built"; finish; }
BIN=$(readlink -f "$BIN")

# --- the desktop: Xvfb on a free display, openbox ---------------------------------
xvfb_start "${SW}x${SH}" 90 || { fail "display" "no Xvfb answered"; finish; }
wm_start
xdotool mousemove 0 0

# --- the fly and the windows in front of it ------------------------------------------
fresh_config() { mktemp -d "$work/config.XXXXXX"; }

# An ordinary application window, named so wmctrl can find it.
start_app() {  # name
  xev -name "$1" -geometry 400x300+100+100 >/dev/null 2>&1 &
  bg_pids+=($!)
  for _ in $(seq 50); do wmctrl -l | grep -q " $1\$" && return 0; sleep 0.1; done
  return 1
}

stop_app() {  # name
  local w
  w=$(wmctrl -l | awk -v n="$1" '$NF == n {print $1}')
  [ -n "$w" ] && wmctrl -i -c "$w"
  sleep 0.3
}

full_screen() { wmctrl -r "$1" -b add,fullscreen && wmctrl -a "$1"; }

# Waits for the window to be mapped (want=1) or not (want=0); prints the
# milliseconds it took, or fails after the limit.
wait_map() {  # window want limit-ms
  local start now
  start=$(date +%s%3N)
  while :; do
    if viewable "$1"; then [ "$2" = 1 ] && break; else [ "$2" = 0 ] && break; fi
    now=$(date +%s%3N)
    [ $((now - start)) -gt "$3" ] && return 1
    sleep 0.02
  done
  echo $(($(date +%s%3N) - start))
}

# Holds the fly still with the pointer (a two-second pause), then parks the
# pointer; prints where it stands.
hold_still() {  # window
  freeze "$1" 10 || return 1
  xdotool mousemove 0 0
  position "$1"
}

setting() { sed -n "s/^$2=//Ip" "$1/wingabout/wingabout.conf" 2>/dev/null | head -1; }

# --- the checks --------------------------------------------------------------------------
test_hides_and_comes_back() {
  local cfg win place ms t0 t1 w0 w1 name
  cfg=$(fresh_config)
  start_fly --config "$cfg"
  win=$(find_window "$FLY" fly) || { fail "fly appears" "no window"; return; }
  wait_map "$win" 1 3000 >/dev/null || { fail "fly appears" "not mapped"; return; }
  start_app video || { fail "full-screen app" "xev's window did not appear"; return; }

  name="hidden when a focused window goes full screen"
  place=$(hold_still "$win") || { fail "$name" "could not hold the fly still"; return; }
  full_screen video
  if ms=$(wait_map "$win" 0 "$REACT_MS"); then pass "$name ($ms ms)"; else fail "$name" "still mapped after $REACT_MS ms"; return; fi

  name="no CPU and no wake-ups while hidden for $HIDDEN_SECONDS s"
  sleep 0.5  # let the hide itself settle
  t0=$(cpu_ticks "$FLY") w0=$(wakeups "$FLY")
  sleep "$HIDDEN_SECONDS"
  t1=$(cpu_ticks "$FLY") w1=$(wakeups "$FLY")
  # A wake-up is a context switch: a fly still ticking would show ~100 a second.
  if [ $((t1 - t0)) -le 1 ] && [ $((w1 - w0)) -le 2 ] && ! viewable "$win"; then
    pass "$name ($((t1 - t0)) ticks, $((w1 - w0)) wake-ups)"
  else
    fail "$name" "$((t1 - t0)) ticks, $((w1 - w0)) wake-ups, mapped: $(viewable "$win" && echo yes || echo no)"
  fi

  name="back when the window leaves full screen, where it was"
  wmctrl -r video -b remove,fullscreen
  if ms=$(wait_map "$win" 1 "$REACT_MS"); then
    if [ "$(position "$win")" = "$place" ]; then pass "$name ($ms ms)"; else fail "$name" "at $(position "$win"), was $place"; fi
  else
    fail "$name" "not mapped after $REACT_MS ms"
    return
  fi
  name="back above ordinary windows and off the taskbar, as before"
  if xprop -id "$win" _NET_WM_STATE | grep -q '_NET_WM_STATE_ABOVE' &&
    xprop -id "$win" _NET_WM_STATE | grep -q '_NET_WM_STATE_SKIP_TASKBAR'; then
    pass "$name"
  else
    fail "$name" "$(xprop -id "$win" _NET_WM_STATE)"
  fi
  name="walks on after coming back"
  if moves_within "$win" "$place" 10; then pass "$name"; else fail "$name" "still at $place after 10 s"; fi

  name="back when another window takes the focus"
  start_app mail || { fail "$name" "second window did not appear"; return; }
  place=$(hold_still "$win") || { fail "$name" "could not hold the fly still"; return; }
  full_screen video
  wait_map "$win" 0 "$REACT_MS" >/dev/null || { fail "$name" "did not hide again"; return; }
  wmctrl -a mail
  if ms=$(wait_map "$win" 1 "$REACT_MS"); then
    if [ "$(position "$win")" = "$place" ]; then pass "$name ($ms ms)"; else fail "$name" "at $(position "$win"), was $place"; fi
  else
    fail "$name" "not mapped after $REACT_MS ms"
  fi

  name="back when the full-screen window closes"
  wmctrl -a video
  wait_map "$win" 0 "$REACT_MS" >/dev/null || { fail "$name" "did not hide behind the refocused window"; return; }
  stop_app video
  if ms=$(wait_map "$win" 1 "$REACT_MS"); then pass "$name ($ms ms)"; else fail "$name" "not mapped after $REACT_MS ms"; fi
  stop_app mail

  name="a close writes HideInFullScreen=1 beside the other settings"
  kill -TERM "$FLY"
  wait "$FLY" 2>/dev/null
  if [ "$(setting "$cfg" HideInFullScreen)" = 1 ] && [ "$(setting "$cfg" OnTop)" = 1 ]; then
    pass "$name"
  else
    fail "$name" "settings file: $(tr '\n' ' ' <"$cfg/wingabout/wingabout.conf" 2>&1)"
  fi
}

test_starts_behind_a_full_screen_window() {
  local cfg win name="started behind a full-screen window: shows only once it goes"
  start_app game || { fail "$name" "xev's window did not appear"; return; }
  full_screen game
  sleep 0.5
  cfg=$(fresh_config)
  start_fly --config "$cfg"
  win=$(find_window "$FLY" fly) || { fail "$name" "no window"; return; }
  sleep 1
  if viewable "$win"; then fail "$name" "mapped in front of the full-screen window"; stop_app game; kill_flies; return; fi
  wmctrl -r game -b remove,fullscreen
  if ms=$(wait_map "$win" 1 "$REACT_MS"); then pass "$name ($ms ms)"; else fail "$name" "not mapped after $REACT_MS ms"; fi
  stop_app game
  kill_flies
}

test_setting_off_keeps_it() {
  local cfg win place name="HideInFullScreen=0: stays mapped and walks in front"
  cfg=$(fresh_config)
  mkdir -p "$cfg/wingabout"
  printf 'HideInFullScreen=0\n' >"$cfg/wingabout/wingabout.conf"
  start_fly --config "$cfg"
  win=$(find_window "$FLY" fly) || { fail "$name" "no window"; return; }
  wait_map "$win" 1 3000 >/dev/null || { fail "$name" "not mapped"; return; }
  start_app slides || { fail "$name" "xev's window did not appear"; return; }
  full_screen slides
  place=$(position "$win")
  if wait_map "$win" 0 1500 >/dev/null; then
    fail "$name" "unmapped"
  elif ! moves_within "$win" "$place" 10; then
    fail "$name" "did not walk"
  else
    pass "$name"
  fi
  stop_app slides
  kill -TERM "$FLY"
  wait "$FLY" 2>/dev/null
  name="the close keeps HideInFullScreen=0 in the file"
  if [ "$(setting "$cfg" HideInFullScreen)" = 0 ]; then
    pass "$name"
  else
    fail "$name" "settings file: $(tr '\n' ' ' <"$cfg/wingabout/wingabout.conf" 2>&1)"
  fi
}

test_hides_and_comes_back
kill_flies
test_starts_behind_a_full_screen_window
test_setting_off_keeps_it
finish
