#!/usr/bin/env bash
# End-to-end tests of the Linux program: the real binary on virtual X
# displays, driven with xdotool and observed from outside (window tree,
# properties, screenshots, settings files, exit codes). Runs the suite on a
# bare Xvfb (no WM, no compositor) and on openbox + picom.
#
#   tests/e2e/x11/run.sh            WINGABOUT_BIN defaults to build/linux/wingabout
#                                   WINGABOUT_E2E_DESKTOPS defaults to "bare wm"
#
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
. "$here/flies.sh"
suite_begin e2e
label=setup
at_exit kill_flies
suite_needs Xvfb xdotool xwininfo xprop xev xdpyinfo xsetroot import convert openbox picom python3 pgrep
if [ ! -x "$BIN" ]; then
  fail "binary" "$BIN is not built"
  finish
fi
BIN=$(readlink -f "$BIN")
if ! ls "$FRAMES_DIR"/*.png >/dev/null 2>&1; then
  fail "frames" "no frames in $FRAMES_DIR"
  finish
fi
mkdir -p "$work/frames"
for f in "$FRAMES_DIR"/*.png; do convert "$f" "rgba:$work/frames/$(basename "$f" .png).rgba"; done

# --- desktops ----------------------------------------------------------------
start_desktop() {  # bare | wm
  local n xpid
  xvfb_start "${SW}x${SH}" 90 || { fail "display" "no Xvfb answered"; finish; }
  xsetroot -solid "$BG"
  xdotool mousemove 0 0
  if [ "$1" = wm ]; then
    wm_start
    picom_start 1.5 || echo "picom did not start: $(cat "$work/picom.log")"
  fi
}

stop_desktop() {
  kill_flies
  stop_bg
}

# --- the fly ---------------------------------------------------------------------
fresh_config() { mktemp -d "$work/config.XXXXXX"; }

setting() { sed -n "s/^$2=//Ip" "$1/wingabout/wingabout.conf" 2>/dev/null | head -1; }

# Checks the settings a close must leave: OnTop, Startup and the autostart entry.
expect_saved() {  # name config ontop startup
  local cfg=$2 entry="$2/autostart/wingabout.desktop"
  if [ "$(setting "$cfg" OnTop)" != "$3" ] || [ "$(setting "$cfg" Startup)" != "$4" ]; then
    fail "$1" "settings file: $(tr '\n' ' ' <"$cfg/wingabout/wingabout.conf" 2>&1)"
  elif [ "$4" = 1 ] && ! grep -qxF "Exec=\"$BIN\"" "$entry" 2>/dev/null; then
    fail "$1" "autostart entry missing or wrong: $(cat "$entry" 2>&1)"
  elif [ "$4" = 0 ] && [ -e "$entry" ]; then
    fail "$1" "autostart entry still there"
  else
    pass "$1"
  fi
}

# --- the tests -----------------------------------------------------------------
test_appears_and_walks() {
  local cfg win first xev_pid samples=() p x y out=0 distinct
  cfg=$(fresh_config)
  xev -root -event substructure >"$work/xev.log" 2>&1 &
  xev_pid=$!
  sleep 0.3
  start_fly --config "$cfg"
  win=$(find_window "$FLY" fly) || { fail "appears" "no fly window"; kill_flies; return; }
  sleep 0.3
  kill "$xev_pid"; wait "$xev_pid" 2>/dev/null
  # The first 60 x 60 geometry the window (or its frame) had, before any step.
  first=$(grep -oE '\(-?[0-9]+,-?[0-9]+\), width 60, height 60' "$work/xev.log" | head -1)
  geometry "$win"
  if [ "$first" = "($((SW / 2)),$((SH / 2))), width 60, height 60" ] && [ "$GW" = 60 ] && [ "$GH" = 60 ]; then
    pass "appears 60x60 at the screen's centre"
  else
    fail "appears 60x60 at the screen's centre" "first ${first:-none}, now ${GW}x${GH}"
  fi
  for _ in $(seq 36); do
    p=$(position "$win")
    samples+=("$p")
    x=${p%,*} y=${p#*,}
    if [ "$x" -lt -20 ] || [ "$x" -gt $((SW - 40)) ] || [ "$y" -lt -20 ] || [ "$y" -gt $((SH - 40)) ]; then out=1; fi
    sleep 0.25
  done
  distinct=$(printf '%s\n' "${samples[@]}" | sort -u | wc -l)
  if [ "$distinct" -gt 3 ] && [ "$out" = 0 ]; then
    pass "walks and stays in the area ($distinct places in 9 s)"
  else
    fail "walks and stays in the area" "$distinct places, out of bounds: $out, samples ${samples[*]}"
  fi
  kill_flies
}

# A step of the walk shows a frame already on the server: at most a move,
# a background, an outline and a copy go out, and nothing comes back (an
# event per step would wake the fly, and the server, twice a tick).
test_step_cost() {
  local cfg win stats="$work/stats-$label" moving=0 last p steps requests events
  cfg=$(fresh_config)
  xdotool mousemove 0 0
  WINGABOUT_X11_STATS=$stats start_fly --config "$cfg"
  win=$(find_window "$FLY" fly) || { fail "a step costs four requests and no event" "no fly window"; kill_flies; return; }
  last=$(position "$win")
  for _ in $(seq 120); do  # until it has walked in 12 quarter seconds, 30 s at most
    sleep 0.25
    p=$(position "$win")
    [ "$p" != "$last" ] && moving=$((moving + 1))
    last=$p
    [ "$moving" -ge 12 ] && break
  done
  kill -TERM "$FLY"
  wait_exit "$FLY" 5
  eval "$(tr ' ' '\n' <"$stats" 2>/dev/null | grep -E '^(steps|requests|events)=[0-9]+$')"
  if [ "${steps:-0}" -ge 30 ] && [ "$requests" -le $((4 * steps + 4)) ] && [ $((10 * events)) -le "$steps" ]; then
    pass "a step costs four requests and no event ($steps steps, $requests requests, $events events)"
  else
    fail "a step costs four requests and no event" "$(cat "$stats" 2>&1)"
  fi
  kill_flies
}

test_mouse() {
  local cfg win still=1 p0 bgpx mode ids shot="$work/shot-$label.png"
  cfg=$(fresh_config)
  start_fly --config "$cfg"
  win=$(find_window "$FLY" fly) || { fail "mouse" "no fly window"; kill_flies; return; }
  sleep 0.5
  if freeze "$win"; then
    p0=$(position "$win")
    # The pause is 2 s from the last move; watch it for 1.5 s of that.
    while [ $(($(date +%s%N) - FROZEN_AT)) -lt 1500000000 ]; do
      [ "$(position "$win")" = "$p0" ] || still=0
      sleep 0.05
    done
    [ "$still" = 1 ] && pass "holds still under the pointer" || fail "holds still under the pointer" "moved from $p0"
  else
    fail "holds still under the pointer" "could not put the pointer on it"
  fi

  # What the screen shows where the fly stands, held still by the pointer.
  freeze "$win"
  geometry "$win"
  import -window root "$shot"
  convert "$shot" -crop "60x60+$GX+$GY" +repage "rgb:$work/crop.rgb"
  convert "$shot" -crop "60x60+$GX+$GY" +repage -scale 400% "$work/fly-$label.png"
  # The background far from the fly: picom paints its own when no wallpaper is set.
  if [ "$GX" -gt $((SW / 2)) ]; then bgpx="5,$((SH - 5))"; else bgpx="$((SW - 5)),$((SH - 5))"; fi
  bgpx=$(convert "$shot" -format "%[fx:int(255*p{$bgpx}.r+.5)],%[fx:int(255*p{$bgpx}.g+.5)],%[fx:int(255*p{$bgpx}.b+.5)]" info:)
  [ "$label" = bare ] && mode=cut || mode=blend
  if out=$(python3 "$here/frame_match.py" "$work/crop.rgb" "$work/frames" "$bgpx" "$mode"); then
    pass "picture over the desktop ($mode: $out)"
  else
    fail "picture over the desktop ($mode)" "$out"
  fi

  # A clear corner pixel lets the pointer (and clicks) through; the body does not.
  freeze "$win"
  geometry "$win"
  ids=" $(fly_ids "$win") "
  local on_body on_corner
  on_body=$(pointer_window)
  # A corner that is on the screen: the fly may stand up to 20 pixels past an edge.
  local cx=$((GX + 2)) cy=$((GY + 2))
  [ "$cx" -ge 0 ] || cx=$((GX + 57))
  [ "$cy" -ge 0 ] || cy=$((GY + 57))
  xdotool mousemove "$cx" "$cy"
  sleep 0.1
  on_corner=$(pointer_window)
  xdotool click --repeat 2 --delay 60 1
  sleep 0.6
  if [[ "$ids" == *" $on_body "* ]] && [[ "$ids" != *" $on_corner "* ]] && kill -0 "$FLY" 2>/dev/null; then
    pass "clicks on clear pixels reach the window below"
  else
    fail "clicks on clear pixels reach the window below" "fly $ids body $on_body corner $on_corner alive $(kill -0 "$FLY" 2>/dev/null && echo yes || echo no)"
  fi

  # Away from the pointer it walks on (a rest can last up to 6 s).
  xdotool mousemove 0 0
  p0=$(position "$win")
  moves_within "$win" "$p0" 12 && pass "walks on once the pointer leaves" || fail "walks on once the pointer leaves" "stayed at $p0"

  # A double-click on the body closes it with 0 and saves.
  if freeze "$win"; then
    xdotool click --repeat 2 --delay 60 1
    local rc
    wait_exit "$FLY" 5; rc=$RC
    if [ "$rc" = 0 ]; then expect_saved "double-click closes with 0 and saves" "$cfg" 1 1
    else fail "double-click closes with 0 and saves" "exit code $rc"; fi
  else
    fail "double-click closes with 0 and saves" "could not put the pointer on it"
  fi
  kill_flies
}

# The shared objects a process has mapped, by file name.
mapped_libs() { awk '$6 ~ /\.so/ {n = $6; sub(/.*\//, "", n); print n}' "/proc/$1/maps" 2>/dev/null | sort -u | tr '\n' ' '; }

test_menu_exit() {
  local cfg win rc before after
  cfg=$(fresh_config)
  start_fly --config "$cfg"
  win=$(find_window "$FLY" fly) || { fail "menu" "no fly window"; kill_flies; return; }
  sleep 0.3
  # The font libraries (and libXcursor, which a 1-bit pixmap would bring)
  # are resident size a walking fly does not need.
  before=$(mapped_libs "$FLY")
  if ! open_menu "$win" "$FLY"; then fail "menu opens with six items" "no menu window"; kill_flies; return; fi
  after=$(mapped_libs "$FLY")
  if [[ " $before " != *" libXft"* && " $before " != *" libfontconfig"* && " $before " != *" libXcursor"* &&
        " $after " == *" libXft"* ]]; then
    pass "font libraries load only with the menu"
  else
    fail "font libraries load only with the menu" "before: $before; with the menu: $after"
  fi
  import -window root -crop "${MW}x${MH}+$MX+$MY" "$work/menu-$label.png"
  local colours
  colours=$(convert "$work/menu-$label.png" -format '%k' info:)
  # 6 items of 22 pixels, 3 separators of 9, 3 pixels of frame above and below.
  if [ "$MH" = $((6 * 22 + 3 * 9 + 6)) ] && [ "$colours" -gt 8 ]; then
    pass "menu opens with six items"
  else
    fail "menu opens with six items" "menu ${MW}x${MH}, $colours colours"
  fi
  click_item exit
  wait_exit "$FLY" 5; rc=$RC
  if [ "$rc" = 0 ]; then expect_saved "Exit closes with 0 and saves" "$cfg" 1 1
  else fail "Exit closes with 0 and saves" "exit code $rc"; fi
  kill_flies
}

test_startup_off() {
  local cfg win rc
  cfg=$(fresh_config)
  mkdir -p "$cfg/autostart"
  echo "[Desktop Entry]" >"$cfg/autostart/wingabout.desktop"
  start_fly --config "$cfg"
  win=$(find_window "$FLY" fly) || { fail "StartUp" "no fly window"; kill_flies; return; }
  sleep 0.3
  open_menu "$win" "$FLY" && click_item startup
  sleep 0.3
  if [ -n "$(xdotool search --all --pid "$FLY" --classname '^menu$' 2>/dev/null)" ]; then
    fail "unchecking StartUp removes the autostart entry" "menu still open"; kill_flies; return
  fi
  open_menu "$win" "$FLY" && click_item exit
  wait_exit "$FLY" 5; rc=$RC
  if [ "$rc" = 0 ]; then expect_saved "unchecking StartUp removes the autostart entry" "$cfg" 1 0
  else fail "unchecking StartUp removes the autostart entry" "exit code $rc"; fi
  kill_flies
}

test_add_five() {
  local cfg win flies count places=() p w
  cfg=$(fresh_config)
  start_fly --config "$cfg"
  win=$(find_window "$FLY" fly) || { fail "Add 5 flies" "no fly window"; kill_flies; return; }
  sleep 0.3
  open_menu "$win" "$FLY" && click_item add5
  for _ in $(seq 50); do [ "$(our_flies | wc -l)" -ge 6 ] && break; sleep 0.1; done
  sleep 1.5  # room for a seventh, which must not come
  flies=$(our_flies)
  count=$(echo "$flies" | grep -c .)
  for p in $flies; do
    w=$(find_window "$p" fly 30) && places+=("$(position "$w")")
  done
  local distinct
  distinct=$(printf '%s\n' "${places[@]}" | sort -u | grep -c .)
  if [ "$count" = 6 ] && [ "${#places[@]}" = 6 ] && [ "$distinct" = 6 ]; then
    pass "Add 5 flies starts five more, each at its own place"
  else
    fail "Add 5 flies starts five more, each at its own place" "$count processes, ${#places[@]} windows, $distinct places: ${places[*]}"
  fi
  kill_flies
}

test_bad_setting() {
  local cfg msg name win p0
  cfg=$(fresh_config)
  mkdir -p "$cfg/wingabout"
  printf 'OnTop=garbage\nStartup=1\n' >"$cfg/wingabout/wingabout.conf"
  start_fly --config "$cfg"
  if ! msg=$(find_window "$FLY" message); then
    fail "a bad setting is reported" "no message window"; kill_flies; return
  fi
  name=$(xprop -id "$msg" WM_NAME | sed -n 's/^WM_NAME(STRING) = "\(.*\)"$/\1/p')
  geometry "$msg"
  import -window root -crop "${GW}x${GH}+$GX+$GY" "$work/message-$label.png"
  if [ "$name" = wingabout ]; then pass "a bad setting is reported under the title"
  else fail "a bad setting is reported under the title" "title '$name'"; fi
  click_ok "$msg"
  if win=$(find_window "$FLY" fly) && p0=$(position "$win") && moves_within "$win" "$p0" 10; then
    pass "the fly walks after the report"
  else
    fail "the fly walks after the report" "window ${win:-none} at ${p0:-?}"
  fi
  kill_flies
}

# Where a window's top-level (itself, or the WM's frame around it) stands in
# the root's stack, counted from the top.
stack_index() {  # window
  local w=$(($1)) parent
  while :; do
    parent=$(xwininfo -id "$w" -children 2>/dev/null | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$parent" ] || return 1
    xwininfo -id "$w" -children | grep -q 'Parent window id:.*(the root window)' && break
    w=$((parent))
  done
  xwininfo -root -children | awk '/^ +0x/{print $1}' | grep -n -x "$(printf '0x%x' "$w")" | cut -d: -f1
}

# OnTop keeps the fly above an ordinary window mapped and raised after it,
# with and without a WM; with OnTop off that window covers it.
test_ontop() {
  local cfg win cover top
  cfg=$(fresh_config)
  start_fly --config "$cfg"
  win=$(find_window "$FLY" fly) || { fail "OnTop" "no fly window"; kill_flies; return; }
  sleep 0.3
  xev -geometry "${SW}x${SH}+0+0" -name cover -event button >/dev/null 2>&1 &
  cover=$!
  bg_pids+=("$cover")
  sleep 1.5
  if freeze "$win"; then
    pass "OnTop keeps it above an ordinary window"
  else
    top=$(pointer_window)
    fail "OnTop keeps it above an ordinary window" "the pointer's window is $top"
  fi
  if open_menu "$win" "$FLY"; then
    click_item ontop
    sleep 0.3
    xdotool search --pid "$cover" --name '^cover$' windowraise >/dev/null 2>&1
    xdotool search --name '^cover$' windowraise >/dev/null 2>&1
    sleep 1
    local c f
    c=$(stack_index "$(xdotool search --name '^cover$' 2>/dev/null | head -1)")
    f=$(stack_index "$win")
    [ -n "$c" ] && [ -n "$f" ] && [ "$c" -lt "$f" ] && pass "with OnTop off an ordinary window covers it" ||
      fail "with OnTop off an ordinary window covers it" "from the top of the stack: cover ${c:-?}, fly ${f:-?}"
  else
    fail "with OnTop off an ordinary window covers it" "no menu"
  fi
  kill "$cover" 2>/dev/null
  wait "$cover" 2>/dev/null
  kill_flies
}

test_sigterm() {
  local cfg rc
  cfg=$(fresh_config)
  start_fly --config "$cfg"
  find_window "$FLY" fly >/dev/null || { fail "SIGTERM" "no fly window"; kill_flies; return; }
  sleep 0.3
  kill -TERM "$FLY"
  wait_exit "$FLY" 5; rc=$RC
  if [ "$rc" = 0 ]; then expect_saved "SIGTERM closes with 0 and saves" "$cfg" 1 1
  else fail "SIGTERM closes with 0 and saves" "exit code $rc"; fi
}

run_suite() {
  label=$1
  start_desktop "$1"
  test_appears_and_walks
  test_step_cost
  test_mouse
  test_menu_exit
  test_startup_off
  test_add_five
  test_bad_setting
  test_ontop
  test_sigterm
  stop_desktop
}

# WINGABOUT_E2E_DESKTOPS picks the desktops (the package suite runs the
# installed program on the bare one only).
for d in ${WINGABOUT_E2E_DESKTOPS:-bare wm}; do run_suite "$d"; done
if [ -n "${WINGABOUT_E2E_KEEP:-}" ]; then
  mkdir -p "$WINGABOUT_E2E_KEEP" && cp "$work"/*.png "$WINGABOUT_E2E_KEEP"/ 2>/dev/null
fi
finish
