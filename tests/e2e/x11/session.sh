#!/usr/bin/env bash
# End-to-end tests of the fly's settings across a session, on the Linux
# program: a session's end that finds the settings unwritable, and several
# flies of one user that share one settings file. On Xvfb with openbox, whose
# _NET_WM_STATE on a managed window shows OnTop from outside.
#
#   tests/e2e/x11/session.sh        WINGABOUT_BIN defaults to build/linux/wingabout
#
# Prints one line per check and ends with "N passed, M failed"; exits
# non-zero on any failure. With CI=true missing tools are a failure.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
BIN=${WINGABOUT_BIN:-$root/build/linux/wingabout}

. "$here/../lib/suite.sh"
. "$here/../lib/display.sh"
. "$here/../lib/windows.sh"
. "$here/flies.sh"
suite_begin session
at_exit 'kill_flies KILL'
suite_needs Xvfb xdotool xwininfo xprop xdpyinfo openbox stat pgrep
[ -x "$BIN" ] || { fail "binary" "$BIN is not built"; finish; }
BIN=$(readlink -f "$BIN")

# --- the display ---------------------------------------------------------------
xvfb_start 1280x720 150 || { fail "display" "no Xvfb answered"; finish; }
wm_start
xdotool mousemove 0 0

# --- the flies --------------------------------------------------------------------
# Starts a fly on a settings folder. Sets FLY, and ERR: the file that gets its stderr.
nflies=0
setting() { sed -n "s/^$2=//Ip" "$1/wingabout/wingabout.conf" 2>/dev/null | head -1; }


# --- the session's end finds the settings unwritable ---------------------------------
# The tests run as root, which mode bits do not stop; each case is one that
# stops root too: a directory where the file goes, a file where a folder goes.
# A fly that waited there for a click would never end: 5 s is ample, and the
# time each took is printed.
test_failing_saves() {
  local what cfg msg sig
  while IFS='|' read -r sig what msg; do
    cfg=$work/fail.$RANDOM
    case $what in
      "the settings file is a directory") mkdir -p "$cfg/wingabout/wingabout.conf" ;;
      "the settings folder is a file") mkdir -p "$cfg" && echo x >"$cfg/wingabout" ;;
      "XDG_CONFIG_HOME lies below a file") echo x >"$work/plain.$RANDOM" && cfg=$(ls -d "$work"/plain.* | tail -1)/config ;;
      "the autostart folder is a file") mkdir -p "$cfg" && echo x >"$cfg/autostart" ;;
    esac
    start_fly --config "$cfg" --err-each
    if ! find_window "$FLY" fly >/dev/null; then fail "SIG$sig when $what" "no fly window"; continue; fi
    sleep 0.5
    kill -"$sig" "$FLY"
    wait_exit "$FLY" 5
    if [ "$RC" = 0 ] && grep -qF "wingabout: Failed to set data for '$msg'" "$ERR"; then
      pass "SIG$sig when $what: exit 0 in $MS ms, the message on stderr"
    else
      fail "SIG$sig when $what" "exit $RC after $MS ms; stderr: $(tr '\n' ' ' <"$ERR")"
    fi
  done <<'CASES'
TERM|the settings file is a directory|OnTop
TERM|the settings folder is a file|OnTop
TERM|XDG_CONFIG_HOME lies below a file|OnTop
TERM|the autostart folder is a file|Wingabout
INT|the settings file is a directory|OnTop
HUP|the settings file is a directory|OnTop
CASES
}

# The display going away is the session's end too.
test_display_lost() {
  local cfg saved=$DISPLAY n xpid
  cfg=$work/lost
  mkdir -p "$cfg/wingabout/wingabout.conf"
  xvfb_start 1280x720 150 || { DISPLAY=$saved; fail "the display lost" "no second Xvfb"; return; }
  start_fly --config "$cfg" --err-each
  find_window "$FLY" fly >/dev/null || { DISPLAY=$saved; fail "the display lost" "no fly window"; kill "$xpid"; return; }
  sleep 0.5
  kill "$xpid"
  wait "$xpid" 2>/dev/null
  wait_exit "$FLY" 5
  DISPLAY=$saved
  if [ "$RC" = 0 ] && grep -qF "wingabout: Failed to set data for 'OnTop'" "$ERR"; then
    pass "the display lost with an unwritable file: exit 0 in $MS ms, the message on stderr"
  else
    fail "the display lost with an unwritable file" "exit $RC after $MS ms; stderr: $(tr '\n' ' ' <"$ERR")"
  fi
}

# --- several flies, one settings file ------------------------------------------------
# StartUp turned off in the middle fly, then SIGTERM to each in the order given.
test_startup_in_each_order() {
  local order cfg i bad
  for order in "0 1 2" "0 2 1" "1 0 2" "1 2 0" "2 0 1" "2 1 0"; do
    cfg=$work/order.${order// /}
    bad=
    three_flies "$cfg" --err-each || { fail "StartUp off, closed in order $order" "three flies did not appear"; continue; }
    menu_click "${WINS[1]}" "${PIDS[1]}" startup || bad="the menu click failed (${MISSED:-});"
    for i in $order; do
      kill -TERM "${PIDS[$i]}"
      wait_exit "${PIDS[$i]}" 3
      [ "$RC" = 0 ] || bad="$bad fly $i ended with $RC;"
    done
    if [ -z "$bad" ] && [ "$(setting "$cfg" Startup)" = 0 ] && [ ! -e "$cfg/autostart/wingabout.desktop" ]; then
      pass "StartUp off in fly 1, closed in order $order: Startup=0 and no autostart entry"
    else
      fail "StartUp off in fly 1, closed in order $order" \
        "${bad:-} Startup=$(setting "$cfg" Startup) entry: $(ls "$cfg/autostart" 2>&1)"
    fi
  done
}

# OnTop turned off in one fly takes every fly out of the above layer; turned
# on in another brings them all back. Only the clicked fly writes.
test_ontop_followed() {
  local cfg i inode want
  cfg=$work/ontop
  three_flies "$cfg" --err-each || { fail "OnTop followed" "three flies did not appear"; return; }
  for i in 0 1 2; do above "${WINS[$i]}" || { fail "OnTop followed" "fly $i is not above at start"; return; }; done
  for step in "0 off" "2 on"; do
    read -r i want <<<"$step"
    menu_click "${WINS[$i]}" "${PIDS[$i]}" ontop || { fail "OnTop $want in fly $i" "the menu click failed (${MISSED:-})"; return; }
    local ok=
    all_on_top "$want" 40 && ok=yes
    inode=$(stat -c %i "$cfg/wingabout/wingabout.conf")
    sleep 1
    if [ -n "$ok" ] && [ "$(setting "$cfg" OnTop)" = "$([ "$want" = on ] && echo 1 || echo 0)" ] &&
      [ "$(stat -c %i "$cfg/wingabout/wingabout.conf")" = "$inode" ]; then
      pass "OnTop $want in fly $i: every fly follows, nobody writes it back"
    else
      fail "OnTop $want in fly $i" "all followed: ${ok:-no}; OnTop=$(setting "$cfg" OnTop); file replaced since: $(
        [ "$(stat -c %i "$cfg/wingabout/wingabout.conf")" = "$inode" ] && echo no || echo yes)"
    fi
  done
  for i in 0 1 2; do kill -TERM "${PIDS[$i]}"; wait_exit "${PIDS[$i]}" 3; done
}

test_failing_saves
test_display_lost
test_startup_in_each_order
test_ontop_followed
finish
