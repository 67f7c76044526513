#!/usr/bin/env bash
# End-to-end tests of the Linux program as a neighbour of the desktop and of
# the user's own arrangements: something else than a file where the settings
# go, an autostart entry the desktop's start-up settings switched off, a
# settings file that is read-only on purpose, and a settings folder removed
# and made again under running flies. On Xvfb with openbox, whose
# _NET_WM_STATE on a managed window shows OnTop from outside.
#
#   tests/e2e/x11/neighbour.sh      WINGABOUT_BIN defaults to build/linux/wingabout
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
suite_begin neighbour
# Flies left at the end are killed outright, not closed.
at_exit 'kill_flies KILL'
# Root is not stopped by mode bits: a read-only bind mount in a mount
# namespace of the fly's own stands in for a read-only file.
suite_needs Xvfb xdotool xwininfo xprop xdpyinfo openbox pgrep cmp stat $([ "$(id -u)" = 0 ] && echo unshare)
[ -x "$BIN" ] || { fail "binary" "$BIN is not built"; finish; }
BIN=$(readlink -f "$BIN")

# --- the display ---------------------------------------------------------------
xvfb_start 1280x720 150 || { fail "display" "no Xvfb answered"; finish; }
wm_start
xdotool mousemove 0 0

# --- the flies --------------------------------------------------------------------
# Starts a fly on a settings folder, through an optional wrapper command. Sets
# FLY, and ERR: the file that gets its stderr. A fly never needs a gigabyte:
# the limit turns one that reads without end into a quick failure, not a
# machine out of memory.
nflies=0
# Closes a fly by a double-click on its body (the user's close) or SIGTERM
# (the session's end). RC and MS as wait_exit sets them.
close_fly() {  # pid window how
  if [ "$3" = dblclick ]; then
    freeze "$2" || { RC=125; MS=0; return; }
    xdotool click --repeat 2 --delay 60 1
    xdotool mousemove 0 0
  else
    kill -TERM "$1"
  fi
  wait_exit "$1" 5
}

# --- no file where the settings go -------------------------------------------------
# A FIFO blocked every fly in open(); a link to /dev/zero was read until the
# memory ran out. Either now reads as a value that cannot be read: a report,
# the defaults, and a close by SIGTERM as quick as ever.
test_unreadable_settings() {
  local kind cfg file win box
  for kind in "a FIFO" "a link to /dev/zero"; do
    cfg=$work/unreadable.$nflies
    file=$cfg/wingabout/wingabout.conf
    mkdir -p "$cfg/wingabout"
    case $kind in
      "a FIFO") mkfifo "$file" ;;
      *) ln -s /dev/zero "$file" ;;
    esac
    start_fly --config "$cfg" --err-each --vmem 1048576
    if ! win=$(find_window "$FLY" fly); then
      fail "$kind as the settings file" "no fly window"
      kill -KILL "$FLY" 2>/dev/null
      continue
    fi
    box=$(find_window "$FLY" message 30) || box=
    kill -TERM "$FLY"
    wait_exit "$FLY" 5
    if [ "$RC" = 0 ] && [ -n "$box" ] && { [ -p "$file" ] || [ "$(readlink "$file")" = /dev/zero ]; }; then
      pass "$kind as the settings file: the fly starts with a report, SIGTERM ends it with 0 in $MS ms, the file left as it is"
    else
      fail "$kind as the settings file" "exit $RC after $MS ms; report box: ${box:-none}; file now: $(stat -c %F "$file" 2>&1)"
    fi
  done
}

# --- an autostart entry the desktop switched off ---------------------------------
# GNOME's and Xfce's start-up settings switch an entry off in place. Flies
# started and closed leave it as it is, byte for byte; ticking StartUp in the
# menu switches it on again, keeping what else is in it.
test_switched_off_entry() {
  local how cfg entry i win bad t0
  for how in "Hidden=true" "X-GNOME-Autostart-enabled=false"; do
    cfg=$work/off.$nflies
    entry=$cfg/autostart/wingabout.desktop
    mkdir -p "$cfg/autostart"
    printf '[Desktop Entry]\nType=Application\nName=Wingabout\nName[de]=Fliege\nExec="%s"\nX-GNOME-Autostart-Delay=7\n%s\n' \
      "$BIN" "$how" >"$entry"
    cp "$entry" "$work/entry.orig"
    bad=
    for i in 1 2 3; do
      start_fly --config "$cfg" --err-each --vmem 1048576
      win=$(find_window "$FLY" fly) || { bad="$bad fly $i: no window;"; kill -KILL "$FLY"; continue; }
      sleep 0.3
      close_fly "$FLY" "$win" "$([ "$i" = 3 ] && echo dblclick || echo term)"
      [ "$RC" = 0 ] || bad="$bad fly $i ended with $RC;"
    done
    if [ -z "$bad" ] && cmp -s "$entry" "$work/entry.orig"; then
      pass "an entry with $how stays off through three flies (the last closed by a double-click), byte for byte"
    else
      fail "an entry with $how through three flies" "${bad:-} entry now: $(cat "$entry" 2>&1 | tr '\n' '|')"
    fi

    start_fly --config "$cfg" --err-each --vmem 1048576
    win=$(find_window "$FLY" fly) || { fail "StartUp ticked with $how" "no window"; kill -KILL "$FLY"; continue; }
    sleep 0.3
    menu_click "$win" "$FLY" startup || bad="the menu click failed"
    t0=$(date +%s%3N)
    local on=
    for _ in $(seq 100); do
      if ! grep -qE '^[[:space:]]*(Hidden[[:space:]]*=[[:space:]]*true|X-GNOME-Autostart-enabled[[:space:]]*=[[:space:]]*false)' "$entry" 2>/dev/null &&
        grep -qxF "TryExec=$BIN" "$entry" 2>/dev/null; then
        on=yes
        break
      fi
      sleep 0.05
    done
    local ms=$(($(date +%s%3N) - t0))
    kill -TERM "$FLY"
    wait_exit "$FLY" 5
    if [ -z "$bad" ] && [ -n "$on" ] && [ "$RC" = 0 ] && grep -qxF "Exec=\"$BIN\"" "$entry" &&
      grep -qxF 'Name[de]=Fliege' "$entry" && grep -qxF 'X-GNOME-Autostart-Delay=7' "$entry" &&
      grep -qxF 'Name=Wingabout' "$entry"; then
      pass "StartUp ticked in the menu switches the $how entry on in $ms ms, keeping its other lines, with TryExec"
    else
      fail "StartUp ticked with $how" "${bad:-} switched on: ${on:-no}; exit $RC; entry: $(cat "$entry" 2>&1 | tr '\n' '|')"
    fi
  done
}

# --- a settings file read-only on purpose -----------------------------------------
# A link into a managed store, an immutable file, a read-only mount: the
# close finds every value stored as it is and writes nothing, so no "Failed
# to set data" at either close.
test_read_only_settings() {
  local how cfg dir wrapper=() win box
  for how in term dblclick; do
    cfg=$work/readonly.$how
    dir=$cfg/wingabout
    mkdir -p "$dir"
    printf 'OnTop=1\nStartup=0\nHideInFullScreen=1\n' >"$dir/wingabout.conf"
    if [ "$(id -u)" = 0 ]; then
      # shellcheck disable=SC2016
      wrapper=(unshare --mount --propagation private sh -c \
        'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" "$0" && exec "$@"' "$dir")
      what="a read-only mount"
    else
      chmod 444 "$dir/wingabout.conf"
      chmod 555 "$dir"
      wrapper=()
      what="mode 444 in a folder of mode 555"
    fi
    start_fly --config "$cfg" --err-each --vmem 1048576 --via "${wrapper[@]}" --
    if ! win=$(find_window "$FLY" fly); then
      fail "read-only settings ($what), closed by $how" "no fly window: $(tr '\n' ' ' <"$ERR")"
      kill -KILL "$FLY" 2>/dev/null
      continue
    fi
    sleep 0.3
    close_fly "$FLY" "$win" "$how"
    box=$(xdotool search --all --pid "$FLY" --classname '^message$' 2>/dev/null | head -1)
    if [ "$RC" = 0 ] && [ -z "$box" ] && ! grep -q "Failed to set data" "$ERR"; then
      pass "read-only settings ($what), closed by $how: exit 0 in $MS ms, no failure reported"
    else
      fail "read-only settings ($what), closed by $how" "exit $RC after $MS ms; box: ${box:-none}; stderr: $(tr '\n' ' ' <"$ERR")"
      kill -KILL "$FLY" 2>/dev/null
    fi
    chmod 755 "$dir" 2>/dev/null
  done
}

# --- the settings folder removed and made again ----------------------------------------
# The watch of each fly went with the folder, and they no longer followed
# each other until started again.
test_folder_made_again() {
  local cfg i want gone what t0
  cfg=$work/remade
  three_flies "$cfg" --err-each --vmem 1048576 || { fail "settings folder made again" "three flies did not appear"; return; }
  for i in 0 1 2; do above "${WINS[$i]}" || { fail "settings folder made again" "fly $i is not above at start"; return; }; done
  for step in "0 off cfg/wingabout" "2 on cfg"; do
    read -r i want gone <<<"$step"
    what="the settings folder"
    [ "$gone" = cfg ] && what="the whole config folder"
    rm -rf "${work:?}/remade${gone#cfg}"
    sleep 0.3
    mkdir -p "$cfg/wingabout"
    sleep 0.3
    menu_click "${WINS[$i]}" "${PIDS[$i]}" ontop || { fail "OnTop $want after $what was made again" "the menu click failed"; return; }
    t0=$(date +%s%3N)
    if all_on_top "$want" 100; then
      pass "$what removed and made again: OnTop $want in fly $i reaches every fly in $(($(date +%s%3N) - t0)) ms"
    else
      fail "OnTop $want after $what was made again" "not every fly followed: $(for w in "${WINS[@]}"; do above "$w" && echo -n "above " || echo -n "normal "; done)"
    fi
  done
  local bad=
  for i in 0 1 2; do
    kill -TERM "${PIDS[$i]}"
    wait_exit "${PIDS[$i]}" 5
    [ "$RC" = 0 ] || bad="$bad fly $i: exit $RC after $MS ms;"
  done
  [ -z "$bad" ] && pass "the three flies close with 0" || fail "the three flies close" "$bad"
}

# --- the desktop's double-click time ---------------------------------------------------
# KDE Plasma keeps it in kdeglobals for every program; without one it is 400 ms.
test_double_click_time() {
  local cfg=$work/kde win
  mkdir -p "$cfg" "$work/no-system-config"
  # The machine's own /etc/xdg/kdeglobals (KWin's packages bring one) is not the test's.
  export XDG_CONFIG_DIRS=$work/no-system-config
  printf '[General]\nColorScheme=Breeze\n\n[KDE]\nDoubleClickInterval=150\n' >"$cfg/kdeglobals"
  start_fly --config "$cfg" --err-each --vmem 1048576
  win=$(find_window "$FLY" fly) && freeze "$win" || { fail "kdeglobals' double-click time" "no fly to click"; return; }
  xdotool click --repeat 2 --delay 300 1
  wait_exit "$FLY" 1
  if [ "$RC" != 124 ]; then
    fail "two clicks 300 ms apart are no double-click where kdeglobals says 150 ms" "the fly ended ($RC)"
    return
  fi
  freeze "$win" && xdotool click --repeat 2 --delay 60 1
  xdotool mousemove 0 0
  wait_exit "$FLY" 5
  check "two clicks 300 ms apart are no double-click where kdeglobals says 150 ms; 60 ms apart are one" "exit $RC" [ "$RC" = 0 ]
  cfg=$work/nokde
  mkdir -p "$cfg"
  start_fly --config "$cfg" --err-each --vmem 1048576
  win=$(find_window "$FLY" fly) && freeze "$win" || { fail "the double-click time without kdeglobals" "no fly to click"; return; }
  xdotool click --repeat 2 --delay 300 1
  xdotool mousemove 0 0
  wait_exit "$FLY" 5
  check "without kdeglobals two clicks 300 ms apart are a double-click (400 ms)" "exit $RC after $MS ms" [ "$RC" = 0 ]
  unset XDG_CONFIG_DIRS
}

test_unreadable_settings
test_double_click_time
test_switched_off_entry
test_read_only_settings
test_folder_made_again
finish
