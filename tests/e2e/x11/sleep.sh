#!/usr/bin/env bash
# The Linux program while nobody can see the screen, end to end, on a bare
# Xvfb: the X server's screen saver (`xset s activate`), i3lock over the
# screen, and the desktop's screen saver announced on a private session bus
# by a stand-in org.freedesktop.ScreenSaver. In each the fly must be
# unmapped with at most a wake-up a second and no CPU over 10 s, and be
# back, walking, within 2 s of the state ending. DPMS is not tried: neither
# Xvfb nor Xorg's dummy driver has it.
#
#   tests/e2e/x11/sleep.sh     WINGABOUT_BIN defaults to build/linux/wingabout
#
# Prints one line per check and ends with "N passed, M failed". With CI=true
# missing tools are a failure.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
BIN=${WINGABOUT_BIN:-$root/build/linux/wingabout}
HIDDEN_SECONDS=10
BACK_MS=2000

. "$here/../lib/suite.sh"
. "$here/../lib/display.sh"
. "$here/../lib/windows.sh"
. "$here/flies.sh"
suite_begin sleep
at_exit kill_flies
suite_needs Xvfb xdpyinfo xset xdotool xwininfo i3lock dbus-daemon dbus-send
# Debian's Python, which has Debian's python3-dbus (a python3 of its own on
# PATH may not).
PY=/usr/bin/python3
$PY -c 'import dbus, gi' 2>/dev/null || suite_skip "python3-dbus and python3-gi are not installed"
[ -x "$BIN" ] || { fail "binary" "$BIN is not built"; finish; }
BIN=$(readlink -f "$BIN")

xvfb_start 1280x720 130 || { fail "display" "no Xvfb answered"; finish; }
xdotool mousemove 0 0
# The X server's own saver would blank the screen after its idle time on
# its own; only the checks turn it on.
xset s off

# The fly, with no session bus unless the caller gives one.
start_fly() {  # [bus-address]
  local cfg
  cfg=$(mktemp -d "$work/config.XXXXXX")
  if [ -n "${1:-}" ]; then
    DBUS_SESSION_BUS_ADDRESS=$1 XDG_CONFIG_HOME=$cfg WINGABOUT_E2E_TAG=$tag "$BIN" >>"$work/fly.log" 2>&1 &
  else
    env -u DBUS_SESSION_BUS_ADDRESS XDG_CONFIG_HOME="$cfg" WINGABOUT_E2E_TAG="$tag" "$BIN" >>"$work/fly.log" 2>&1 &
  fi
  FLY=$!
  WIN=$(find_window "$FLY" fly)
}

wait_map() {  # window want limit-ms: prints the milliseconds it took
  local start
  start=$(date +%s%3N)
  while :; do
    if viewable "$1"; then [ "$2" = 1 ] && break; else [ "$2" = 0 ] && break; fi
    [ $(($(date +%s%3N) - start)) -gt "$3" ] && return 1
    sleep 0.02
  done
  echo $(($(date +%s%3N) - start))
}

# The three checks of one state, which `begin` sets up and `end` ends.
asleep_and_back() {  # what begin-command end-command
  local what=$1 ms t0 t1 w0 w1 place
  place=$(position "$WIN")
  eval "$2"
  if ms=$(wait_map "$WIN" 0 "$REACT_MS"); then
    pass "$what: hidden ($ms ms)"
  else
    fail "$what: hidden" "still mapped after $REACT_MS ms"
    eval "$3"
    return
  fi
  sleep 0.5
  t0=$(cpu_ticks "$FLY") w0=$(wakeups "$FLY")
  sleep "$HIDDEN_SECONDS"
  t1=$(cpu_ticks "$FLY") w1=$(wakeups "$FLY")
  if [ $((t1 - t0)) -le 1 ] && [ $((w1 - w0)) -le "$HIDDEN_SECONDS" ] && ! viewable "$WIN"; then
    pass "$what: at most a wake-up a second, no CPU for $HIDDEN_SECONDS s ($((t1 - t0)) ticks, $((w1 - w0)) wake-ups)"
  else
    fail "$what: asleep" "$((t1 - t0)) ticks, $((w1 - w0)) wake-ups, mapped: $(viewable "$WIN" && echo yes || echo no)"
  fi
  eval "$3"
  if ms=$(wait_map "$WIN" 1 "$BACK_MS"); then
    place=$(position "$WIN")
    if moves_within "$WIN" "$place" 10; then
      pass "$what: back within 2 s ($ms ms), walking"
    else
      fail "$what: walking again" "still at $place after 10 s"
    fi
  else
    fail "$what: back within 2 s" "not mapped after $BACK_MS ms"
  fi
}

# --- the X server's screen saver ------------------------------------------------------------
start_fly
[ -n "$WIN" ] || { fail "fly appears" "no window"; finish; }
wait_map "$WIN" 1 3000 >/dev/null || { fail "fly appears" "not mapped"; finish; }
asleep_and_back "the X screen saver" "xset s activate" "xset s reset"

# --- i3lock: an override-redirect window over the screen, holding the grabs ------------------
lock_on() {
  i3lock -n -c 203040 >>"$work/i3lock.log" 2>&1 &
  LOCKER=$!
  bg_pids+=("$LOCKER")
}
lock_off() { kill "$LOCKER" 2>/dev/null; wait "$LOCKER" 2>/dev/null; }
asleep_and_back "i3lock" lock_on lock_off
kill_flies

# --- the desktop's screen saver on a private session bus -------------------------------------
bus_out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || { fail "session bus" "dbus-daemon did not start"; finish; }
BUS=$(sed -n 1p <<<"$bus_out")
bg_pids+=("$(sed -n 2p <<<"$bus_out")")
saver() {  # on|off
  DBUS_SESSION_BUS_ADDRESS=$BUS dbus-send --session --type=method_call --print-reply=literal \
    --dest=org.freedesktop.ScreenSaver /org/freedesktop/ScreenSaver org.freedesktop.ScreenSaver.SetActive \
    "boolean:$([ "$1" = on ] && echo true || echo false)" >/dev/null
}
DBUS_SESSION_BUS_ADDRESS=$BUS "$PY" "$here/screensaver_service.py" off >"$work/service.log" 2>&1 &
bg_pids+=($!)
for _ in $(seq 50); do grep -q ready "$work/service.log" && break; sleep 0.1; done
start_fly "$BUS"
wait_map "$WIN" 1 3000 >/dev/null || { fail "fly on the bus appears" "not mapped"; finish; }
asleep_and_back "the desktop's screen saver (ActiveChanged)" "saver on" "saver off"
kill_flies

name="started while the desktop's screen saver is on: shows only once it ends"
saver on
start_fly "$BUS"
sleep 1.5
if [ -z "$WIN" ]; then
  fail "$name" "no window"
elif viewable "$WIN"; then
  fail "$name" "mapped over the screen saver"
else
  saver off
  if ms=$(wait_map "$WIN" 1 "$BACK_MS"); then pass "$name ($ms ms)"; else fail "$name" "not mapped $BACK_MS ms after"; fi
fi
kill_flies

if grep -qi "dbus\|bus" "$work/fly.log"; then fail "no word of the bus" "$(cat "$work/fly.log")"; else pass "no word of the bus, with or without one"; fi
finish
