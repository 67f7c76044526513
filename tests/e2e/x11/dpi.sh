#!/usr/bin/env bash
# End-to-end tests of the Linux program on high-DPI X displays: Xft.dpi in
# the X resources (as GNOME, KDE and Xfce set it, here with xrdb) picks the
# frame set, and the menu's rows grow with the font. Runs on a bare Xvfb, so
# the screenshots show the frames' own pixels, cut out by the window's shape.
#
#   tests/e2e/x11/dpi.sh            WINGABOUT_BIN defaults to build/linux/wingabout
#   WINGABOUT_SHOTS=DIR ...         also keep the screenshots looked at in DIR
#
# Prints one line per check and ends with "N passed, M failed"; exits
# non-zero on any failure. With CI=true missing tools are a failure.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
BIN=${WINGABOUT_BIN:-$root/build/linux/wingabout}
FRAMES_DIR=$root/resources/frames
SHOTS=${WINGABOUT_SHOTS:-}
SW=1280
SH=720
BG='#3070b0'

. "$here/../lib/suite.sh"
. "$here/../lib/display.sh"
. "$here/../lib/windows.sh"
. "$here/flies.sh"
suite_begin dpi
label=setup
at_exit kill_flies
suite_needs Xvfb xdotool xwininfo xdpyinfo xsetroot xrdb import convert mogrify python3 pgrep
if [ ! -x "$BIN" ]; then
  fail "binary" "$BIN is not built"
  finish
fi
BIN=$(readlink -f "$BIN")
[ -n "$SHOTS" ] && mkdir -p "$SHOTS"

# Every frame of each set as raw RGBA, for frame_match.py.
for set in 100 200; do
  mkdir -p "$work/frames$set"
  src=$FRAMES_DIR
  [ "$set" = 100 ] || src=$FRAMES_DIR/$set
  mogrify -path "$work/frames$set" -format rgba "$src"/*.png
done

# --- the display ------------------------------------------------------------------
start_display() {
  local n xpid
  xvfb_start "${SW}x${SH}" 90 || { fail "display" "no Xvfb answered"; finish; }
  xsetroot -solid "$BG"
  xdotool mousemove 0 0
}

# Replaces the X resources with just this DPI ("" for none).
set_dpi() {
  if [ -n "$1" ]; then echo "Xft.dpi: $1" | xrdb -load -; else xrdb -load /dev/null; fi
}

# Waits until the window is side x side; true when it was within the time.
size_within() {  # window side seconds
  for _ in $(seq $(($3 * 10))); do
    geometry "$1"
    [ "$GW" = "$2" ] && [ "$GH" = "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

# --- the checks -------------------------------------------------------------------
# The fly's size and picture at one DPI; leaves the fly running in FLY/WIN.
check_fly() {  # dpi side set name
  local dpi=$1 side=$2 set=$3 name=$4 shot="$work/fly-$4.png"
  set_dpi "$dpi"
  start_fly --config new
  WIN=$(find_window "$FLY" fly) || { fail "$name: window" "no fly window"; return 1; }
  if size_within "$WIN" "$side" 3; then
    pass "$name: the window is ${side}x${side}"
  else
    fail "$name: the window is ${side}x${side}" "it is ${GW}x${GH}"
  fi
  # Held still where the whole window is on the screen.
  local whole=0
  for _ in $(seq 10); do
    freeze "$WIN" 30 && geometry "$WIN" && [ "$GX" -ge 0 ] && [ "$GY" -ge 0 ] && [ $((GX + side)) -le $SW ] &&
      [ $((GY + side)) -le $SH ] && { whole=1; break; }
    sleep 1
  done
  if [ "$whole" = 0 ]; then
    fail "$name: picture" "could not hold the fly still on the screen"
    return 0
  fi
  import -window root "$shot"
  convert "$shot" -crop "${side}x${side}+$GX+$GY" +repage "rgb:$work/crop.rgb"
  [ -n "$SHOTS" ] && convert "$shot" -crop "$((side * 3))x$((side * 3))+$((GX - side))+$((GY - side))" +repage \
    "$SHOTS/fly-$name.png"
  local bgpx
  bgpx=$(convert "$shot" -format "%[fx:int(255*p{5,$((SH - 5))}.r+.5)],%[fx:int(255*p{5,$((SH - 5))}.g+.5)],%[fx:int(255*p{5,$((SH - 5))}.b+.5)]" info:)
  if out=$(FRAME_SIDE=$side python3 "$here/frame_match.py" "$work/crop.rgb" "$work/frames$set" "$bgpx" cut); then
    pass "$name: the screen shows a ${side}-pixel frame ($out)"
  else
    fail "$name: the screen shows a ${side}-pixel frame" "$out"
  fi
}

# Counts the bands of ink (rows holding any pixel clearly off the light
# ground) of a raw RGB picture, between columns `left` and `right` and 4
# rows in from top and bottom; true when there are exactly `bands` of them
# and at least two bare rows between any two.
ink_bands() {  # picture.rgb width height left right bands
  python3 - "$@" <<'EOF'
import sys
path, w, h, left, right, want = sys.argv[1], *map(int, sys.argv[2:7])
data = open(path, "rb").read()
rows = []
for y in range(4, h - 4):
    line = data[(y * w + left) * 3:(y * w + right) * 3]
    rows.append(any(abs(b - 0xF0) > 60 for b in line))
runs, gaps, y = [], [], 0
while y < len(rows):
    start = y
    while y < len(rows) and rows[y] == rows[start]:
        y += 1
    if rows[start]:
        runs.append(y - start)
    elif runs and y < len(rows):
        gaps.append(y - start)
print(f"{len(runs)} bands of ink, tallest {max(runs, default=0)}, narrowest gap {min(gaps, default=0)} rows")
sys.exit(0 if len(runs) == want and min(gaps, default=0) >= 2 else 1)
EOF
}

# Starts a fly whose stored OnTop is not a number: its report opens at
# once. Checks that the report's text and its OK button never touch: down
# the middle of the button, the line of text, the button's top edge, "OK"
# and its bottom edge are four bands of ink with bare ground between.
# Sets BOX_W, BOX_H.
check_message() {  # dpi scale name
  local cfg msg shot="$work/message-$3.png"
  set_dpi "$1"
  cfg=$(mktemp -d "$work/config.XXXXXX")
  mkdir -p "$cfg/wingabout"
  printf 'OnTop=garbage\nStartup=1\n' >"$cfg/wingabout/wingabout.conf"
  start_fly --config "$cfg"
  msg=$(find_window "$FLY" message) || { fail "$3: message box" "no message window"; return; }
  sleep 0.3
  geometry "$msg"
  BOX_W=$GW BOX_H=$GH
  import -window "$msg" "$shot"
  [ -n "$SHOTS" ] && cp "$shot" "$SHOTS/message-$3.png"
  convert "$shot" "rgb:$work/message.rgb"
  # The button is 80 wide at 96 DPI: its middle 60.
  local half
  half=$(awk -v s="$2" 'BEGIN {print int(30 * s)}')
  if out=$(ink_bands "$work/message.rgb" "$GW" "$GH" $((GW / 2 - half)) $((GW / 2 + half)) 4); then
    pass "$3: the report's text and button do not touch ($out)"
  else
    fail "$3: the report's text and button do not touch" "$out"
  fi
  kill_flies
}

# Opens the menu with a right-click on the fly and checks that the ink of
# its rows (text, check marks, separators) never touches: between any two
# rows of ink lie rows of bare ground. Sets MENU_H.
check_menu() {  # name
  local name=$1 menu shot="$work/menu-$1.png" out
  open_menu "$WIN" "$FLY" || { fail "$name: menu" "could not hold the fly still or no menu window"; return; }
  menu=$MENU
  sleep 0.3
  MENU_H=$MH
  # Off the menu, so no row is highlighted.
  xdotool mousemove $((MX + MW + 40)) $((MY + MH + 40))
  sleep 0.2
  import -window "$menu" "$shot"
  [ -n "$SHOTS" ] && cp "$shot" "$SHOTS/menu-$name.png"
  convert "$shot" "rgb:$work/menu.rgb"
  # About, -, OnTop, StartUp, -, Add fly, Add 5 flies, -, Exit: nine bands.
  if out=$(ink_bands "$work/menu.rgb" "$MW" "$MH" 4 $((MW - 4)) 9); then
    pass "$name: the menu's rows do not touch ($out)"
  else
    fail "$name: the menu's rows do not touch" "$out"
  fi
  xdotool key Escape
  sleep 0.2
}

# --- the suite ----------------------------------------------------------------------
label=96dpi
start_display
check_fly "" 60 100 96dpi
check_menu 96dpi
menu96=${MENU_H:-0}
kill_flies
check_message "" 1 96dpi
box96="${BOX_W:-0}x${BOX_H:-0}"

label=192dpi
check_fly 192 120 200 192dpi
check_menu 192dpi
if [ "${MENU_H:-0}" -ge $((2 * menu96 - 4)) ] && [ "${MENU_H:-0}" -le $((2 * menu96 + 4)) ]; then
  pass "the menu at 192 DPI is twice as tall ($menu96 -> $MENU_H)"
else
  fail "the menu at 192 DPI is twice as tall" "$menu96 -> ${MENU_H:-none}"
fi
kill_flies
check_message 192 2 192dpi
# Its height doubles; its width follows the hinted text, a little less.
if [ "${BOX_H:-0}" -ge $((2 * ${box96#*x} - 4)) ] && [ $((10 * ${BOX_W:-0})) -ge $((18 * ${box96%x*})) ]; then
  pass "the report at 192 DPI is about twice the size ($box96 -> ${BOX_W:-?}x${BOX_H:-?})"
else
  fail "the report at 192 DPI is about twice the size" "$box96 -> ${BOX_W:-?}x${BOX_H:-?}"
fi

label=144dpi
set_dpi 144
start_fly --config new
WIN=$(find_window "$FLY" fly) || WIN=
if [ -n "$WIN" ] && size_within "$WIN" 90 3; then
  pass "at 144 DPI the 90-pixel set"
else
  fail "at 144 DPI the 90-pixel set" "${GW:-?}x${GH:-?}"
fi
# A new Xft.dpi (a settings daemon, xrdb) counts at once, even while the fly
# is held still under the pointer, and it grows around its middle. The
# pointer keeps moving on the middle, so the fly stays held however long a
# loaded machine takes to pass the change on.
name="Xft.dpi changed to 192 while held: 120x120, in place"
if [ -n "$WIN" ] && freeze "$WIN" 30; then
  geometry "$WIN"
  middle="$((GX + GW / 2)),$((GY + GH / 2))"
  (
    while :; do
      xdotool mousemove $((GX + GW / 2 + 1)) $((GY + GH / 2)); sleep 0.3
      xdotool mousemove $((GX + GW / 2)) $((GY + GH / 2)); sleep 0.3
    done
  ) &
  wiggle=$!
  bg_pids+=("$wiggle")
  start=$(date +%s%3N)
  set_dpi 192
  if size_within "$WIN" 120 5; then
    ms=$(($(date +%s%3N) - start))
    geometry "$WIN"
    now="$((GX + GW / 2)),$((GY + GH / 2))"
    if [ "$now" = "$middle" ]; then pass "$name ($ms ms)"; else fail "$name" "middle $middle -> $now"; fi
  else
    fail "$name" "${GW:-?}x${GH:-?}"
  fi
  kill "$wiggle" 2>/dev/null
  wait "$wiggle" 2>/dev/null
else
  fail "$name" "no fly to hold"
fi
xdotool mousemove 0 0
kill_flies

finish
