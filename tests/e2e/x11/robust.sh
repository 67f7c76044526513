#!/usr/bin/env bash
# End-to-end tests of the Linux program against what a desktop and its other
# programs may throw at it: a settings file that is a symbolic link or has a
# mode of its own, saves killed half-way, and root-window properties written
# wrongly by other clients (with the AddressSanitizer build of the fly).
#
#   tests/e2e/x11/robust.sh   WINGABOUT_BIN defaults to build/linux/wingabout,
#                             WINGABOUT_ASAN_BIN to build/linux-sanitize/wingabout
#
# Prints one line per check and ends with "N passed, M failed"; exits
# non-zero on any failure. With CI=true missing tools are a failure.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
BIN=${WINGABOUT_BIN:-$root/build/linux/wingabout}
ASAN_BIN=${WINGABOUT_ASAN_BIN:-$root/build/linux-sanitize/wingabout}
SW=1280
SH=720

. "$here/../lib/suite.sh"
. "$here/../lib/display.sh"
. "$here/../lib/windows.sh"
. "$here/flies.sh"
suite_begin robust
# Flies left at the end are killed outright, not closed.
at_exit 'kill_flies KILL'
suite_needs Xvfb xdotool xprop xwininfo xdpyinfo openbox pgrep
for b in "$BIN" "$ASAN_BIN"; do
  [ -x "$b" ] || { fail "binaries" "$b is not built"; finish; }
done

# A bare Xvfb (-noreset: root properties stay when the last client leaves).
xvfb_start "${SW}x${SH}" 150 || { fail "display" "no Xvfb answered"; finish; }
xdotool mousemove 0 0

# --- the fly ---------------------------------------------------------------------
# Starts a fly on the config, waits for its window, closes it by SIGTERM.
run_and_close() {  # name config
  start_fly --config "$2"
  if ! find_window "$FLY" fly >/dev/null; then
    fail "$1" "no window"
    kill -KILL "$FLY" 2>/dev/null
    return 1
  fi
  kill -TERM "$FLY"
  wait_exit "$FLY" 5
  [ "$RC" = 0 ] || { fail "$1" "exit code $RC"; return 1; }
}

# Whether the file holds each of these whole lines (other settings may follow).
has_lines() {  # file line...
  local f=$1 l
  shift
  for l in "$@"; do grep -qxF -- "$l" "$f" || return 1; done
}

temporaries() { find "$1" -name '.wingabout.*' 2>/dev/null | wc -l; }

# --- settings files --------------------------------------------------------------
cfg=$work/link
mkdir -p "$cfg/wingabout" "$work/dotfiles"
printf 'ONTOP=0\nstartup=0\n# mine\n' >"$work/dotfiles/wingabout.conf"
ln -s ../../dotfiles/wingabout.conf "$cfg/wingabout/wingabout.conf"
if run_and_close "symlinked settings file" "$cfg"; then
  if [ ! -L "$cfg/wingabout/wingabout.conf" ]; then
    fail "symlinked settings file" "the link was replaced by a plain file"
  elif ! has_lines "$work/dotfiles/wingabout.conf" OnTop=0 Startup=0 '# mine' ||
    grep -q '^ONTOP' "$work/dotfiles/wingabout.conf"; then
    fail "symlinked settings file" "the target holds: $(tr '\n' ' ' <"$work/dotfiles/wingabout.conf")"
  elif [ "$(temporaries "$work")" != 0 ]; then
    fail "symlinked settings file" "temporary files left"
  else
    pass "symlinked settings file: still a link, its target holds the values"
  fi
fi

for mode in 600 444; do
  cfg=$work/mode$mode
  mkdir -p "$cfg/wingabout"
  printf 'ontop=1\nstartup=0\n' >"$cfg/wingabout/wingabout.conf"
  chmod "$mode" "$cfg/wingabout/wingabout.conf"
  if run_and_close "mode $mode" "$cfg"; then
    got=$(stat -c %a "$cfg/wingabout/wingabout.conf")
    text=$(cat "$cfg/wingabout/wingabout.conf")
    if [ "$got" != "$mode" ]; then
      fail "mode $mode" "the file is $got after the save"
    elif ! has_lines "$cfg/wingabout/wingabout.conf" OnTop=1 Startup=0 || grep -q '^ontop' <<<"$text"; then
      fail "mode $mode" "not saved: $(echo "$text" | tr '\n' ' ')"
    else
      pass "settings file of mode $mode saved and still $mode"
    fi
  fi
done

# SIGKILL right after SIGTERM: a save may die between its temporary and the
# rename. The next save must clear whatever the dead ones left.
cfg=$work/kills
mkdir -p "$cfg/wingabout"
# No StartUp stored yet, so every close writes the autostart entry as well
# (a close leaves an entry alone once StartUp is stored).
printf 'OnTop=1\n' >"$cfg/wingabout/wingabout.conf"
for i in $(seq 30); do
  start_fly --config "$cfg"
  find_window "$FLY" fly >/dev/null || echo "  (kill $i: no window)"
  kill -TERM "$FLY"
  kill -KILL "$FLY" 2>/dev/null
  wait "$FLY" 2>/dev/null
done
left=$(temporaries "$cfg")
if run_and_close "kills" "$cfg"; then
  text=$(cat "$cfg/wingabout/wingabout.conf")
  if [ "$(temporaries "$cfg")" != 0 ]; then
    fail "30 kills mid-close, then a close" "temporaries left: $(find "$cfg" -name '.wingabout.*' | tr '\n' ' ')"
  elif ! has_lines "$cfg/wingabout/wingabout.conf" OnTop=1 Startup=1 || [ ! -s "$cfg/autostart/wingabout.desktop" ]; then
    fail "30 kills mid-close, then a close" "settings: $(echo "$text" | tr '\n' ' ')"
  else
    pass "30 kills mid-close ($left temporaries left by them), then a close: none left, files whole"
  fi
fi

# --- X errors on the fly's own requests -------------------------------------------
# A shim makes the server refuse the window or the frames' pixmaps: the draw
# fails, and the fly says so in a message box instead of going invisible.
if cc -shared -fPIC -o "$work/xfail.so" "$here/xfail_shim.c" -ldl 2>"$work/cc.log"; then
  for what in window pixmap; do
    XDG_CONFIG_HOME=$work/xfail-$what WINGABOUT_FAIL=$what LD_PRELOAD=$work/xfail.so WINGABOUT_E2E_TAG=$tag \
      "$BIN" >>"$work/fly.log" 2>&1 &
    pid=$!
    box=$(find_window "$pid" message) || box=
    if [ -n "$box" ] && kill -0 "$pid" 2>/dev/null; then
      pass "a $what the server refuses is reported ($(xprop -id "$box" WM_NAME | cut -d'"' -f2) box)"
    else
      fail "refused $what" "no message box"
    fi
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
else
  fail "X error shim" "does not build: $(cat "$work/cc.log")"
fi

# --- hostile root properties --------------------------------------------------------
# A window manager that crashed: its check window is gone, its value on the
# root (and its work area and desktop) stay behind.
wm_start
kill -KILL "$wm_pid"
wait "$wm_pid" 2>/dev/null
check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
if [ -z "$check" ] || xwininfo -id "$check" >/dev/null 2>&1; then
  fail "stale WM check" "could not leave a dead WM's check behind ('$check')"
fi

cfg=$work/hostile
mkdir -p "$cfg"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:log_path="$work/asan" UBSAN_OPTIONS=print_stacktrace=1 \
  XDG_CONFIG_HOME=$cfg WINGABOUT_E2E_TAG=$tag "$ASAN_BIN" >>"$work/asan-fly.log" 2>&1 &
fly=$!
win=$(find_window "$fly" fly) || { fail "ASan fly" "no window"; finish; }
sleep 1

# The dead WM's check is not believed: the fly asks for visibility changes,
# as it does only when no WM keeps it on top and it has to do so itself.
if xwininfo -id "$win" -events 2>/dev/null | grep -q VisibilityChange; then
  pass "a dead WM's check window is not believed"
else
  fail "stale WM check" "the fly takes the dead WM for a live one"
fi

hostile=(
  "desktop 4294967295|xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA '0, 0, $SW, $SH'; xprop -root -f _NET_CURRENT_DESKTOP 32c -set _NET_CURRENT_DESKTOP 4294967295"
  "work area missing on desktop 4294967295|xprop -root -remove _NET_WORKAREA"
  "desktop past the work areas|xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA '0, 0, $SW, $SH'; xprop -root -f _NET_CURRENT_DESKTOP 32c -set _NET_CURRENT_DESKTOP 7"
  "desktop 1073741824 (offset wraps)|xprop -root -f _NET_CURRENT_DESKTOP 32c -set _NET_CURRENT_DESKTOP 1073741824"
  "desktop as a string|xprop -root -f _NET_CURRENT_DESKTOP 8s -set _NET_CURRENT_DESKTOP x"
  "desktop as an atom|xprop -root -f _NET_CURRENT_DESKTOP 32a -set _NET_CURRENT_DESKTOP WINDOW"
  "desktop missing|xprop -root -remove _NET_CURRENT_DESKTOP"
  "short work area|xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA '0, 0, $SW'"
  "work area missing|xprop -root -remove _NET_WORKAREA"
  "work area of negative INTEGERs|xprop -root -f _NET_WORKAREA 32i -set _NET_WORKAREA '-100, -100, 5000, 5000'"
  "work area of 16-bit items|xprop -root -f _NET_WORKAREA 16c -set _NET_WORKAREA '0, 0, $SW, $SH'"
  "work area as a string|xprop -root -f _NET_WORKAREA 8s -set _NET_WORKAREA '0,0,$SW,$SH'"
  "work area of 4294967295s|xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA '4294967295, 4294967295, 4294967295, 4294967295'"
  "empty work area|xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA '0, 0, 0, 0'"
  "work area off the screen|xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA '5000, 5000, 100, 100'"
  "tiny work area|xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA '600, 300, 1, 1'"
  "WM check as a CARDINAL|xprop -root -f _NET_SUPPORTING_WM_CHECK 32c -set _NET_SUPPORTING_WM_CHECK 4294967295"
  "WM check as a string|xprop -root -f _NET_SUPPORTING_WM_CHECK 8s -set _NET_SUPPORTING_WM_CHECK x"
  "WM check missing|xprop -root -remove _NET_SUPPORTING_WM_CHECK"
)
for row in "${hostile[@]}"; do
  name=${row%%|*}
  eval "${row#*|}"
  sleep 0.3
  if ! kill -0 "$fly" 2>/dev/null; then
    fail "$name" "the fly died: $(cat "$work"/asan* 2>/dev/null | grep -m1 -E 'ERROR|runtime error')"
    finish
  fi
  xdotool mousemove 0 0
  if moves_within "$win" "$(position "$win")" 8 && kill -0 "$fly" 2>/dev/null; then
    pass "$name: lives and walks"
  else
    fail "$name" "the fly stands still or died"
  fi
done

kill -TERM "$fly"
wait_exit "$fly" 5
[ "$RC" = 0 ] && pass "ASan fly closes with 0" || fail "ASan fly" "exit code $RC"
if cat "$work"/asan* 2>/dev/null | grep -qE 'AddressSanitizer|runtime error'; then
  fail "sanitizers" "$(cat "$work"/asan* | grep -m3 -E 'ERROR|runtime error')"
else
  pass "no sanitizer report"
fi
finish
