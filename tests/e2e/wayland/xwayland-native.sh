#!/usr/bin/env bash
# End to end: the X11 program through Xwayland beside NATIVE Wayland windows,
# on the compositors without the layer shell (mutter, weston), each in a
# window on an Xvfb of its own: xdotool there moves the compositor's real
# pointer and a screenshot of the Xvfb is what it drew. Under mutter the fly
# is a managed dock, under weston an override-redirect window
# (platform/x11/x11_managed.cpp says why).
#
#   tests/e2e/wayland/xwayland-native.sh [mutter] [weston] [gnome-shell]   (default: all three)
#                                         [mutter-scale2] [gnome-shell-scale2]   (their scale-2 looks alone)
#                                         [mutter-clicks] [gnome-shell-clicks]   (their clicks alone, over
#                                                          WINGABOUT_XWN_SESSIONS fresh sessions, 5 unless said)
#
# WINGABOUT_BIN defaults to build/linux/wingabout; WINGABOUT_E2E_SHOTS=DIR
# keeps the screenshots. Runs in its own mount, network and process
# namespace with a private /tmp, as tests/e2e/wayland/run.sh does.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$here/../lib/suite.sh"
. "$here/../lib/display.sh"
. "$here/../lib/windows.sh"
. "$here/compositor.sh"

if [ -z "${WINGABOUT_XWN_INNER:-}" ]; then
  suite_begin xwn
  suite_needs cc unshare dbus-run-session dbus-daemon gsettings gnome-shell /usr/libexec/gsd-xsettings Xvfb Xwayland xdotool xwininfo xprop xrdb xdpyinfo import convert \
    mutter weston weston-terminal weston-eventdemo stdbuf
  BIN=$(readlink -f "${WINGABOUT_BIN:-$root/build/linux/wingabout}")
  [ -x "$BIN" ] || { fail "binary" "$BIN is not built"; finish; }
  [ "$(id -u)" = 0 ] || suite_skip "this suite needs root for its namespaces"
  WINGABOUT_XWN_INNER=1 WINGABOUT_BIN=$BIN unshare --mount --net --pid --fork --mount-proc --kill-child "$0" "$@"
  exit $?
fi

# --- inside the namespace ---------------------------------------------------------------
# What is run from files after /tmp turns private (a checkout or a binary
# may lie under it) is copied out first.
keep=$(mktemp -d /var/tmp/wingabout-xwn.XXXXXX)
trap 'rm -rf "$keep"' EXIT
cp "$WINGABOUT_BIN" "$keep/wingabout"
BIN=$keep/wingabout
# Which pixels of the fly's square its input shape lets through.
INSHAPE=$keep/input-shape
cc -O2 -o "$INSHAPE" "$here/input-shape.c" -lX11 -lXext 2>"$keep/cc.log" || INSHAPE=
case $PWD/ in /tmp/*) cd / ;; esac
mount -t tmpfs -o mode=1777 tmpfs /tmp || { echo "FAIL private /tmp: mount refused"; echo "0 passed, 1 failed"; exit 1; }
suite_begin xwn
chmod 0755 "$work"
at_exit 'stop_compositor; rm -rf "$keep"'
SHOTS=${WINGABOUT_E2E_SHOTS:-}
[ -n "$SHOTS" ] && mkdir -p "$SHOTS"
comps=("$@")
[ ${#comps[@]} = 0 ] && comps=(mutter weston gnome-shell)
SW=1024
SH=768
BG='#3070b0'
POINTER_PICK=unreliable  # Xwayland may name a window below the fly
printf '#!/bin/sh\nexec sleep 60\n' >"$work/quiet"
chmod 0755 "$work/quiet"

# The pointer is the compositor's, on its Xvfb.
pointer_to() { DISPLAY=$HOST_DISPLAY xdotool mousemove "$1" "$2"; }
press() { DISPLAY=$HOST_DISPLAY xdotool "$@"; }
shot() {  # name
  DISPLAY=$HOST_DISPLAY import -window root "$work/$1.png"
  [ -n "$SHOTS" ] && cp "$work/$1.png" "$SHOTS/$COMP-$1.png"
  return 0
}
# How many colours the fly's square shows (its part on the screen): one or
# two where a native window's plain face covers it, hundreds where it is seen.
colours_at() {  # shot x y
  local x=$(($2 < 0 ? 0 : $2)) y=$(($3 < 0 ? 0 : $3))
  convert "$work/$1.png" -crop "60x60+$x+$y" +repage -format '%k' info:
}
setting() { sed -n "s/^$1=//Ip" "$cfg/wingabout/wingabout.conf" 2>/dev/null | head -1; }
native() {  # client args... (in the background; sets NATIVE)
  env -u DISPLAY HOME="$work/home" "$@" >/dev/null 2>&1 &
  NATIVE=$!
  bg_pids+=("$NATIVE")
}
end_native() { kill "$NATIVE" 2>/dev/null; wait "$NATIVE" 2>/dev/null; }
menu_gone() {
  for _ in $(seq 20); do xdotool search --all --pid "$FLY" --classname '^menu$' >/dev/null 2>&1 || return 0; sleep 0.1; done
  return 1
}
# A right-click on the held fly's body; a hand whose click the walking fly
# slipped from clicks again. Sets MENU, MX MY (its corner).
# NOTE: the menu is a popup of Xwayland's: it grabs only what Xwayland gets,
# so neither a key (the keyboard stays with the native window) nor a click
# on a native window reaches it; a chosen item closes it.
right_click_menu() {
  for _ in 1 2 3; do
    menu_at_pointer "$win" "$FLY" && return 0
    echo "$MISSED" >>"$work/misses.log"
    shot menu-missed
    [ -n "$MENU" ] && return 1
    sleep 0.5
  done
  return 1
}
# Clicks OnTop in the open menu (its third row: 3 of frame, About 22,
# separator 9) and waits for the menu to go.
click_ontop() {
  pointer_to $((MX + 40)) $((MY + 45))
  sleep 0.2
  press click 1
  menu_gone
}
# Holds the fly with the pointer once its square lies wholly in a box of
# the screen: waits, the pointer away, until it walks there (a fly held
# where it stands would stay put). Sets GX GY.
hold_within() {  # x0 y0 x1 y1
  for _ in $(seq 120); do
    geometry "$win" || return 1
    if [ "$GX" -ge $(($1 + 8)) ] && [ "$GY" -ge $(($2 + 8)) ] && [ $((GX + 68)) -le "$3" ] && [ $((GY + 68)) -le "$4" ] &&
       freeze "$win" && geometry "$win" && [ "$GX" -ge "$1" ] && [ "$GY" -ge "$2" ] && [ $((GX + 60)) -le "$3" ] &&
       [ $((GY + 60)) -le "$4" ]; then
      return 0
    fi
    pointer_to 0 0
    sleep 0.5
  done
  return 1
}
# Opens the menu and clicks OnTop in it: 0 once the setting and the fly's
# states say `want` (1: above; 0: not above and, for a managed fly, beneath),
# 1 when they do not, 2 when no menu opened at the pointer.
ontop_by_menu() {  # want
  right_click_menu || return 2
  click_ontop
  sleep 0.5
  [ "$(setting OnTop)" = "$1" ] || return 1
  if [ "$1" = 1 ]; then
    states | grep -q _NET_WM_STATE_ABOVE || return 1
  else
    ! states | grep -q _NET_WM_STATE_ABOVE || return 1
    [ "$kind" != managed ] || states | grep -q _NET_WM_STATE_BELOW || return 1
  fi
  return 0
}
# The compositor, then everything else this run started (its Xvfb too,
# whose display the next compositor's Xwayland must not be taken for).
stop_session() {
  stop_compositor
  stop_bg
  for _ in $(seq 30); do [ -e "/tmp/.X11-unix/X${HOST_DISPLAY#:}" ] || break; sleep 0.1; done
  HOST_DISPLAY=
}
# Three clicks on clear pixels (a corner of the held fly's square), each
# once the fly has walked into the native window's face and been held:
# sets TRIES, GOT (the presses the native window logged) and CLICKED; then
# one from afar (AFAR) and a control away from the fly (CONTROL).
# WINGABOUT_XWN_CLICK_REST: the hand's rests before the click, in seconds
# (0.3 unless said; shorter ones click right after the fly's last step).
CLICK_REST=${WINGABOUT_XWN_CLICK_REST:-0.3}
clear_clicks() {
  local before
  TRIES=0 CLICKED=
  before=$(grep -c 'state: pressed' "$work/events.log")
  for _ in 1 2 3 4 5; do
    [ "$TRIES" -ge 3 ] && break
    hold_within "$ex" "$ey" $((ex + ew)) $((ey + eh)) || continue
    TRIES=$((TRIES + 1))
    # A corner of its square that the held frame leaves clear: a wing or a
    # leg of a fly turned to a diagonal reaches into one of them.
    local cx=2 cy=2 at
    for at in 2,2 57,2 2,57 57,57; do
      [ -z "$INSHAPE" ] && break
      [ "$("$INSHAPE" "$win" "${at%,*}" "${at#*,}")" = clear ] && { cx=${at%,*} cy=${at#*,}; break; }
    done
    # NOTE: a loaded mutter may take the press before it has found the
    # surface now under the moved pointer: a hand rests a moment, and moves
    # a pixel, before it clicks.
    pointer_to $((GX + cx + 1)) $((GY + cy))
    sleep "$CLICK_REST"
    pointer_to $((GX + cx)) $((GY + cy))
    sleep "$CLICK_REST"
    CLICKED+=" $((GX + cx)),$((GY + cy))${INSHAPE:+ ($("$INSHAPE" "$win" "$cx" "$cy"))}"
    [ -n "$SHOTS" ] && [ "$TRIES" = 1 ] && shot held
    press click 1
    sleep 0.3
  done
  GOT=$(($(grep -c 'state: pressed' "$work/events.log") - before))
  # One more from afar, straight onto the clear pixel of the fly still held,
  # as a hand that clicks through it without touching its body: AFAR, 1 when
  # it reached the window. (After a lost click it also tells a compositor
  # that kept what it found under the pointer from one whose input region
  # for the fly is wrong.)
  before=$(grep -c 'state: pressed' "$work/events.log")
  pointer_to 0 0
  sleep 0.3
  pointer_to $((GX + cx)) $((GY + cy))
  sleep 0.3
  press click 1
  sleep 0.3
  AFAR=$(($(grep -c 'state: pressed' "$work/events.log") - before))
  # A control: a click on the native window's face away from the fly, so a
  # session whose native window takes no clicks at all is told apart from
  # one where the fly caught them.
  local cx=$((ex + ew / 2)) cy=$((ey + eh / 2))
  geometry "$win"
  [ $((GX - cx)) -gt -100 ] && [ $((GX - cx)) -lt 40 ] && [ $((GY - cy)) -gt -100 ] && [ $((GY - cy)) -lt 40 ] && cx=$((ex + 20))
  before=$(grep -c 'state: pressed' "$work/events.log")
  pointer_to $((cx + 1)) "$cy"
  sleep 0.3
  pointer_to "$cx" "$cy"
  sleep 0.3
  press click 1
  sleep 0.3
  CONTROL=$(($(grep -c 'state: pressed' "$work/events.log") - before))
}
# Watches the walking fly for 20 s, the pointer away: the longest it stood
# in one place, and where. A rest between runs lasts up to 6 s; at an edge a
# step that would leave the area plans a new run, with its own rest. Longer
# than two of the longest rests is no rest at all (once, under GNOME Shell,
# a fly turned on the spot at the bottom edge for about 8 s).
edge_stands() {
  local p prev= since=0 longest=0 at= i
  pointer_to 0 0
  for i in $(seq 80); do
    p=$(position "$win")
    if [ "$p" = "$prev" ]; then
      since=$((since + 1))
      [ "$since" -gt "$longest" ] && { longest=$since; at=$p; }
    else
      since=0
    fi
    prev=$p
    sleep 0.25
  done
  echo "NOTE [$COMP] the longest stand in 20 s of walking: $((longest * 250)) ms at ${at:-nowhere} (the screen ${SW}x$SH)"
  [ "$longest" -le 48 ] && pass "no stand in one place longer than two rests (the longest: $((longest * 250)) ms at ${at:-nowhere})" ||
    fail "no stand in one place longer than two rests" "$((longest * 250)) ms at $at"
}
# The fly's states as its WM (or we) last wrote them.
states() { xprop -id "$win" _NET_WM_STATE 2>/dev/null; }

# A fresh session: the compositor, a native window that logs its clicks
# filling the desktop (its face: ex ey ew eh; its process: events), and the
# fly on it (FLY, win). False, with the failure told, when one of them is
# missing.
open_session() {  # mutter|weston|gnome-shell
  local name=$1
  [ "$1" = mutter ] && name=mutter-nested
  # NOTE: on a loaded machine a nested mutter now and then has no Xwayland
  # for its first X client within the wait: a second start is allowed.
  if ! start_compositor "$name"; then
    echo "NOTE [$label] no Xwayland at the first start: $(tail -3 "$work/compositor.log" | tr '\n' ' ')"
    stop_session
    if ! start_compositor "$name"; then
      fail "starts in a window of its own with Xwayland" "$(tail -5 "$work/compositor.log" | tr '\n' ' ')"
      stop_session
      return 1
    fi
  fi
  if [ "$1" = gnome-shell ]; then
    # As a session has it: the settings daemon that gives X its Xft.dpi.
    gnome_daemon env DISPLAY="$DISPLAY" XAUTHORITY="$XAUTHORITY" /usr/libexec/gsd-xsettings
    # The shell opens its overview at start: a key on its window leaves it.
    pointer_to $((SW / 2)) $((SH / 2))
    sleep 2
    press key Escape
  fi
  pointer_to 0 0
  sleep 1
  # A native window that logs its clicks fills the desktop beneath the fly.
  env -u DISPLAY stdbuf -oL weston-eventdemo --log-button -w "$SW" -h "$SH" >"$work/events.log" 2>&1 &
  events=$!
  bg_pids+=("$events")
  sleep 1.5
  # Where its face is: inside the frame its toolkit draws #cccccc, clear of
  # the title bar (each compositor places it as it likes).
  shot events
  read -r ew eh ex ey < <(convert "$work/events.png" -fuzz 1% -fill black +opaque '#cccccc' -fill white \
    -opaque '#cccccc' -trim -format '%w %h %X %Y' info:)
  ex=$((${ex#+} + 10)) ey=$((${ey#+} + 40)) ew=$((ew - 20)) eh=$((eh - 50))

  cfg=$work/config.$COMP
  mkdir -p "$cfg"
  XDG_CONFIG_HOME=$cfg WINGABOUT_BACKEND=x11 WINGABOUT_X11_STATS=$work/stats.$COMP "$BIN" >"$work/fly.$COMP.log" 2>&1 &
  FLY=$!
  bg_pids+=("$FLY")
  if ! win=$(find_window "$FLY" fly); then
    fail "appears" "no fly window ($(cat "$work/fly.$COMP.log"))"
    stop_session
    return 1
  fi
  # NOTE: weston draws a new Xwayland window only once its pointer has moved.
  pointer_to 300 5
  sleep 0.3
  pointer_to 0 0
  sleep 0.5
}

# The name the display's WM gives itself (EWMH's check window).
wm_name() {
  local check
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
  [ -n "$check" ] && xprop -id "$check" _NET_WM_NAME 2>/dev/null | sed -n 's/.*= "\(.*\)"/\1/p'
}

run_compositor() {  # mutter|weston|gnome-shell
  COMP=$1
  label=$COMP
  local ew eh ex ey events
  open_session "$COMP" || return
  if [ "$COMP" = gnome-shell ]; then
    local wm
    wm=$(wm_name)
    [ "$wm" = "GNOME Shell" ] && pass "its WM names itself \"$wm\"" || fail "its WM names itself \"GNOME Shell\"" "\"$wm\""
  fi
  local kind=override-redirect
  xwininfo -id "$win" -all | grep -q 'Override Redirect State: no' && kind=managed
  # It walks: a place every quarter second, each a walk's length from the
  # last (a WM that placed it elsewhere would make it jump), until it has
  # stood in 8. A walk is at most 4 pixels a 10-ms tick; on a loaded machine
  # a look may take longer than its quarter second, so the time between two
  # looks is what bounds the way between them.
  local samples=() jumps=0 prev= p n=0 dx dy now then= far
  for i in $(seq 120); do
    p=$(position "$win")
    now=$(date +%s%N)
    samples+=("$p")
    if [ -n "$prev" ]; then
      dx=$((${p%,*} - ${prev%,*})) dy=$((${p#*,} - ${prev#*,}))
      far=$(( ((now - then) / 10000000 + 2) * 4 ))
      [ $((dx * dx + dy * dy)) -gt $((far * far)) ] && jumps=$((jumps + 1))
    fi
    prev=$p then=$now
    n=$(printf '%s\n' "${samples[@]}" | sort -u | wc -l)
    [ "$n" -ge 8 ] && [ "$i" -ge 20 ] && break
    sleep 0.25
  done
  geometry "$win"
  # The kind each gets: managed under mutter, override-redirect elsewhere.
  local want=override-redirect
  [ "$COMP" = weston ] || want=managed
  [ "$GW" = 60 ] && [ "$n" -ge 8 ] && [ "$jumps" = 0 ] && [ "$kind" = "$want" ] &&
    pass "appears as a 60x60 $kind window and walks ($n places in ${#samples[@]} looks, no jump)" ||
    fail "appears and walks" "${GW}x${GH} $kind, $n places, $jumps jumps: ${samples[*]}"
  [ "$COMP" = gnome-shell ] && edge_stands
  # Held still, it is drawn where X says it is.
  local seen=0 c=
  for _ in 1 2 3; do
    hold_within 0 0 "$SW" "$SH" || continue
    shot walk
    c=$(colours_at walk "$GX" "$GY")
    [ "$c" -ge 20 ] && { seen=1; break; }
  done
  [ "$seen" = 1 ] && pass "drawn where X places it ($c colours in its square at $GX,$GY)" ||
    fail "drawn where X places it" "${c:-no} colours at ${GX:-?},${GY:-?}"

  # Clicks on clear pixels (a corner of the held fly's square) reach the
  # native window below.
  clear_clicks
  SESSION_GOT=0 SESSION_TRIES=0 SESSIONS=0 LOST= UNSURE=0 AFAR_GOT=0
  count_session
  # NOTE: weston gives Xwayland every click inside the fly's square (no
  # input region of its surface follows the X input shape), and X, finding
  # no window of its own under a clear pixel, drops it.
  # mutter's and GNOME Shell's first session counts with their others
  # (click_sessions).
  if [ "$COMP" = weston ] || [ "$COMP" = gnome-shell ] || [ "$COMP" = mutter ]; then
    echo "NOTE [$COMP] $GOT of $TRIES clicks on clear pixels of the held fly reached the native window below (at$CLICKED)"
  else
    [ "$TRIES" = 3 ] && [ "$GOT" = 3 ] && pass "3 of 3 clicks on clear pixels reach the native window below" ||
    fail "clicks on clear pixels reach the native window below" "$GOT of $TRIES reached it (at$CLICKED; its face ${ew}x$eh+$ex+$ey)"
  fi
  kill "$events" 2>/dev/null
  wait "$events" 2>/dev/null
  pointer_to 0 0
  sleep 1

  # The menu opens at the pointer; OnTop in it acts at once.
  ontop_by_menu 0
  case $? in
    0) pass "the right-click menu opens at the pointer"
       pass "OnTop unticked in it: saved, and the fly leaves the layer above ($(states | sed 's/.*= //'))" ;;
    1) pass "the right-click menu opens at the pointer"
       fail "OnTop unticked in the menu" "OnTop=$(setting OnTop), $(states)" ;;
    *) fail "the right-click menu opens at the pointer" "no menu at the pointer: $(cat "$work/misses.log" 2>/dev/null)" ;;
  esac

  # OnTop off: a native window over the fly hides it.
  pointer_to 0 0
  native weston-terminal --maximized --shell="$work/quiet"
  sleep 2.5
  # The terminal's own title bar is in the top 60 rows: the fly is looked at
  # once it walks below them, under the terminal's empty face.
  for _ in $(seq 40); do
    geometry "$win"
    [ "$GY" -ge 60 ] && break
    sleep 0.25
  done
  shot ontop-off
  c=$(colours_at ontop-off "$GX" "$GY")
  [ "$GY" -ge 60 ] || c="the fly stayed in the top rows ($GY)"
  # NOTE: weston draws an override-redirect Xwayland window above every
  # native one, and a managed one it would not let walk.
  if [ "$COMP" = weston ]; then
    echo "NOTE [$COMP] OnTop off: weston draws the fly above a native window ($c colours in its square)"
  else
    [ "$c" -lt 5 ] && pass "OnTop off: under a native window the fly is not seen ($c colours)" ||
      fail "OnTop off: under a native window the fly is not seen" "$c colours in its square at $GX,$GY"
  fi
  end_native
  sleep 1
  # ... and where it is seen, a right-click opens its menu; OnTop again.
  ontop_by_menu 1
  case $? in
    0) pass "OnTop off: where seen, its menu opens; OnTop ticked again puts it above" ;;
    1) fail "OnTop ticked again" "OnTop=$(setting OnTop), $(states)" ;;
    *) fail "OnTop off: where seen, a right-click opens its menu" "no menu: $(cat "$work/misses.log" 2>/dev/null)" ;;
  esac

  # A focused full-screen native window covers it; once it goes, it is seen.
  pointer_to 0 0
  native weston-terminal --fullscreen --shell="$work/quiet"
  sleep 3
  geometry "$win"
  shot fullscreen
  c=$(colours_at fullscreen "$GX" "$GY")
  [ "$c" -lt 5 ] && pass "a focused full-screen native window covers it ($c colours in its square)" ||
    fail "a focused full-screen native window covers it" "$c colours in its square at $GX,$GY"
  end_native
  seen=0
  for _ in $(seq 10); do
    sleep 0.5
    geometry "$win" || break
    shot after-fullscreen
    c=$(colours_at after-fullscreen "$GX" "$GY")
    [ "$c" -ge 20 ] && { seen=1; break; }
  done
  [ "$seen" = 1 ] && pass "... and once it is gone the fly is seen again ($c colours)" ||
    fail "... and once it is gone the fly is seen again" "${c:-no} colours at ${GX:-?},${GY:-?}"

  # A double-click ends it with 0, and it saves.
  rm -f "$cfg/wingabout/wingabout.conf"
  double_click_close "$win" "$FLY"
  [ "$RC" = 0 ] && [ "$(setting OnTop)" = 1 ] && pass "a double-click ends it with 0 and saves" ||
    fail "a double-click ends it with 0 and saves" "exit $RC (124: still running), OnTop=$(setting OnTop)"
  stop_session
}

# Clicks on clear pixels over fresh sessions: a lost click comes only now
# and then (the compositor's own timing), so one session proves little. Each
# session: a new compositor, the fly walked into the native window's face,
# held, and three clicks on a clear corner. run_compositor's session counts
# as the first (SESSION_GOT of SESSION_TRIES); this makes MORE.
SESSION_GOT=0 SESSION_TRIES=0 SESSIONS=0 LOST= UNSURE=0 AFAR_GOT=0
# Counts the clicks of the session clear_clicks just made: SESSIONS,
# SESSION_GOT of SESSION_TRIES, and LOST telling each session that lost one.
# A session whose control click away from the fly was lost too says nothing
# of the fly (the native window took no clicks): it is told and not
# counted (UNSURE).
count_session() {
  if [ "$CONTROL" != 1 ]; then
    UNSURE=$((UNSURE + 1))
    echo "NOTE [$COMP] a session whose control click away from the fly was lost too ($GOT of $TRIES on the fly): not counted"
    return
  fi
  SESSIONS=$((SESSIONS + 1))
  SESSION_GOT=$((SESSION_GOT + GOT)) SESSION_TRIES=$((SESSION_TRIES + 3)) AFAR_GOT=$((AFAR_GOT + AFAR))
  [ "$GOT" = 3 ] && [ "$TRIES" = 3 ] && [ "$AFAR" = 1 ] ||
    LOST+=" session $SESSIONS: $GOT of $TRIES (at$CLICKED; from afar $AFAR);"
}
# How often the ended fly renewed its input shape (platform/x11/x11_renewal.h).
renewals() { sed -n 's/.* renewals=\([0-9]*\).*/\1/p' "$work/stats.$COMP" 2>/dev/null; }
click_sessions() {  # mutter|gnome-shell more
  COMP=$1
  label=$COMP
  local ew eh ex ey events s want=$(($2 + SESSIONS)) UNRENEWED=0
  # Two sessions more at most make up for ones not counted.
  for s in $(seq $(($2 + 2))); do
    [ "$SESSIONS" -ge "$want" ] && break
    if ! open_session "$COMP"; then
      SESSIONS=$((SESSIONS + 1)) SESSION_TRIES=$((SESSION_TRIES + 3)) LOST+=" session $SESSIONS: did not start;"
      continue
    fi
    clear_clicks
    echo "NOTE [$COMP] session $((SESSIONS + 1)): $GOT of $TRIES clicks on clear pixels reached the native window below" \
      "(at$CLICKED; from afar: $AFAR; its face ${ew}x$eh+$ex+$ey; a control click away from the fly: $CONTROL)"
    count_session
    kill "$FLY" 2>/dev/null
    wait "$FLY" 2>/dev/null
    echo "NOTE [$COMP] the fly renewed its input shape $(renewals) times"
    [ "$(renewals)" -gt 0 ] 2>/dev/null || UNRENEWED=$((UNRENEWED + 1))
    stop_session
  done
  # NOTE: mutter 43 resets the input of an Xwayland window's surface to all
  # of it at each picture Xwayland commits, and keeps what it found under the
  # pointer until some window moves; the fly renews its outline after its
  # last change and moves a pixel and back (platform/x11/x11_renewal.h).
  # tests/e2e/wayland/shape-probe.sh measures it with a stand-in.
  echo "NOTE [$COMP] over $SESSIONS fresh sessions, $SESSION_GOT of $SESSION_TRIES clicks on clear pixels of the held fly reached the native window below, and $AFAR_GOT of $SESSIONS from afar;${LOST:- none lost}"
  [ "$UNRENEWED" = 0 ] && pass "the fly renews its input shape for $COMP in every session" ||
    fail "the fly renews its input shape for $COMP in every session" "$UNRENEWED sessions without a renewal"
  [ -z "$LOST" ] && [ "$SESSIONS" -ge "$want" ] &&
    pass "over $SESSIONS fresh sessions, every click on clear pixels reaches the native window below ($SESSION_GOT of $SESSION_TRIES held, $AFAR_GOT of $SESSIONS from afar)" ||
    fail "over $SESSIONS fresh sessions, every click on clear pixels reaches the native window below" \
      "$SESSION_GOT of $SESSION_TRIES reached it:${LOST:-} ($UNSURE sessions whose control click was lost too)"
  SESSION_GOT=0 SESSION_TRIES=0 SESSIONS=0 LOST= UNSURE=0 AFAR_GOT=0
}

# mutter or GNOME Shell with its monitor at scale 2, which they do not
# apply to X windows (the X screen has the monitor's own pixels): the fly
# grows itself, to 120 pixels with its 120-pixel frames, drawn 1:1. Bare
# mutter has no settings daemon (the fly takes the output's scale); GNOME
# Shell's gsd-xsettings says Xft.dpi 192.
run_gnome_scale() {  # mutter|gnome-shell
  COMP=$1-scale2
  label=$COMP
  local ew eh ex ey events w=0 h=0 ok=0 big what
  what="no settings daemon"
  [ "$1" = gnome-shell ] && what="gsd-xsettings"
  MUTTER_SCALE=2 open_session "$1" || return
  kill "$events" 2>/dev/null
  wait "$events" 2>/dev/null
  pointer_to 0 0
  sleep 1
  for _ in $(seq 40); do
    geometry "$win"
    # Wholly on the screen, clear of the top bar and the pointer's corner.
    if [ "$GW" = 120 ] && [ "$GX" -ge 40 ] && [ "$GY" -ge 60 ] && [ $((GX + 160)) -le "$SW" ] && [ $((GY + 160)) -le "$SH" ] &&
       freeze "$win" && pointer_to 0 0 && sleep 0.3 && geometry "$win"; then
      shot scale2
      # The fly's pixels: what differs from the background (bare mutter's
      # own, the colour of its square's corner) in its square.
      local bg
      bg=$(convert "$work/scale2.png" -format "#%[hex:p{$GX,$GY}]" info: | cut -c1-7)
      read -r w h < <(convert "$work/scale2.png" -crop "120x120+$GX+$GY" +repage \
        -fuzz 3% -fill black -opaque "$bg" -fill white +opaque black -trim -format '%w %h' info:)
      [ "${w:-0}" -ge 20 ] && { ok=1; break; }
    fi
    sleep 0.5
  done
  [ -n "$SHOTS" ] && [ "$ok" = 1 ] && convert "$work/scale2.png" -crop "160x160+$((GX - 20))+$((GY - 20))" +repage "$SHOTS/$COMP-fly.png"
  big=$((w > h ? w : h))
  [ "$ok" = 1 ] && [ "$GW" = 120 ] && [ "$GH" = 120 ] && [ "$big" -gt 60 ] && [ "$big" -le 120 ] &&
    pass "scale 2, $what: a 120x120 X window, the fly ${w}x$h pixels of it, drawn 1:1" ||
    fail "scale 2, $what: the fly grows itself to 120 pixels" "X window ${GW}x${GH}, the fly ${w:-?}x${h:-?} on the screen"
  kill "$FLY" 2>/dev/null
  wait "$FLY" 2>/dev/null
  stop_session
}

for c in "${comps[@]}"; do
  case $c in
    mutter | gnome-shell) run_compositor "$c"; click_sessions "$c" 4; run_gnome_scale "$c" ;;
    # One part alone, to look at it or to measure.
    mutter-scale2 | gnome-shell-scale2) run_gnome_scale "${c%-scale2}" ;;
    mutter-clicks | gnome-shell-clicks) click_sessions "${c%-clicks}" "${WINGABOUT_XWN_SESSIONS:-5}" ;;
    weston) run_compositor weston; run_scale ;;
    *) fail "compositor" "unknown: $c" ;;
  esac
done
label=
finish
