#!/usr/bin/env bash
# End-to-end tests of the Linux program in Wayland sessions: the real binary
# through Xwayland on sway, weston, KWin and mutter, each headless with its
# own Xwayland, driven with xdotool and observed from outside.
#
#   tests/e2e/wayland/run.sh [sway|weston|kwin|mutter ...]   default: all four
#       WINGABOUT_BIN defaults to build/linux/wingabout; WINGABOUT_E2E_KEEP=DIR
#       keeps the screenshots.
#
# Each compositor runs inside its own mount, network and process namespace
# with a private /tmp (they all want X display :0 or the first free one); the
# namespace's first process is this script, so nothing outlives it. A clone
# (or a binary) under /tmp works too: it is bound elsewhere first.
# Prints one line per check and ends with "N passed, M failed"; exits
# non-zero on any failure. With CI=true missing tools are a failure.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
BIN=${WINGABOUT_BIN:-$root/build/linux/wingabout}
FRAMES_DIR=$root/resources/frames
SW=1280
SH=720
BG='#3070b0'
. "$here/../lib/suite.sh"
. "$here/../lib/display.sh"
. "$here/../lib/windows.sh"

# --- outside: one namespace per compositor -------------------------------------
if [ -z "${WINGABOUT_WL_INNER:-}" ]; then
  comps=("$@")
  [ ${#comps[@]} -gt 0 ] || comps=(sway weston kwin mutter)
  need=(unshare setpriv dbus-run-session Xwayland xdotool xwininfo xprop xev xhost xdpyinfo import convert python3 grim Xvfb)
  for c in "${comps[@]}"; do
    case $c in
      sway) need+=(sway) ;; weston) need+=(weston) ;; kwin) need+=(kwin_wayland) ;; mutter) need+=(mutter) ;;
      *) echo "unknown compositor $c"; exit 2 ;;
    esac
  done
  # The results lie outside /tmp, which each namespace replaces with its own.
  TMPDIR=/var/tmp suite_begin wl
  results=$work
  suite_needs "${need[@]}"
  [ -x "$BIN" ] || { fail "binary" "$BIN is not built"; finish; }
  [ "$(id -u)" = 0 ] || suite_skip "the Wayland suite needs root for its namespaces"
  for c in "${comps[@]}"; do
    WINGABOUT_WL_INNER=$c WINGABOUT_BIN=$(readlink -f "$BIN") WINGABOUT_WL_RESULTS=$results \
      unshare --mount --net --pid --fork --mount-proc --kill-child "$0" | tee "$results/$c.log"
    p=$(sed -n 's/^\([0-9]*\) passed, \([0-9]*\) failed$/\1/p' "$results/$c.log" | tail -1)
    f=$(sed -n 's/^\([0-9]*\) passed, \([0-9]*\) failed$/\2/p' "$results/$c.log" | tail -1)
    if [ -n "$p" ]; then
      passed=$((passed + p)) failed=$((failed + f))
    else
      label=$c fail "the suite ended early" "no summary line"
    fi
  done
  if [ -n "${WINGABOUT_E2E_KEEP:-}" ]; then
    mkdir -p "$WINGABOUT_E2E_KEEP" && cp "$results"/*.png "$WINGABOUT_E2E_KEEP"/ 2>/dev/null
  fi
  echo "all compositors:"
  finish
fi

# --- inside the namespace ----------------------------------------------------------
comp=$WINGABOUT_WL_INNER
BIN=$WINGABOUT_BIN
# The private /tmp hides whatever lies below the real one: a checkout or a
# binary there is first bound to a folder beside the results, outside /tmp
# (the binding ends with the namespace).
keep_outside() {  # path -> where it is seen once /tmp is private
  local to
  case $1/ in
    /tmp/*)
      to=$(mktemp -d "$WINGABOUT_WL_RESULTS/keep.XXXXXX") && mount --bind "$1" "$to" && echo "$to" ;;
    *) echo "$1" ;;
  esac
}
root=$(keep_outside "$root") || { echo "FAIL [$comp] checkout under /tmp: bind refused"; echo "0 passed, 1 failed"; exit 1; }
here=$root/tests/e2e/wayland
FRAMES_DIR=$root/resources/frames
bindir=$(keep_outside "$(dirname "$BIN")") || { echo "FAIL [$comp] binary under /tmp: bind refused"; echo "0 passed, 1 failed"; exit 1; }
BIN=$bindir/$(basename "$BIN")
# A working folder under /tmp is hidden too, and tools that go back to it fail.
case $PWD/ in /tmp/*) cd / ;; esac
mount -t tmpfs -o mode=1777 tmpfs /tmp || { echo "FAIL [$comp] private /tmp: mount refused"; echo "0 passed, 1 failed"; exit 1; }
TMPDIR=/tmp suite_begin wl
chmod 0755 "$work"
label=$comp

# shellcheck source=compositor.sh
. "$here/compositor.sh"
at_exit stop_compositor

mkdir -p "$work/frames"
for f in "$FRAMES_DIR"/*.png; do convert "$f" "rgba:$work/frames/$(basename "$f" .png).rgba"; done

if ! start_compositor "$comp"; then
  fail "starts headless with Xwayland" "$(tail -5 "$work/compositor.log" | tr '\n' ' ')"
  finish
fi
pass "starts headless with Xwayland on $DISPLAY"
[ "$comp" = sway ] && export SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -1)

# --- helpers -------------------------------------------------------------------------
# Moves the pointer. NOTE: Xwayland sends XTEST input only to the X window
# under the compositor's own pointer (a window the Wayland pointer last left
# counts as gone): on sway its cursor goes along through sway's IPC.
# On weston the pointer is weston's own, moved on the Xvfb that holds it.
# It has arrived once Xwayland's own pointer is there.
pointer_to() {  # x y
  [ "$comp" = sway ] && swaymsg -q seat - cursor set "$1" "$2"
  DISPLAY=${HOST_DISPLAY:-$DISPLAY} xdotool mousemove "$1" "$2"
  [ -n "$HOST_DISPLAY" ] || return 0
  for _ in $(seq 20); do
    [ "$(xdotool getmouselocation --shell | sed -n 's/^[XY]=//p' | tr '\n' ,)" = "$1,$2," ] && return 0
    sleep 0.05
  done
}
press() { DISPLAY=${HOST_DISPLAY:-$DISPLAY} xdotool "$@"; }

# NOTE: on sway and weston X's answer to "which window is under the
# pointer" may name a window below the fly (see the OnTop check): freeze goes
# by the fly standing still.
POINTER_PICK=unreliable

# The whole output as the compositor shows it (grim on sway, weston's window
# on its Xvfb); elsewhere (KWin, mutter) the fly's own window through Xwayland.
SCREEN_SHOT=yes
[ "$comp" = kwin ] || [ "$comp" = mutter ] && SCREEN_SHOT=no
screenshot() {  # file [window]
  case $comp in
    sway) grim "$1" 2>>"$work/shot.log" ;;
    weston) DISPLAY=$HOST_DISPLAY import -window root "$1" 2>>"$work/shot.log" ;;
    *) import -window "$2" "$1" 2>>"$work/shot.log" ;;
  esac
  [ -s "$1" ]
}

# Whether a screenshot of the whole output shows a frame of the fly at x,y
# over the colour `under`.
# On weston the screenshot holds its cursor, whose arrow hangs down and to
# the right of the pointer on the body (where freeze put it): those pixels
# are left out.
shows_fly_at() {  # shot x y under-rgb
  convert "$1" -crop "60x60+$2+$3" +repage "rgb:$work/crop.rgb" &&
    convert "$1" -crop "60x60+$2+$3" +repage -scale 400% "$WINGABOUT_WL_RESULTS/$comp-crop-$2-$3.png" &&
    python3 "$root/tests/e2e/x11/frame_match.py" "$work/crop.rgb" "$work/frames" "$4" blend \
      ${HOST_DISPLAY:+${BODY_X:-30},${BODY_Y:-30},18,26}
}

rgb_of() {  # colour -> r,g,b
  convert xc:"$1" -format '%[fx:int(255*r+.5)],%[fx:int(255*g+.5)],%[fx:int(255*b+.5)]' info:
}

setting() { sed -n "s/^$2=//Ip" "$1/wingabout/wingabout.conf" 2>/dev/null | head -1; }

# --- the fly -----------------------------------------------------------------------------
cfg=$(mktemp -d "$work/config.XXXXXX")
pointer_to 0 0
# The X11 program through Xwayland: forced, since sway and KWin offer the
# layer shell the native front-end would take (tests/e2e/wayland/native.sh).
WINGABOUT_BACKEND=x11 XDG_CONFIG_HOME=$cfg "$BIN" >>"$work/fly.log" 2>&1 &
FLY=$!
bg_pids+=("$FLY")
if ! win=$(find_window "$FLY" fly); then
  fail "appears" "no fly window ($(cat "$work/fly.log"))"
  finish
fi
sleep 0.5
geometry "$win"
[ "$GW" = 60 ] && [ "$GH" = 60 ] && pass "appears 60x60" || fail "appears 60x60" "${GW}x${GH}"

# Walks: samples every quarter second, inside the output's bounds, for 12 s
# and on (up to 30 s) until it has stood in 10 places: two of its rests
# (up to 6 s each) may fall into the first 12 s.
samples=() out=0 distinct=0
for i in $(seq 120); do
  p=$(position "$win")
  samples+=("$p")
  x=${p%,*} y=${p#*,}
  if [ "$x" -lt -20 ] || [ "$x" -gt $((SW - 40)) ] || [ "$y" -lt -20 ] || [ "$y" -gt $((SH - 40)) ]; then out=1; fi
  distinct=$(printf '%s\n' "${samples[@]}" | sort -u | wc -l)
  [ "$i" -ge 48 ] && [ "$distinct" -ge 10 ] && break
  sleep 0.25
done
if [ "$distinct" -ge 10 ] && [ "$out" = 0 ]; then
  pass "walks and stays inside the screen ($distinct places in ${#samples[@]} looks)"
else
  fail "walks and stays inside the screen" "$distinct places, out of bounds: $out, samples ${samples[*]}"
fi

inside() { geometry "$win"; [ "$GX" -ge 0 ] && [ "$GY" -ge 0 ] && [ "$GX" -le $((SW - 60)) ] && [ "$GY" -le $((SH - 60)) ]; }
# Held still by the pointer (which no screenshot here shows) wholly on the
# output, away from `from` when given; sets SHOT_AT.
still_inside() {  # [from]
  for _ in $(seq 100); do
    if inside && { [ -z "${1:-}" ] || [ $(( (GX - ${1%,*}) ** 2 + (GY - ${1#*,}) ** 2 )) -ge 3600 ]; } && freeze "$win" &&
       inside; then
      SHOT_AT="$GX,$GY"
      return 0
    fi
    pointer_to 0 0
    sleep 0.2
  done
  return 1
}
bgrgb=$(rgb_of "$BG")
if [ "$SCREEN_SHOT" = yes ]; then
  shot1= shot2= r1= r2= ok=0
  still_inside && screenshot "$work/walk1.png" && shot1=$SHOT_AT &&
    r1=$(shows_fly_at "$work/walk1.png" "${shot1%,*}" "${shot1#*,}" "$bgrgb") && ok=1
  pointer_to 0 0
  [ "$ok" = 1 ] && still_inside "$shot1" && screenshot "$work/walk2.png" && shot2=$SHOT_AT &&
    r2=$(shows_fly_at "$work/walk2.png" "${shot2%,*}" "${shot2#*,}" "$bgrgb") && ok=2
  if [ "$ok" = 2 ]; then
    convert "$work/walk1.png" "$work/walk2.png" -compose darken -composite "$work/$comp-two-places.png"
    pass "screenshots show it at $shot1 and $shot2 with transparent corners ($r1; $r2)"
  else
    fail "screenshots show it at two places with transparent corners" \
      "places ${shot1:-none} ${shot2:-none}: ${r1:-} ${r2:-} $(tail -2 "$work/shot.log")"
  fi
else
  # What Xwayland holds for the window: 32 bits deep, premultiplied, so
  # the clear corners are all zero and the body is not.
  depth=$(xwininfo -id "$win" | awk '/Depth:/{print $2}')
  if screenshot "$work/fly.png" "$win" &&
     px=$(convert "$work/fly.png" -format '%[hex:p{0,0}] %[hex:p{59,0}] %[hex:p{0,59}] %[hex:p{59,59}]' info:) &&
     body=$(convert "$work/fly.png" -format '%[fx:int(1000*mean)]' info:) &&
     [ "$depth" = 32 ] && [ "$px" = "000000 000000 000000 000000" ] && [ "$body" -ge 20 ]; then
    convert "$work/fly.png" -scale 400% "$work/$comp-fly-x-picture.png"
    pass "its X picture is 32 bits deep with clear corners and a body"
  else
    fail "its X picture is 32 bits deep with clear corners and a body" "depth ${depth:-?}, corners ${px:-none}, mean ${body:-?}/1000"
  fi
fi

# An ordinary window, mapped after the fly and covering the output: with
# OnTop on the fly stays above it, clicks on its clear pixels reach that
# window and clicks on its body reach the fly.
xev -geometry "${SW}x${SH}+0+0" -name below -event button >"$work/xev.log" 2>&1 &
XEV=$!
bg_pids+=("$XEV")
sleep 2
# NOTE: weston frames that window and puts its title bar at the output's
# top: what is checked over it must lie over the window's own area.
geometry "$(xdotool search --name '^below$' 2>/dev/null | head -1)"
below="$GX $GY $((GX + GW)) $((GY + GH))"
over_below() {  # x0 y0 x1 y1: whether that box lies over the window below, 4 pixels in
  local l t r b
  read -r l t r b <<<"$below"
  [ "$1" -ge $((l + 4)) ] && [ "$2" -ge $((t + 4)) ] && [ "$3" -le $((r - 4)) ] && [ "$4" -le $((b - 4)) ]
}
# Holds the fly with the pointer where it lies wholly over the window below:
# waits, the pointer away, until it walks there (a held fly would stay put).
hold_over_below() {
  for _ in $(seq 60); do
    geometry "$win"
    if over_below $((GX - 8)) $((GY - 8)) $((GX + 68)) $((GY + 68)); then
      freeze "$win" && geometry "$win" && over_below "$GX" "$GY" $((GX + 60)) $((GY + 60)) && return 0
    fi
    pointer_to 0 0
    sleep 0.5
  done
  return 1
}
if still_inside; then
  geometry "$win"
  # Above as drawn (where the compositor takes screenshots) and as X picks
  # the window for a click: the top one under the pointer.
  above=yes r="X picks it"
  if [ "$SCREEN_SHOT" = yes ]; then
    # A walking fly may step between reading its place and the screenshot:
    # up to three looks.
    above=no
    for _ in 1 2 3; do
      # On weston its cursor is in the picture: hold the fly with it, at
      # the spot the comparison leaves out.
      [ -n "$HOST_DISPLAY" ] && hold_over_below
      geometry "$win"
      if screenshot "$work/ontop.png" && r=$(shows_fly_at "$work/ontop.png" "$GX" "$GY" "255,255,255"); then
        cp "$work/ontop.png" "$work/$comp-ontop.png"
        above=yes
        break
      fi
    done
  fi
  # Any of the body's pixels will do: a resting fly may change its frame.
  for off in 30,30 30,24 30,36 24,30 36,30; do
    pointer_to $((GX + ${off%,*})) $((GY + ${off#*,}))
    sleep 0.1
    top=$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')
    [ "$top" = "$win" ] && break
  done
  # NOTE: on sway and weston X's answer to "which window is under the
  # pointer" may name the window below even with the fly on top of X's
  # stack, while clicks on the body do reach the fly (the menu and
  # double-click cases below click it with that window present): there the
  # screenshot is the check.
  [ "$top" = "$win" ] || [ "$SCREEN_SHOT" = yes ] ||
    { above=no; r="$r; X picks $top, X's stack from the top: $(xwininfo -root -children | awk '/^ +0x/{print $1}' | head -4 | tr '\n' ' ')"; }
  [ "$above" = yes ] && pass "OnTop keeps it above an ordinary window ($r)" ||
    fail "OnTop keeps it above an ordinary window" "${r:-no screenshot}"
  # A click on a clear corner pixel reaches the window below.
  # NOTE: weston on a loaded machine can take a moment to hand the pointer
  # from its own output to Xwayland's window: up to three tries.
  before=$(grep -c ButtonPress "$work/xev.log")
  after=$before
  for _ in 1 2 3; do
    hold_over_below || continue
    pointer_to $((GX + 2)) $((GY + 2))
    sleep 0.3
    press click 1
    sleep 0.5
    after=$(grep -c ButtonPress "$work/xev.log")
    [ "$after" -gt "$before" ] && break
  done
  [ "$after" -gt "$before" ] && pass "a click on a clear pixel reaches the window below" ||
    fail "a click on a clear pixel reaches the window below" "the window below ($below) saw $((after - before)) presses; the fly last at $GX,$GY"
else
  fail "OnTop keeps it above an ordinary window" "could not put the pointer on it"
fi

# A right-click on the body opens the menu at the pointer, six times out of six.
opened=0 missed=
for i in $(seq 6); do
  if menu_at_pointer "$win" "$FLY"; then
    opened=$((opened + 1))
  else
    missed+=" $MISSED;"
  fi
  if [ -n "$MENU" ]; then
    [ "$i" = 1 ] && [ "$SCREEN_SHOT" = yes ] && screenshot "$work/$comp-menu.png"
    # Escape, or else a click away from it (the keyboard may not reach it
    # through weston's relay).
    press key Escape
    for _ in $(seq 10); do xdotool search --all --pid "$FLY" --classname '^menu$' >/dev/null 2>&1 || break; sleep 0.1; done
    if xdotool search --all --pid "$FLY" --classname '^menu$' >/dev/null 2>&1; then
      pointer_to 5 5
      press click 1
      for _ in $(seq 20); do xdotool search --all --pid "$FLY" --classname '^menu$' >/dev/null 2>&1 || break; sleep 0.1; done
    fi
  fi
  sleep 0.3
done
[ "$opened" = 6 ] && pass "a right-click on the body opens the menu at the pointer (6 of 6)" ||
  fail "a right-click on the body opens the menu at the pointer" "$opened of 6:$missed"

# A double-click on the body closes with 0 and saves.
double_click_close "$win" "$FLY"
if [ "$RC" = 0 ] && [ "$(setting "$cfg" OnTop)" = 1 ] && [ "$(setting "$cfg" Startup)" = 1 ]; then
  pass "a double-click closes with 0 and saves"
else
  fail "a double-click closes with 0 and saves" "exit code $RC (124: still running), settings $(tr '\n' ' ' <"$cfg/wingabout/wingabout.conf" 2>&1)"
fi

cp "$work"/"$comp"-*.png "$WINGABOUT_WL_RESULTS"/ 2>/dev/null
finish
