#!/usr/bin/env bash
# The Linux program on desktops of several monitors, on two harnesses: Xvfb
# with RandR monitors declared by `xrandr --setmonitor`, and Xorg with the
# dummy video driver, whose outputs are real RandR outputs:
#   - 1920x1080 (primary) and 1280x1024 right of it, tops aligned, and a dock
#     200 pixels wide at the left (_NET_WORKAREA set on the root): the first
#     fly starts at the primary's centre, and among several flies none ever
#     stands in the strip no monitor shows nor on the dock, while some fly
#     crosses the seam;
#   - the work area shrinks, then the second monitor goes away (and on Xvfb
#     the screen itself shrinks to a smaller mode): every fly is visible
#     again, soon (each check prints how long it took).
#
#   tests/e2e/x11/monitors.sh       WINGABOUT_BIN defaults to build/linux/wingabout
#
# Prints one line per check and ends with "N passed, M failed"; exits
# non-zero on any failure. With CI=true missing tools are a failure.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
BIN=${WINGABOUT_BIN:-$root/build/linux/wingabout}
BG='#3070b0'

. "$here/../lib/suite.sh"
. "$here/../lib/display.sh"
. "$here/../lib/windows.sh"
. "$here/flies.sh"
suite_begin monitors
label=monitors
at_exit kill_flies
suite_needs Xvfb Xorg xrandr xdotool xwininfo xprop xev xdpyinfo xsetroot python3 pgrep
if [ ! -x "$BIN" ]; then
  fail "binary" "$BIN is not built"
  finish
fi
BIN=$(readlink -f "$BIN")

start_display() {  # WxH
  local n xpid
  xvfb_start "$1" 90 || { fail "display" "no Xvfb answered"; finish; }
  xsetroot -solid "$BG"
  xdotool mousemove 0 0
}

# Xorg with the dummy driver, run as a plain process on a free display
# number: its outputs are real RandR outputs.
start_dummy() {
  local n xpid
  if ! xorg_dummy_start 90; then
    fail "dummy outputs" "Xorg did not start, or xrandr could not light DUMMY0 and DUMMY1: $(tail -3 "$work/x.$n.log")"
  fi
  xsetroot -solid "$BG"
  xdotool mousemove 0 0
}

stop_display() {
  kill_flies
  stop_bg
}

# The fly windows on the root (no WM here), one "x y window" line each.
fly_positions() {
  xwininfo -root -children 2>/dev/null |
    sed -nE 's/^ *(0x[0-9a-f]+) .*\("fly" "Wingabout"\) +[0-9]+x[0-9]+[+-]-?[0-9]+[+-]-?[0-9]+ +\+(-?[0-9]+)\+(-?[0-9]+).*/\2 \3 \1/p'
}

# Samples every fly's position for that many seconds into a file, one
# "x y window" line per fly and sample.
sample() {  # seconds file
  local end=$(($(date +%s%N) + $1 * 1000000000))
  : >"$2"
  while [ "$(date +%s%N)" -lt "$end" ]; do
    fly_positions >>"$2"
    sleep 0.05
  done
}

# Checks samples against work areas ("l,t,r,b" each): the fly's body, the
# 20x20 square in the middle of its 60x60 window, must lie inside their
# union. Prints what it found; true when every sample was inside.
check_inside() {  # file areas...
  python3 "$here/../lib/inside.py" "$@"
}

# True when every fly's body shares some pixel with a work area.
all_visible() {  # areas...
  fly_positions >"$work/now"
  python3 - "$work/now" "$@" <<'EOF'
import sys
areas = [tuple(map(int, a.split(","))) for a in sys.argv[2:]]
lines = [tuple(map(int, l.split()[:2])) for l in open(sys.argv[1]) if l.strip()]
def seen(x, y):
    return any(x + 20 < r and x + 40 > l and y + 20 < b and y + 40 > t for (l, t, r, b) in areas)
sys.exit(0 if lines and all(seen(x, y) for x, y in lines) else 1)
EOF
}

# Waits for every fly to show on the work areas; prints the milliseconds it
# took, or fails after REACT_MS (lib/suite.sh).
visible_soon() {  # name areas...
  local name=$1 start now
  shift
  start=$(date +%s%N)
  while :; do
    now=$(date +%s%N)
    if all_visible "$@"; then
      pass "$name (visible after $(((now - start) / 1000000)) ms)"
      return
    fi
    if [ $((now - start)) -gt $((REACT_MS * 1000000)) ]; then
      fail "$name" "after $REACT_MS ms still outside: $(fly_positions | tr '\n' ';')"
      return
    fi
    sleep 0.02
  done
}

# Waits for a fly whose body centre comes within 135 pixels left of the
# seam, holds it still under the pointer (a hovered fly stands for 2 s) and
# opens its menu there: a 140-pixel menu opened where it was clicked would
# reach over the seam. The menu must stay on the left monitor.
menu_by_the_seam() {
  local name="[$1] a menu opened by the seam stays on the fly's monitor" end w x menu
  end=$(($(date +%s) + 30))
  while [ "$(date +%s)" -lt "$end" ]; do
    w=$(fly_positions | awk '$1 + 30 >= 1785 && $1 + 30 <= 1900 && $2 > 100 && $2 < 900 { print $3; exit }')
    [ -z "$w" ] && { sleep 0.2; continue; }
    freeze "$w" && geometry "$w" || continue
    x=$GX
    [ $((x + 30)) -ge 1785 ] && [ $((x + 30)) -le 1900 ] || continue
    xdotool click 3
    for _ in $(seq 20); do
      menu=$(xwininfo -root -children | sed -nE 's/.*\("menu" "Wingabout"\) +([0-9]+)x[0-9]+[+-]-?[0-9]+[+-]-?[0-9]+ +\+(-?[0-9]+)\+-?[0-9]+.*/\2 \1/p')
      [ -n "$menu" ] && break
      sleep 0.1
    done
    xdotool key Escape
    xdotool mousemove 0 0
    read -r mx mw <<<"$menu"
    if [ -n "$menu" ] && [ "$mx" -ge 0 ] && [ $((mx + mw)) -le 1920 ]; then
      pass "$name (clicked at $((x + 30)), menu at $mx..$((mx + mw)))"
    else
      fail "$name" "clicked at $((x + 30)), menu ${menu:-not found}"
    fi
    return
  done
  fail "$name" "no fly came near the seam in 30 s"
}

# A fly whose settings file holds a bad value reports it at start-up: the
# box is centred on the primary monitor, where the fly appears, not across
# the seam at the root's centre.
box_on_the_primary() {
  local name="[$1] a message box opens centred on the fly's monitor" cfg pid w gx gw
  cfg=$(mktemp -d "$work/config.XXXXXX")
  mkdir -p "$cfg/wingabout"
  printf 'OnTop=garbage\nStartup=0\n' >"$cfg/wingabout/wingabout.conf"
  start_fly --config "$cfg"
  pid=$FLY
  if ! w=$(find_window "$pid" message); then
    fail "$name" "no message box"
  else
    geometry "$w"
    gx=$GX gw=$GW
    if [ $((gx + gw / 2 - 960)) -ge -1 ] && [ $((gx + gw / 2 - 960)) -le 1 ]; then
      pass "$name (centre at x $((gx + gw / 2)))"
    else
      fail "$name" "box at x $gx, ${gw} wide: centre $((gx + gw / 2)), not 960"
    fi
  fi
  kill -TERM "$pid" 2>/dev/null
}

# Starts added flies until one stands wholly right of x (at most ten tries).
a_fly_right_of() {  # x
  fly_positions | awk -v x="$1" '$1 + 20 > x { found = 1 } END { exit !found }'
}
fly_right_of() {  # x
  for _ in $(seq 10); do
    a_fly_right_of "$1" && return 0
    start_fly --config "$work/config" add
    sleep 0.4
  done
  # On a loaded machine the last flies added may take longer to appear.
  for _ in $(seq 10); do
    a_fly_right_of "$1" && return 0
    sleep 0.3
  done
  return 1
}

# --- two monitors and a dock ------------------------------------------------------
A=200,0,1920,1080   # the primary less the 200-pixel dock at its left
B=1920,0,3200,1024  # the second monitor

two_monitors() {  # xvfb | dummy
  local h=$1 first xev_pid crossed out secs
  if [ "$h" = xvfb ]; then
    start_display 3200x1080
    # The primary keeps the one output; the second has none, so RandR adds
    # no monitor of its own for the output's whole 3200-pixel CRTC.
    xrandr --setmonitor '*left' 1920/508x1080/286+0+0 screen >/dev/null &&
      xrandr --setmonitor right 1280/339x1024/271+1920+0 none >/dev/null ||
      fail "[$h] setmonitor" "xrandr refused the monitors"
  else
    start_dummy
  fi
  xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA 200,0,3000,1080

  xev -root -event substructure >"$work/xev.log" 2>&1 &
  xev_pid=$!
  sleep 0.3
  start_fly --config "$work/config"
  for _ in $(seq 50); do [ -n "$(fly_positions)" ] && break; sleep 0.1; done
  sleep 0.3
  kill "$xev_pid"; wait "$xev_pid" 2>/dev/null
  first=$(grep -oE '\(-?[0-9]+,-?[0-9]+\), width 60, height 60' "$work/xev.log" | head -1)
  if [ "$first" = "(960,540), width 60, height 60" ]; then
    pass "[$h] starts at the primary monitor's centre, not the root's (1600,540)"
  else
    fail "[$h] starts at the primary monitor's centre" "first ${first:-none}"
  fi

  for _ in $(seq 9); do start_fly --config "$work/config" add; done
  sleep 1
  # 20 s of samples, and 10 s more at a time (up to 40 s in all) while no
  # fly has crossed the seam yet: crossing is likely, not certain.
  secs=20
  sample 20 "$work/two.samples"
  while :; do
    crossed=$(python3 - "$work/two.samples" <<'EOF'
import sys
sides = {}
for line in open(sys.argv[1]):
    x, _, window = line.split()
    sides.setdefault(window, set()).add(int(x) + 30 < 1920)
print(sum(1 for s in sides.values() if len(s) == 2))
EOF
)
    [ "${crossed:-0}" -ge 1 ] || [ "$secs" -ge 40 ] && break
    sample 10 "$work/more.samples"
    cat "$work/more.samples" >>"$work/two.samples"
    secs=$((secs + 10))
  done
  if out=$(check_inside "$work/two.samples" "$A" "$B"); then
    pass "[$h] 10 flies for $secs s: never in the dead strip or on the dock ($out)"
  else
    fail "[$h] never in the dead strip or on the dock" "$out"
  fi
  if [ "${crossed:-0}" -ge 1 ]; then
    pass "[$h] $crossed of 10 flies crossed the seam in $secs s"
  else
    fail "[$h] some fly crosses the seam" "none did in $secs s"
  fi

  if [ "$h" = xvfb ]; then
    menu_by_the_seam "$h"
    box_on_the_primary "$h"
  fi

  # The dock grows over the second monitor's right part: flies there come back.
  fly_right_of 2700 || fail "[$h] a fly far right" "none came"
  xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA 200,0,2400,1080
  visible_soon "[$h] a work area that shrinks under the fly" "$A" 1920,0,2600,1024

  # The second monitor is unplugged.
  fly_right_of 1960 || fail "[$h] a fly on the second monitor" "none came"
  if [ "$h" = xvfb ]; then xrandr --delmonitor right >/dev/null; else xrandr --output DUMMY1 --off; fi
  visible_soon "[$h] a monitor that goes away" "$A"
  stop_display
}

two_monitors xvfb
two_monitors dummy

# --- the screen itself shrinks ----------------------------------------------------------
start_display 3200x1080
start_fly --config "$work/config"
for _ in $(seq 5); do start_fly --config "$work/config" add; done
fly_right_of 1400 || fail "a fly far right" "none came"
xrandr --newmode wingabout-small 60 1280 1300 1400 1500 720 730 740 750 >/dev/null &&
  xrandr --addmode screen wingabout-small &&
  xrandr --output screen --mode wingabout-small ||
  fail "mode change" "xrandr could not set a 1280x720 mode"
screen_size() { xdpyinfo | sed -n 's/.*dimensions: *\([0-9x]*\) pixels.*/\1/p'; }
for _ in $(seq 50); do [ "$(screen_size)" = 1280x720 ] && break; sleep 0.02; done
if [ "$(screen_size)" = 1280x720 ]; then
  visible_soon "a screen that shrinks to 1280x720" 0,0,1280,720
else
  fail "a screen that shrinks" "the screen is $(screen_size)"
fi
stop_display

finish
