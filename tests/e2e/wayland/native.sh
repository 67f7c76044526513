#!/usr/bin/env bash
# End to end: the native Wayland front-end, beside native windows, on the
# compositors that offer the layer shell (sway, KWin). Each compositor runs
# on its X11 backend inside a private Xvfb, so xdotool there moves the
# compositor's real pointer and a screenshot of the Xvfb is what it drew.
# Where the fly is and what it shows is read off the wire (WAYLAND_DEBUG):
# its layer surface's margins, layer and buffers.
#
#   tests/e2e/wayland/native.sh [sway] [kwin] [phoc]      (default: all three)
#
# WINGABOUT_BIN defaults to build/linux/wingabout; WINGABOUT_E2E_SHOTS=DIR
# keeps the screenshots, WINGABOUT_E2E_KEEP=DIR the logs.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$here/../lib/suite.sh"
. "$here/../lib/display.sh"
suite_begin wl-native
chmod 755 "$work"
SHOTS=${WINGABOUT_E2E_SHOTS:-}
[ -n "$SHOTS" ] && mkdir -p "$SHOTS"

suite_needs Xvfb xdotool xdpyinfo import convert python3 setpriv dbus-run-session gsettings sway swaybg kwin_wayland phoc \
  weston-terminal \
  weston-eventdemo stdbuf
BIN=$(readlink -f "${WINGABOUT_BIN:-$root/build/linux/wingabout}")
[ -x "$BIN" ] || { fail "binary" "$BIN is not built"; finish; }
comps=("$@")
[ ${#comps[@]} = 0 ] && comps=(sway kwin phoc)

SW=1024
SH=768
BG='#3a6ea5'
FACE='#f0f0f0'  # the menu's face
# A native window that covers the fly: a terminal running nothing but a
# wait, so nothing but its background shows.
# NOTE: foot 1.13 dies of SIGFPE on KWin's nested outputs (it divides by
# their physical size, which they have none of); weston-terminal runs on both.
printf '#!/bin/sh\nexec sleep 60\n' >"$work/quiet"
chmod 0755 "$work/quiet"
cover() {  # --maximized | --fullscreen
  session_exec weston-terminal "$1" --shell="$work/quiet"
}
. "$here/compositor.sh"  # as_session, stop_compositor, COMP_PID, COMP_USER
# The logs are kept at the end when asked for.
keep_logs() {
  [ -n "${WINGABOUT_E2E_KEEP:-}" ] && mkdir -p "$WINGABOUT_E2E_KEEP" && cp -r "$work"/*.log "$WINGABOUT_E2E_KEEP"/ 2>/dev/null
}
at_exit 'stop_compositor; keep_logs'

# Runs a client of the session in place of this (sub)shell, so that $! of
# `session_exec CMD &` is the client's own process, to wait for and to end.
session_exec() {
  if [ "$COMP_USER" = root ]; then
    exec env HOME="$work/home" "$@"
  else
    exec setpriv --reuid="$WL_UID" --regid="$WL_GID" --clear-groups --reset-env -- \
      env HOME="$work/home" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" PATH="$PATH" "$@"
  fi
}

# --- a compositor in its own Xvfb ----------------------------------------------------------
# Sets DISPLAY (the Xvfb), WAYLAND_DISPLAY, XDG_RUNTIME_DIR, COMP_PID, COMP_USER and SCALE.
start_nested() {  # name [scale]
  local name=$1 n
  SCALE=${2:-1}
  SCALE10=$(python3 -c "print(round(${SCALE} * 10))")
  xvfb_start "${SW}x${SH}" 60 || return 1
  export XDG_RUNTIME_DIR=$work/rt.$name.$SCALE
  mkdir -p "$XDG_RUNTIME_DIR" "$work/home/.config"
  chmod 0700 "$XDG_RUNTIME_DIR"
  case $name in
    sway)
      COMP_USER=nobody
      chown -R "$WL_UID:$WL_GID" "$XDG_RUNTIME_DIR" "$work/home"
      printf 'xwayland disable\noutput X11-1 resolution %sx%s position 0 0 scale %s bg %s solid_color\n%s\n' \
        "$SW" "$SH" "$SCALE" "$BG" 'default_border none
focus_follows_mouse no' >"$work/sway.conf"
      chmod 0644 "$work/sway.conf"
      as_session env WLR_BACKENDS=x11 WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        sway -c "$work/sway.conf" >"$work/compositor.log" 2>&1 &
      COMP_PID=$!
      WAYLAND_DISPLAY=wayland-1
      ;;
    kwin)
      COMP_USER=root
      # NOTE: Debian's kwin_wayland carries cap_sys_resource, which exec in a
      # container refuses; a plain copy of the binary runs.
      cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
      HOME=$work/home dbus-run-session -- "$work/kwin_wayland" --x11-display "$DISPLAY" --no-lockscreen \
        --no-global-shortcuts --no-kactivities --width "$SW" --height "$SH" --socket wingabout-wl \
        >"$work/compositor.log" 2>&1 &
      COMP_PID=$!
      WAYLAND_DISPLAY=wingabout-wl
      ;;
    phoc)
      COMP_USER=root
      # NOTE: phoc maximizes every window unless its settings say not to; a
      # session bus of its own carries that setting.
      printf '[core]\nxwayland=true\n[output:X11-1]\nmode=%sx%s\nscale=%s\n' "$SW" "$SH" "$SCALE" >"$work/phoc.ini"
      printf '#!/bin/sh\ngsettings set sm.puri.phoc auto-maximize false\nexec phoc -C "%s"\n' "$work/phoc.ini" \
        >"$work/phoc-session.sh"
      chmod 0755 "$work/phoc-session.sh"
      HOME=$work/home WLR_BACKENDS=x11 WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        dbus-run-session -- "$work/phoc-session.sh" >"$work/compositor.log" 2>&1 &
      COMP_PID=$!
      # It names its socket itself, the first free one.
      WAYLAND_DISPLAY=
      for _ in $(seq 100); do
        WAYLAND_DISPLAY=$(cd "$XDG_RUNTIME_DIR" && ls wayland-[0-9] 2>/dev/null | head -1)
        [ -n "$WAYLAND_DISPLAY" ] && break
        kill -0 "$COMP_PID" 2>/dev/null || break
        sleep 0.1
      done
      ;;
  esac
  export WAYLAND_DISPLAY
  for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break
    kill -0 "$COMP_PID" 2>/dev/null || break
    sleep 0.1
  done
  # The compositor's first frame, its background and outputs.
  sleep 1.5
  [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]
}

# The clients first, then the compositor, then its Xvfb.
stop_nested() {
  local p
  for p in "${bg_pids[@]}"; do [ "$p" = "${xpid:-}" ] || kill "$p" 2>/dev/null; done
  stop_compositor
  stop_bg
}

# --- the fly and what it says on the wire --------------------------------------------------
cfg=$work/home/.config
nfly=0
fly_start() {  # args...
  nfly=$((nfly + 1))
  FLYLOG=$work/fly.$nfly.log
  session_exec env WAYLAND_DEBUG=1 XDG_CONFIG_HOME="$cfg" "$BIN" "$@" >"$FLYLOG" 2>&1 &
  FLY=$!
  bg_pids+=("$FLY")
}

# The id of the fly's current layer surface.
fly_layer() {
  tac "$FLYLOG" | grep -a -m1 'get_layer_surface(new id zwlr_layer_surface_v1@[0-9]*, wl_surface@[0-9]*, wl_output@[0-9]*, [0-9], "wingabout")' \
    | sed 's/.*new id zwlr_layer_surface_v1@\([0-9]*\),.*/\1/'
}

# "LEFT TOP": the fly's margins in logical pixels, as last sent. Read off
# the end of the log, quickly: the fly walks a few pixels every 10 ms.
fly_at() {  # [layer id]
  local id=${1:-} at
  [ -n "$id" ] || id=$(fly_layer)
  [ -n "$id" ] || return 1
  at=$(tail -n 400 "$FLYLOG" | grep -a "zwlr_layer_surface_v1@$id\.set_margin(" | tail -1)
  [ -n "$at" ] || at=$(grep -a "zwlr_layer_surface_v1@$id\.set_margin(" "$FLYLOG" | tail -1)
  sed 's/.*set_margin(\(-*[0-9]*\), 0, 0, \(-*[0-9]*\)).*/\2 \1/' <<<"$at"
}

margins_sent() { grep -ac '\.set_margin(' "$FLYLOG"; }
# Passes once the fly moves again after `before` margins were sent, within
# 10 s (a rest between runs lasts up to six seconds).
walks_on_after() {  # before what
  local t0 moved=0
  t0=$(date +%s%3N)
  for _ in $(seq 100); do
    [ "$(margins_sent)" -gt "$1" ] && { moved=1; break; }
    sleep 0.1
  done
  [ "$moved" = 1 ] && pass "[$COMP] ... and $2 the fly walks on ($(($(date +%s%3N) - t0)) ms)" ||
    fail "[$COMP] ... and $2 the fly walks on" "no move in 10 s"
}

# Waits until the fly has shown a frame.
fly_shown() {
  for _ in $(seq 100); do
    grep -aq 'wl_surface@[0-9]*\.attach(wl_buffer' "$FLYLOG" && [ -n "$(fly_at)" ] && return 0
    kill -0 "$FLY" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Puts the pointer on the fly's body (its middle): the fly stops for two
# seconds. Succeeds once its margins hold still; with "menu", only where its
# whole square is on the screen. (The native
# fly's counterpart of lib/windows.sh's freeze, which asks X.)
freeze_layer() {
  local l t before id
  for _ in $(seq 20); do
    id=$(fly_layer)
    read -r l t < <(fly_at "$id") || return 1
    if [ "${1:-}" = menu ] && { [ $((l + 60)) -gt $((SW * 10 / SCALE10)) ] || [ $((t + 60)) -gt $((SH * 10 / SCALE10)) ] ||
      [ "$l" -lt 0 ] || [ "$t" -lt 0 ]; }; then
      sleep 0.7
      continue
    fi
    read -r l t < <(fly_at "$id")
    xdotool mousemove "$(px $((l + 30)))" "$(px $((t + 30)))"
    sleep 0.05
    xdotool mousemove_relative 1 1
    before=$(margins_sent)
    sleep 0.3
    [ "$(margins_sent)" = "$before" ] && { read -r FL FT < <(fly_at); return 0; }
    sleep 0.5
  done
  return 1
}

px() { echo $(( ($1 * SCALE10 + 5) / 10 )); }  # logical -> screen pixels

shot() {  # name
  import -window root "$work/$1.png"
  [ -n "$SHOTS" ] && cp "$work/$1.png" "$SHOTS/$COMP-$1.png"
  return 0
}

# The colour of one pixel of a screenshot, as #rrggbb.
pixel() {  # shot x y
  convert "$work/$1.png" -format "#%[hex:p{$2,$3}]" info: | cut -c1-7 | tr 'A-F' 'a-f'
}

# Whether a menu (its face colour over most of 140 x 165 logical pixels)
# lies just below and right of a point.
menu_at() {  # shot x y
  local n w h x y
  w=$(px 140)
  h=$(px 165)
  # Below and right of the point, or flipped where the screen's edge is near.
  for at in "$2,$3" "$(($2 - w)),$3" "$2,$(($3 - h))" "$(($2 - w)),$(($3 - h))"; do
    x=${at%,*}
    y=${at#*,}
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] || continue
    n=$(convert "$work/$1.png" -crop "${w}x$h+$x+$y" +repage -fuzz 2% -fill black +opaque "$FACE" \
      -fill white -opaque "$FACE" -colorspace gray -format '%[fx:int(mean*w*h+.5)]' info:)
    [ "$n" -gt $((w * h * 7 / 10)) ] && { MENU_X=$x MENU_Y=$y; return 0; }
  done
  return 1
}

# Holds the fly still and right-clicks its body; a hand whose click the
# walking fly slipped from clicks again. MX, MY: the pointer; succeeds once a
# menu is seen there (screenshot NAME). (The native fly's counterpart of
# lib/windows.sh's open_menu.)
open_layer_menu() {  # name
  for _ in 1 2 3; do
    freeze_layer menu || return 1
    MX=$(px $((FL + 30)))
    MY=$(px $((FT + 30)))
    xdotool mousemove "$MX" "$MY" click 3
    sleep 0.8
    shot "$1"
    menu_at "$1" "$MX" "$MY" && return 0
    xdotool key Escape
    sleep 2.2
  done
  return 1
}

# How many colours a rectangle of a screenshot shows: one or two where a
# window's plain background (and maybe an edge of its frame) is seen, dozens
# where the fly is.
colours() {  # shot x y w h
  convert "$work/$1.png" -crop "$4x$5+$2+$3" +repage -format '%k' info:
}

setting() { sed -n "s/^$1=//Ip" "$cfg/wingabout/wingabout.conf" 2>/dev/null | head -1; }

# --- one compositor ---------------------------------------------------------------------------
run_compositor() {
  COMP=$1
  if ! start_nested "$COMP"; then
    fail "[$COMP] starts" "$(tail -5 "$work/compositor.log")"
    stop_nested
    return
  fi
  rm -rf "$cfg/wingabout" "$cfg/autostart"

  # A native window that logs its clicks fills the desktop beneath the fly.
  session_exec stdbuf -oL weston-eventdemo --log-button -w "$SW" -h "$SH" >"$work/events.log" 2>&1 &
  local events=$!
  bg_pids+=("$events")
  sleep 1
  fly_start
  if ! fly_shown; then
    fail "[$COMP] appears as a layer surface" "$(grep -av '^\[' "$FLYLOG" | head -5)"
    stop_nested
    return
  fi
  local layer
  layer=$(grep -a '"wingabout")' "$FLYLOG" | tail -1 | sed 's/.*wl_output@[0-9]*, \([0-9]\), "wingabout").*/\1/')
  [ "$layer" = 2 ] && pass "[$COMP] appears as a layer surface in the top layer" ||
    fail "[$COMP] appears as a layer surface in the top layer" "layer $layer"

  # It walks, and stays on the output.
  # A rest between runs lasts up to six seconds: watched until it has walked.
  local l t seen=() out=0 n=0 i
  for i in $(seq 100); do
    read -r l t < <(fly_at)
    seen+=("$l,$t")
    { [ "$l" -lt -30 ] || [ "$t" -lt -30 ] || [ "$l" -gt $((SW - 30)) ] || [ "$t" -gt $((SH - 30)) ]; } && out=$((out + 1))
    n=$(printf '%s\n' "${seen[@]}" | sort -u | wc -l)
    [ "$n" -ge 8 ] && [ "$i" -ge 30 ] && break
    sleep 0.1
  done
  [ "$n" -ge 3 ] && [ "$out" = 0 ] && pass "[$COMP] walks inside the output ($n places in ${#seen[@]} looks)" ||
    fail "[$COMP] walks inside the output" "$n places, $out outside: ${seen[*]}"

  # A click on a clear pixel (a corner of the fly's square) reaches the
  # window below; the fly hears none of them.
  # NOTE: KWin places and sizes the window as it likes; the clicks go only
  # inside its frame (weston's toy toolkit draws it #cccccc), clear of the
  # title bar.
  local got=0 tries=0 before frame='#cccccc' ew eh ex ey
  xdotool mousemove 0 0
  shot events
  read -r ew eh ex ey < <(convert "$work/events.png" -fuzz 1% -fill black +opaque "$frame" -fill white -opaque "$frame" \
    -trim -format '%w %h %X %Y' info:)
  ex=$((${ex#+} + 10)) ey=$((${ey#+} + 30)) ew=$((ew - 20)) eh=$((eh - 40))
  before=$(grep -c 'state: pressed' "$work/events.log")
  for _ in $(seq 200); do
    [ $tries -ge 3 ] && break
    read -r l t < <(fly_at)
    # Inside the window's face, clear of its title bar and borders.
    [ "$(px $((l + 2)))" -lt "$ex" ] || [ "$(px $((t + 58)))" -lt "$ey" ] ||
      [ "$(px $((l + 2)))" -gt $((ex + ew)) ] || [ "$(px $((t + 58)))" -gt $((ey + eh)) ] && { sleep 0.1; continue; }
    tries=$((tries + 1))
    xdotool mousemove "$(px $((l + 2)))" "$(px $((t + 58)))" click 1
    sleep 0.3
  done
  got=$(( $(grep -c 'state: pressed' "$work/events.log") - before ))
  [ "$got" = 3 ] && ! grep -aq 'wl_pointer@[0-9]*\.button(' "$FLYLOG" &&
    pass "[$COMP] 3 of 3 clicks on clear pixels of the fly reach the native window below" ||
    fail "[$COMP] clicks on clear pixels reach the native window below" "$got of 3 reached it"
  kill "$events" 2>/dev/null
  wait "$events" 2>/dev/null
  sleep 1

  # The menu opens at the pointer and OnTop in it acts at once.
  if open_layer_menu menu; then
    pass "[$COMP] the right-click menu opens at the pointer"
    # OnTop is the third row: border 1, padding 2, About 22, separator 9.
    xdotool mousemove "$((MENU_X + $(px 40)))" "$((MENU_Y + $(px 45)))"
    sleep 0.2
    xdotool click 1
    sleep 0.8
    if grep -aq "zwlr_layer_surface_v1@$(fly_layer)\.set_layer(1)" "$FLYLOG" || grep -aq '1, "wingabout")' "$FLYLOG"; then
      [ "$(setting OnTop)" = 0 ] && pass "[$COMP] OnTop unticked: the fly goes to the bottom layer, saved at once" ||
        fail "[$COMP] OnTop unticked: saved at once" "OnTop=$(setting OnTop)"
    else
      fail "[$COMP] OnTop unticked: the fly goes to the bottom layer" "no set_layer(1) on the wire"
    fi
  else
    fail "[$COMP] the right-click menu opens at the pointer" "no menu after three right-clicks on the held fly"
  fi

  # OnTop off: a native window over the fly hides it.
  cover --maximized >/dev/null 2>&1 &
  local term=$!
  bg_pids+=("$term")
  sleep 1.5
  xdotool mousemove 0 0
  read -r l t < <(fly_at)
  shot below
  local seen
  seen=$(colours below "$(px $((l > 0 ? (l < SW - 60 ? l : SW - 60) : 0)))" "$(px $((t > 40 ? (t < SH - 60 ? t : SH - 60) : 40)))" "$(px 60)" "$(px 60)")
  [ "$seen" -lt 5 ] && pass "[$COMP] OnTop off: under a native window the fly is not seen" ||
    fail "[$COMP] OnTop off: under a native window the fly is not seen" "$seen colours where it is"
  kill "$term" 2>/dev/null
  wait "$term" 2>/dev/null
  sleep 1.5
  # ... and where it is seen, it takes its clicks.
  if open_layer_menu below-menu; then
    pass "[$COMP] OnTop off: where seen, a right-click opens its menu"
    # Tick OnTop again.
    xdotool mousemove "$((MENU_X + $(px 40)))" "$((MENU_Y + $(px 45)))"
    sleep 0.2
    xdotool click 1
    sleep 0.8
    [ "$(setting OnTop)" = 1 ] || fail "[$COMP] OnTop ticked again" "OnTop=$(setting OnTop)"
  else
    fail "[$COMP] OnTop off: where seen, a right-click opens its menu" "no menu after three right-clicks (at $(fly_at))"
  fi

  # A focused full-screen native window hides the fly and stops it; when
  # it goes, the fly walks on.
  cover --fullscreen >/dev/null 2>&1 &
  term=$!
  bg_pids+=("$term")
  # The terminal's start, the second the fly waits for a frame, and a step's
  # quarter second between the fly's questions, with room for a slow start.
  sleep 4
  local m1 m2
  m1=$(margins_sent)
  sleep 1.5
  m2=$(margins_sent)
  shot fullscreen
  read -r l t < <(fly_at)
  seen=$(colours fullscreen "$(px $((l > 0 ? (l < SW - 60 ? l : SW - 60) : 0)))" "$(px $((t > 40 ? (t < SH - 60 ? t : SH - 60) : 40)))" "$(px 60)" "$(px 60)")
  [ "$seen" -lt 5 ] && pass "[$COMP] a focused full-screen native window hides the fly" ||
    fail "[$COMP] a focused full-screen native window hides the fly" "$seen colours where it is"
  # NOTE: KWin 5.27 answers a covered fly's frame callbacks in some runs
  # and not in others, so there the fly may walk on unseen; sway never
  # does, and the fly stops its clock.
  # On a loaded machine the terminal may come up full screen later than the
  # wait above allows: a look that still saw steps is taken again, twice.
  if [ "$COMP" = sway ]; then
    local looks=1 first=$((m2 - m1))
    while [ "$m1" != "$m2" ] && [ "$looks" -lt 3 ]; do
      looks=$((looks + 1))
      m1=$(margins_sent)
      sleep 1.5
      m2=$(margins_sent)
    done
    [ "$m1" = "$m2" ] && pass "[$COMP] ... and stops: no step in 1.5 s (look $looks)" ||
      fail "[$COMP] ... and stops" "$((m2 - m1)) steps in 1.5 s, in each of 3 looks (the first $first)"
  else
    echo "NOTE [$COMP] under the full-screen window the fly took $((m2 - m1)) steps in 1.5 s"
  fi
  kill "$term" 2>/dev/null
  wait "$term" 2>/dev/null
  walks_on_after "$(margins_sent)" "once it is gone"

  # HideInFullScreen=0 with OnTop: in front of full-screen windows too, in
  # the overlay layer. (Started beside the first fly, which walks on.)
  local first=$FLY firstlog=$FLYLOG
  printf 'OnTop=1\nHideInFullScreen=0\n' >"$work/overlay.conf"
  mkdir -p "$work/home/overlay/wingabout"
  cp "$work/overlay.conf" "$work/home/overlay/wingabout/wingabout.conf"
  chown -R "$WL_UID:$WL_GID" "$work/home/overlay" 2>/dev/null
  cfg=$work/home/overlay fly_start
  fly_shown
  grep -aq '3, "wingabout")' "$FLYLOG" && pass "[$COMP] HideInFullScreen=0 with OnTop: the overlay layer, above full-screen windows" ||
    fail "[$COMP] HideInFullScreen=0 with OnTop: the overlay layer" "$(grep -a '"wingabout")' "$FLYLOG" | head -1)"
  kill "$FLY" 2>/dev/null
  wait "$FLY" 2>/dev/null
  FLY=$first
  FLYLOG=$firstlog

  # A double-click ends it with 0, and it saves.
  rm -f "$cfg/wingabout/wingabout.conf"
  if freeze_layer; then
    xdotool mousemove "$(px $((FL + 30)))" "$(px $((FT + 30)))" click --repeat 2 --delay 80 1
    wait_exit "$FLY" 5
    [ "$RC" = 0 ] && [ -n "$(setting OnTop)" ] && pass "[$COMP] a double-click ends it with 0 and saves ($MS ms)" ||
      fail "[$COMP] a double-click ends it with 0 and saves" "exit $RC, OnTop=$(setting OnTop)"
  else
    fail "[$COMP] a double-click ends it" "could not hold the fly still"
  fi
  stop_nested
}

# --- scale: one buffer pixel per screen pixel ------------------------------------------------
# The frames of each set as raw RGBA, for frame_match.py.
FRAMES_DIR=$root/resources/frames
for set in 150 200; do
  mkdir -p "$work/frames$set"
  mogrify -path "$work/frames$set" -format rgba "$FRAMES_DIR/$set"/*.png
done

run_scale() {  # compositor scale side set
  COMP=$1
  local scale=$2 side=$3 set=$4
  if ! start_nested "$COMP" "$scale"; then
    fail "[$COMP] starts at scale $scale" "$(tail -5 "$work/compositor.log")"
    stop_nested
    return
  fi
  fly_start
  if ! fly_shown; then
    fail "[$COMP] scale $scale: appears" "$(grep -av '^\[' "$FLYLOG" | head -5)"
    stop_nested
    return
  fi
  sleep 0.5
  if grep -aq "create_buffer(new id wl_buffer@[0-9]*, 0, $side, $side, $((side * 4)), 0)" "$FLYLOG" &&
    grep -aq 'set_destination(60, 60)' "$FLYLOG" && ! grep -aq "create_buffer(new id wl_buffer@[0-9]*, 0, 60, 60," "$FLYLOG"; then
    pass "[$COMP] scale $scale: $side-pixel frames shown 60 logical pixels wide"
  else
    fail "[$COMP] scale $scale: $side-pixel frames" "$(grep -a 'create_buffer\|set_destination' "$FLYLOG" | head -3)"
  fi
  # Held still where its corner falls on a whole screen pixel, the screen
  # shows one of the frames pixel for pixel.
  local ok=0 out="" under="" slipped=0 edge=0
  for _ in $(seq 12); do
    freeze_layer || { slipped=$((slipped + 1)); continue; }
    local x y
    x=$(python3 -c "print($FL * $scale)")
    y=$(python3 -c "print($FT * $scale)")
    case "$x$y" in *.5*) sleep 2.2; continue ;; esac
    x=${x%.0}
    y=${y%.0}
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + side)) -le "$SW" ] && [ $((y + side)) -le "$SH" ] ||
      { edge=$((edge + 1)); sleep 2.2; continue; }
    xdotool mousemove 0 0
    sleep 0.2
    shot "scale$scale"
    convert "$work/scale$scale.png" -crop "${side}x${side}+$x+$y" +repage "rgb:$work/crop.rgb"
    # The colour under the fly, as the compositor drew it.
    under=$(convert "$work/scale$scale.png" -format "%[fx:int(255*p{2,$((SH - 2))}.r+.5)],%[fx:int(255*p{2,$((SH - 2))}.g+.5)],%[fx:int(255*p{2,$((SH - 2))}.b+.5)]" info:)
    if out=$(FRAME_SIDE=$side python3 "$root/tests/e2e/x11/frame_match.py" "$work/crop.rgb" "$work/frames$set" \
      "$under" blend); then
      ok=1
      break
    fi
    sleep 2.2
  done
  [ "$ok" = 1 ] && pass "[$COMP] scale $scale: the screen shows a $side-pixel frame pixel for pixel ($out)" ||
    fail "[$COMP] scale $scale: the screen shows a $side-pixel frame pixel for pixel" "${out:-never held whole on the screen ($slipped times it slipped away, $edge times at an edge)} (under it: ${under:-})"
  stop_nested
}

# --- two outputs: the fly walks from one onto the next -------------------------------------
# A headless sway with a small output and a larger one beside it, lower
# edges not aligned. No pointer is needed: the fly leaves the small one
# within a minute.
run_outputs() {
  COMP=sway
  SCALE=1
  SCALE10=10
  export XDG_RUNTIME_DIR=$work/rt.outputs
  mkdir -p "$XDG_RUNTIME_DIR" "$work/home/.config"
  chmod 0700 "$XDG_RUNTIME_DIR"
  COMP_USER=nobody
  chown -R "$WL_UID:$WL_GID" "$XDG_RUNTIME_DIR" "$work/home"
  printf '%s\n' 'xwayland disable' 'output HEADLESS-1 resolution 480x360 position 0 0' \
    'output HEADLESS-2 resolution 800x600 position 480 0' >"$work/sway2.conf"
  chmod 0644 "$work/sway2.conf"
  as_session env WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=2 WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$work/sway2.conf" >"$work/compositor.log" 2>&1 &
  COMP_PID=$!
  export WAYLAND_DISPLAY=wayland-1
  for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break; sleep 0.1; done
  sleep 1
  fly_start
  if ! fly_shown; then
    fail "[sway] two outputs: appears" "$(grep -av '^\[' "$FLYLOG" | head -5)"
    stop_compositor
    return
  fi
  # Which wl_output is which: the order the fly bound them in, and their logical sizes.
  local outputs first crossed=0
  outputs=$(grep -a 'bind([0-9]*, "wl_output"' "$FLYLOG" | sed 's/.*new id \[unknown\]@\([0-9]*\)).*/\1/' | tr '\n' ' ')
  first=$(grep -a '"wingabout")' "$FLYLOG" | head -1 | sed 's/.*wl_output@\([0-9]*\),.*/\1/')
  for _ in $(seq 600); do
    [ "$(grep -a '"wingabout")' "$FLYLOG" | sed 's/.*wl_output@\([0-9]*\),.*/\1/' | sort -u | wc -l)" -ge 2 ] && { crossed=1; break; }
    sleep 0.1
  done
  sleep 0.5
  local last_output
  last_output=$(grep -a '"wingabout")' "$FLYLOG" | tail -1 | sed 's/.*wl_output@\([0-9]*\),.*/\1/')
  [ "$crossed" = 1 ] && pass "[sway] two outputs: the fly walks from the first onto the next (wl_output@$first, then @$last_output of $outputs)" ||
    fail "[sway] two outputs: the fly walks from the first onto the next" "stayed on wl_output@$first in 60 s"
  # Wherever it is, it keeps to the output its middle is on. Across the
  # seam it has a surface on each output, the one on the neighbour placed
  # up to a frame's width off that output's edge: the place is read from
  # the newest surface and taken to the output of the middle.
  local l t w h x0=0
  read -r l t < <(fly_at)
  [ "$last_output" = "${outputs%% *}" ] || l=$((l + 480))
  if [ $((l + 30)) -lt 480 ]; then w=480 h=360; else w=800 h=600 x0=480; fi
  l=$((l - x0))
  [ "$l" -ge -30 ] && [ "$t" -ge -30 ] && [ $((l + 30)) -le $w ] && [ $((t + 30)) -le $h ] &&
    pass "[sway] two outputs: its place is inside the output its middle is on ($l, $t in ${w}x$h)" ||
    fail "[sway] two outputs: its place is inside the output its middle is on" "$l, $t in ${w}x$h"
  kill "$FLY" 2>/dev/null
  wait "$FLY" 2>/dev/null
  stop_compositor
}

# A lock screen (swaylock) over a fly in the overlay layer (OnTop with
# HideInFullScreen=0), which nothing but a lock or outputs switched off
# keeps from being drawn: no step and at most a wake-up a second while it
# is there, and the fly walks on once it goes.
run_locked() {
  COMP=$1
  command -v swaylock >/dev/null || { echo "NOTE [$COMP] no swaylock: the lock screen is not tried"; return; }
  start_nested "$COMP" || { fail "[$COMP] starts for the lock" "$(tail -5 "$work/compositor.log")"; stop_nested; return; }
  rm -rf "$cfg/wingabout"
  mkdir -p "$cfg/wingabout"
  printf 'OnTop=1\nHideInFullScreen=0\n' >"$cfg/wingabout/wingabout.conf"
  chown -R "$WL_UID:$WL_GID" "$cfg" 2>/dev/null
  fly_start
  fly_shown || { fail "[$COMP] appears for the lock" "$(grep -av '^\[' "$FLYLOG" | head -5)"; stop_nested; return; }
  session_exec swaylock -c 000000 >"$work/swaylock.log" 2>&1 &
  local lock=$! m1 m2 w0 w1
  bg_pids+=("$lock")
  # The lock's first frame and the second the fly waits for its own.
  sleep 3
  m1=$(margins_sent) w0=$(wakeups "$FLY")
  sleep 10
  m2=$(margins_sent) w1=$(wakeups "$FLY")
  # NOTE: sway 1.7 has no ext-session-lock: swaylock there is an overlay
  # surface of its own, and sway goes on answering the fly's frame callbacks
  # under it, so the fly cannot tell it is not seen. Asserted only where the
  # compositor offers the lock protocol.
  if grep -aq '"ext_session_lock_manager_v1"' "$FLYLOG"; then
    [ "$m1" = "$m2" ] && [ $((w1 - w0)) -le 10 ] &&
      pass "[$COMP] under swaylock: not drawn, asleep ($((m2 - m1)) steps, $((w1 - w0)) wake-ups in 10 s)" ||
      fail "[$COMP] under swaylock: asleep" "$((m2 - m1)) steps, $((w1 - w0)) wake-ups in 10 s"
  else
    echo "NOTE [$COMP] no ext-session-lock: under swaylock the fly took $((m2 - m1)) steps, $((w1 - w0)) wake-ups in 10 s"
  fi
  kill "$lock" 2>/dev/null
  wait "$lock" 2>/dev/null
  walks_on_after "$m2" "once the lock is gone"
  stop_nested
}

for c in "${comps[@]}"; do
  run_compositor "$c"
  # NOTE: sway 1.7 has no fractional-scale protocol: the fly works its
  # scale out from the output's mode and logical size.
  if [ "$c" = sway ]; then
    run_locked sway
    run_outputs
    run_scale sway 2 120 200
    run_scale sway 1.5 90 150
  fi
  [ "$c" = phoc ] && run_scale phoc 2 120 200
done
finish
