#!/usr/bin/env bash
# End-to-end tests of many flies on one display, on the Linux program: a
# report that comes up while the menu is open closes the menu and its grabs
# first; Add stops at 64 flies and says so; a killed fly no longer counts;
# `wingabout --close-all` closes them all, each saving its settings. On a
# bare Xvfb, with its own XDG_RUNTIME_DIR for the flies' registry.
#
#   tests/e2e/x11/limit.sh      WINGABOUT_BIN defaults to build/linux/wingabout;
#                               screenshots go to WINGABOUT_SHOTS, when set
#
# Prints one line per check and ends with "N passed, M failed"; exits
# non-zero on any failure. With CI=true missing tools are a failure.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
BIN=${WINGABOUT_BIN:-$root/build/linux/wingabout}
SW=1280
SH=720
LIMIT=64  # MaxFlies in settings/settings.h

. "$here/../lib/suite.sh"
. "$here/../lib/display.sh"
. "$here/../lib/windows.sh"
. "$here/flies.sh"
suite_begin limit
at_exit kill_flies
suite_needs Xvfb xdotool xwininfo xprop xdpyinfo xrdb cc pgrep import flock
[ -x "$BIN" ] || { fail "binary" "$BIN is not built"; finish; }

if ! cc -shared -fPIC -o "$work/xfail.so" "$here/xfail_shim.c" -ldl 2>"$work/cc.log" ||
   ! cc -o "$work/grab_probe" "$here/grab_probe.c" -lX11 2>>"$work/cc.log"; then
  fail "test helpers" "do not build: $(cat "$work/cc.log")"
  finish
fi

# A bare Xvfb on a free display number.
xvfb_start "${SW}x${SH}" 170 || { fail "display" "no Xvfb answered"; finish; }
# The registry of this run's flies, away from any other run's.
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
registry=$XDG_RUNTIME_DIR/wingabout/$n
shots=${WINGABOUT_SHOTS:-$work}
mkdir -p "$shots"
xrdb -load /dev/null
xdotool mousemove 0 0

none_of() { [ -z "$(windows_of "$1")" ]; }
some_of() { [ -n "$(windows_of "$1")" ]; }
registry_holds() { [ "$(registered)" = "$1" ]; }

# Every window of that instance on the display, whoever's.
windows_of() { xdotool search --all --classname "^$1\$" 2>/dev/null; }

# Right-clicks the fly of that window until a menu opens, any fly's: with
# 64 flies on 2 cores the fly is not held still first (a look at it may take
# longer than its pause), and another fly may walk under the pointer. Sets
# MENU, MX MY MW MH as open_menu does.
open_a_menu() {  # fly-window
  local w
  for _ in $(seq 10); do
    geometry "$1" || return 1
    xdotool mousemove $((GX + GW / 2)) $((GY + GH / 2))
    sleep 0.2  # the fly stops under the pointer
    geometry "$1"
    xdotool mousemove $((GX + GW / 2)) $((GY + GH / 2)) click 3
    wait_for 2 some_of menu
    w=$(windows_of menu | head -1)
    if [ -n "$w" ]; then
      MENU=$w
      geometry "$MENU"
      MX=$GX MY=$GY MW=$GW MH=$GH
      return 0
    fi
    xdotool key Escape
  done
  return 1
}

# The entries whose lock is held: the flies running, as the flies count them.
registered() {
  local f held=0
  for f in "$registry"/[0-9]*; do
    [ -e "$f" ] && ! flock -n "$f" true 2>/dev/null && held=$((held + 1))
  done
  echo "$held"
}

# --- a report under the open menu -------------------------------------------------
# The shim makes every frame uploaded once the menu exists fail; a new
# Xft.dpi makes the fly upload a new frame set at once, menu open or not.
test_report_under_menu() {
  local name="a report under the open menu closes it and its grabs first" fly win box t0 probe
  XDG_CONFIG_HOME=$work/menu WINGABOUT_FAIL=pixmap-after-menu LD_PRELOAD=$work/xfail.so WINGABOUT_E2E_TAG=$tag \
    "$BIN" >>"$work/fly.log" 2>&1 &
  fly=$!
  win=$(find_window "$fly" fly) || { fail "$name" "no fly window"; kill_flies; return; }
  sleep 0.5
  if ! open_a_menu "$win"; then fail "$name" "no menu"; kill_flies; return; fi
  probe=$("$work/grab_probe")
  if [ "$probe" != "pointer=grabbed keyboard=grabbed" ]; then
    fail "$name" "the open menu holds no grab ($probe): the probe cannot tell"; kill_flies; return
  fi
  t0=$(date +%s%N)
  echo "Xft.dpi: 192" | xrdb -load -
  box=
  for _ in $(seq 50); do
    box=$(find_window "$fly" message 1) && break
  done
  if [ -z "$box" ]; then
    fail "$name" "no box within 5 s (menu: $(windows_of menu | wc -l), $("$work/grab_probe"))"
    xrdb -load /dev/null; kill_flies; return
  fi
  probe=$("$work/grab_probe")
  import -window root "$shots/report-under-menu.png" 2>/dev/null
  if [ -n "$(windows_of menu)" ]; then
    fail "$name" "the menu is still there beside the box"
  elif [ "$probe" != "pointer=free keyboard=free" ]; then
    fail "$name" "with the box up: $probe"
  else
    pass "$name (box after $(ms_since "$t0") ms; $probe)"
  fi
  # The box takes clicks: OK closes it, and the fly goes on.
  click_ok "$box"
  wait_for 5 none_of message
  if [ -n "$(windows_of message)" ]; then
    fail "the box shown after the menu closes with a click" "still open"
  elif ! kill -0 "$fly" 2>/dev/null; then
    fail "the box shown after the menu closes with a click" "the fly ended"
  else
    pass "the box shown after the menu closes with a click"
  fi
  xrdb -load /dev/null
  kill_flies
}

# --- the limit ----------------------------------------------------------------------
# Starts flies as "add" does, each with its own settings folder, until the
# registry holds `count`.
all_shown() { [ "$(windows_of fly | wc -l)" -ge "$1" ]; }
start_flies() {  # count
  local i t0=$(date +%s%N)
  for i in $(seq "$1"); do
    XDG_CONFIG_HOME=$work/cfg/$i WINGABOUT_X11_STATS=$work/stats.$i WINGABOUT_E2E_TAG=$tag "$BIN" add \
      >>"$work/fly.log" 2>&1 &
  done
  wait_for 60 registry_holds "$1"
  wait_for 30 all_shown "$1"
  echo "started $(registered) flies, $(windows_of fly | wc -l) shown, in $(ms_since "$t0") ms"
}

test_limit_and_close_all() {
  local name box win count t0 out rc missing_conf=0 i victim
  start_flies "$LIMIT"
  count=$(registered)
  if [ "$count" != "$LIMIT" ] || [ "$(our_flies | wc -l)" != "$LIMIT" ]; then
    fail "$LIMIT flies run" "$count registered, $(our_flies | wc -l) processes"; kill_flies; return
  fi
  # All but one stand still while the menu is used (stopped, still running
  # and registered): 64 walking flies keep a 2-core machine's X server so
  # busy that every look the test takes at the windows is slow.
  local keep
  keep=$(our_flies | head -1)
  for i in $(our_flies); do [ "$i" != "$keep" ] && kill -STOP "$i"; done

  name="at $LIMIT flies Add fly says so and starts none"
  win=$(find_window "$keep" fly)
  if ! open_a_menu "$win"; then
    fail "$name" "no menu"
  else
    t0=$(date +%s%N)
    click_item add
    wait_for 5 some_of message
    box=$(windows_of message | head -1)
    local took_box
    took_box=$(ms_since "$t0")
    sleep 1.5  # room for a fly that must not come
    count=$(our_flies | wc -l)
    if [ -z "$box" ]; then
      fail "$name" "no box; $count flies"
    elif [ "$count" != "$LIMIT" ] || [ "$(registered)" != "$LIMIT" ]; then
      fail "$name" "$count flies, $(registered) registered"
    else
      geometry "$box"
      import -window root -crop "${GW}x${GH}+$GX+$GY" "$shots/limit-box.png" 2>/dev/null
      pass "$name (box after $took_box ms)"
    fi
    [ -n "$box" ] && click_ok "$box"
    wait_for 5 none_of message
  fi

  # A fly killed outright holds no lock: it no longer counts, and Add has
  # room for one again.
  name="a killed fly no longer counts: Add starts one, no box"
  victim=$(our_flies | grep -vx "$keep" | tail -1)
  kill -KILL "$victim"
  wait_for 5 registry_holds $((LIMIT - 1))
  if ! open_a_menu "$win"; then
    fail "$name" "no menu"
  else
    click_item add
    wait_for 5 registry_holds "$LIMIT"
    sleep 1
    if [ "$(registered)" != "$LIMIT" ] || [ "$(our_flies | wc -l)" != "$LIMIT" ]; then
      fail "$name" "$(registered) registered, $(our_flies | wc -l) processes"
    elif [ -n "$(windows_of message)" ]; then
      fail "$name" "a box came up"
    else
      pass "$name"
    fi
  fi

  # --close-all: every fly closes as at a logout, saving, and the command
  # waits for them; all of them walking again.
  for i in $(our_flies); do kill -CONT "$i"; done
  name="--close-all closes all $LIMIT flies, each saving, and exits 0"
  t0=$(date +%s%N)
  out=$("$BIN" --close-all 2>&1)
  rc=$?
  local took left
  took=$(ms_since "$t0")
  left=$(our_flies | wc -l)
  for i in $(seq "$LIMIT"); do
    grep -qx 'OnTop=1' "$work/cfg/$i/wingabout/wingabout.conf" 2>/dev/null || missing_conf=$((missing_conf + 1))
  done
  # The fly killed above never saved; the one Add started has no folder here.
  if [ "$rc" != 0 ] || [ "$out" != "wingabout: closed $LIMIT flies" ]; then
    fail "$name" "exit $rc: $out"
  elif [ "$left" != 0 ] || [ "$(registered)" != 0 ]; then
    fail "$name" "$left flies left, $(registered) registered"
  elif [ "$missing_conf" != 1 ]; then
    fail "$name" "$missing_conf of $LIMIT settings files missing (1 expected: the killed fly's)"
  elif [ -n "$(windows_of message)" ]; then
    fail "$name" "a box came up"
  else
    pass "$name (in $took ms)"
  fi

  # OnTop's look at the stack (twice a second on an ARGB window) asks about
  # each window above the fly once, not at every look: the other flies are
  # popups that never cover it. Each fly has at most the other 63, and the
  # menus and boxes of the test, to ask about, however long it ran.
  name="a fly's looks at the stack ask about each other fly once"
  local f looks asked worst=0 worst_looks=0 total_looks=0 n_stats=0
  for f in "$work"/stats.*; do
    [ -s "$f" ] || continue
    looks=$(sed -n 's/.* looks=\([0-9]*\).*/\1/p' "$f")
    asked=$(sed -n 's/.* asked=\([0-9]*\).*/\1/p' "$f")
    [ -n "$looks" ] || continue
    n_stats=$((n_stats + 1))
    total_looks=$((total_looks + looks))
    if [ "$asked" -gt "$worst" ]; then worst=$asked worst_looks=$looks; fi
  done
  if [ "$n_stats" -lt $((LIMIT - 1)) ] || [ "$total_looks" -lt $((2 * LIMIT)) ]; then
    fail "$name" "$n_stats flies wrote their counts, $total_looks looks in all: too few to tell"
  elif [ "$worst" -gt $((LIMIT + 16)) ]; then
    fail "$name" "a fly asked about $worst windows in $worst_looks looks"
  else
    pass "$name (at most $worst windows asked about by one fly; $total_looks looks in all)"
  fi

  name="--close-all with no fly left exits 0 at once"
  out=$("$BIN" --close-all 2>&1)
  rc=$?
  if [ "$rc" = 0 ] && [ "$out" = "wingabout: closed 0 flies" ]; then pass "$name"; else fail "$name" "exit $rc: $out"; fi
  kill_flies
}

test_report_under_menu
test_limit_and_close_all
finish
