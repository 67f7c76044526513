#!/usr/bin/env bash
# The Windows program end to end: Wingabout.exe under Wine on an X display of
# its own, driven with xdotool like a user would, and observed from outside:
# X window geometry and properties, screenshots, the registry through
# `wine reg`, the process table, and a small probe for text X cannot show.
#
#   tests/e2e/wine/run.sh            (after cmake --build --preset win32)
#
# Openbox runs as the window manager: Wine reports a managed window's topmost
# state as _NET_WM_STATE_ABOVE, which is how OnTop is seen from outside.
# Screenshots are kept in build/win32/e2e/ (WINGABOUT_E2E_SHOTS overrides).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$here/common.sh"

exe=${WINGABOUT_EXE:-${WINGABOUT_WIN_BUILD:-$root/build/win32}/Wingabout.exe}
probe_exe=${WINGABOUT_PROBE:-${WINGABOUT_WIN_BUILD:-$root/build/win32}/tests/wingabout_probe.exe}
foreign_exe=${WINGABOUT_FOREIGN:-${WINGABOUT_WIN_BUILD:-$root/build/win32}/tests/wingabout_foreign.exe}
shots=${WINGABOUT_E2E_SHOTS:-${WINGABOUT_WIN_BUILD:-$root/build/win32}/e2e}
suite_begin e2e
suite_needs wine wineboot wineserver Xvfb xdpyinfo xdotool xwininfo xprop xev xsetroot import convert openbox pgrep iconv
wine_needs "$exe" "$probe_exe" "$foreign_exe"

readonly SCREEN_W=1280 SCREEN_H=720 BACKGROUND='#3a6ea5' BACKGROUND_RGB='srgb(58,110,165)'
mkdir -p "$shots"

# --- the display and the prefix -------------------------------------------------
wine_desktop "${SCREEN_W}x${SCREEN_H}" 91

folder="WingaboutE2E$$"
mkdir -p "$WINEPREFIX/drive_c/$folder"
cp "$exe" "$WINEPREFIX/drive_c/$folder/Wingabout.exe"
cp "$probe_exe" "$WINEPREFIX/drive_c/$folder/probe.exe"
cp "$foreign_exe" "$WINEPREFIX/drive_c/$folder/foreign.exe"
winexe="C:\\$folder\\Wingabout.exe"
settings_key='HKCU\Software\Wingabout'
fly=
FLY=
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

# --- observing ----------------------------------------------------------------------
probe() { wine "C:\\$folder\\probe.exe" "$@" 2>/dev/null | tr -d '\r'; }

fly_count() { pgrep -fc "$folder.Wingabout\\.exe" || true; }

# --- acting ---------------------------------------------------------------------------
# Records that the fly of $FLY did not appear, and what may say why.
missing() {
  problem "$1"
  local line
  while IFS= read -r line; do problem "  $line"; done < <(wine_why_missing "$FLY")
}

double_click() {
  hover "$1"
  sleep 0.2
  xdotool click --repeat 2 --delay 80 1
  park_pointer
}

# Samples the window's place every 0.1 s for $2 s; prints one "x y" a line.
track() {
  local w=$1 end=$((SECONDS + $2)) g
  while [ $SECONDS -lt $end ]; do
    g=$(box "$w") && [ -n "$g" ] && echo "${g% * *}"
    sleep 0.1
  done
}

# Where a window stood when it was first mapped, "x y", from the log of
# `xev -root -event substructure` (its create and configure events before
# its first map); nothing when the log has no map of it.
place_at_first_map() {  # log window-id
  awk -v RS= -v w="$(printf '0x%x' "$2")" '
    { gsub(/\n/, " ") }
    /^(CreateNotify|ConfigureNotify)/ && (i = index($0, "window " w ", (")) {
      split(substr($0, i + length("window " w ", (")), p, /[,)]/)
      place = p[1] " " p[2]
    }
    /^MapNotify/ && index($0, "window " w ",") && place != "" { print place; exit }' "$1"
}

# --- the checks -------------------------------------------------------------------------
check_appears() {
  wine reg delete "$settings_key" /f >/dev/null 2>&1
  park_pointer
  # Where it first shows is read from the root's events: its first run may
  # begin before this script first looks at it.
  xev -root -event substructure >"$work/root-events" 2>/dev/null &
  local xev_pid=$! w first place
  sleep 0.3
  start_fly --wine
  if ! w=$(fly_window "$FLY" 20); then
    missing "no fly window within 20 s"
    kill "$xev_pid" 2>/dev/null
    return
  fi
  first=$(box "$w")
  fly=$w
  for _ in $(seq 20); do
    place=$(place_at_first_map "$work/root-events" "$w")
    [ -n "$place" ] && break
    sleep 0.1
  done
  kill "$xev_pid" 2>/dev/null
  wait "$xev_pid" 2>/dev/null
  read -r x y width height <<<"$first"
  [ "$width $height" = "60 60" ] || problem "window is ${width}x$height, not 60x60"
  if [ -n "$place" ]; then
    read -r x y <<<"$place"
  else
    echo "        note: no map of the fly in the root's events; checking where it was first seen" >&2
  fi
  # The first draw is at the screen's centre.
  local dx=$((x - SCREEN_W / 2)) dy=$((y - SCREEN_H / 2))
  [ ${dx#-} -le 4 ] && [ ${dy#-} -le 4 ] || problem "shown first at $x,$y, not at the centre 640,360"

  # Wine paints the root when it starts; the colour goes on afterwards.
  xsetroot -solid "$BACKGROUND"
  hover "$w"
  sleep 0.3
  local g1 g2
  g1=$(box "$w")
  import -window root "$shots/appears.png"
  g2=$(box "$w")
  park_pointer
  [ "$g1" = "$g2" ] || problem "the fly moved while held under the pointer ($g1 -> $g2)"
  read -r x y _ _ <<<"$g1"
  local cx cy colour drawn
  for corner in "0 0" "59 0" "0 59" "59 59"; do
    read -r cx cy <<<"$corner"
    colour=$(convert "$shots/appears.png" -format "%[pixel:p{$((x + cx)),$((y + cy))}]" info:)
    [ "$colour" = "$BACKGROUND_RGB" ] || problem "corner $cx,$cy shows $colour, not the desktop $BACKGROUND_RGB"
  done
  convert "$shots/appears.png" -crop "60x60+$x+$y" +repage -scale 400% "$shots/appears-fly.png"
  drawn=$(convert "$shots/appears.png" -crop "60x60+$x+$y" +repage -fill black -opaque "$BACKGROUND" \
    -fill white +opaque black -format '%[fx:int(mean*3600)]' info:)
  [ "$drawn" -ge 150 ] || problem "only $drawn pixels of the window differ from the desktop: no fly drawn"
}

check_walks() {
  park_pointer
  local samples distinct bad
  samples=$(track "$fly" 10)
  distinct=$(sort -u <<<"$samples" | wc -l)
  bad=$(awk -v maxx=$((SCREEN_W - 40)) -v maxy=$((SCREEN_H - 40)) \
    '$1 < -20 || $1 > maxx || $2 < -20 || $2 > maxy' <<<"$samples" | head -3 | tr '\n' ' ')
  [ "$distinct" -ge 8 ] || problem "only $distinct places in 10 s of walking"
  [ -z "$bad" ] || problem "outside x in [-20, $((SCREEN_W - 40))], y in [-20, $((SCREEN_H - 40))]: $bad"
}

check_freeze() {
  # Catch it walking, then put the pointer on it.
  local a b deadline=$((SECONDS + 20))
  a=$(box "$fly")
  while [ $SECONDS -lt $deadline ]; do
    sleep 0.05
    b=$(box "$fly")
    [ "$a" != "$b" ] && break
    a=$b
  done
  [ "$a" != "$b" ] || { problem "the fly did not walk in 20 s"; return; }
  # A walking fly can slip away between reading its place and the pointer
  # arriving, leaving the pointer on a clear pixel that the fly does not get.
  # Put the pointer on it again until it stands; a fly that stands under a
  # moved pointer stays put for the whole pause, which is what is checked.
  local i hovered_at
  for i in $(seq 10); do
    hover "$fly"
    hovered_at=$(date +%s%3N)
    a=$(box "$fly")
    sleep 0.12
    [ "$(box "$fly")" = "$a" ] && break
  done
  # The pause is 200 ticks, about two seconds: sample well inside it.
  local samples distinct
  samples=$(for i in $(seq 12); do box "$fly"; sleep 0.1; done)
  distinct=$(sort -u <<<"$samples" | wc -l)
  [ "$distinct" = 1 ] || problem "moved while under a moved pointer: $(sort -u <<<"$samples" | tr '\n' ' ')"
  park_pointer
  local still
  still=$(box "$fly")
  deadline=$((SECONDS + 12))
  while [ $SECONDS -lt $deadline ] && [ "$(box "$fly")" = "$still" ]; do sleep 0.05; done
  local held=$(($(date +%s%3N) - hovered_at))
  [ "$(box "$fly")" != "$still" ] || problem "did not walk on within 12 s of the pointer leaving"
  [ "$held" -ge 1800 ] || problem "held still for only $held ms"
}

check_menu_on_top() {
  local state top
  for expect in off on; do
    if [ "$expect" = off ]; then
      wine_open_menu "$fly" || { problem "right-click opened no menu"; return; }
      sleep 0.2
      import -window root "$shots/menu-open.png"
      wine_menu_item OnTop
    else
      menu_pick "$fly" OnTop || return
    fi
    sleep 0.5
    top=$(probe topmost)
    state=$(xprop -id "$fly" _NET_WM_STATE 2>/dev/null)
    if [ "$expect" = off ]; then
      [ "$top" = 0 ] || problem "OnTop unticked, but the window is still topmost (probe: $top)"
      grep -q _NET_WM_STATE_ABOVE <<<"$state" && problem "OnTop unticked, but X still has $state"
    else
      [ "$top" = 1 ] || problem "OnTop ticked again, but the window is not topmost (probe: $top)"
      grep -q _NET_WM_STATE_ABOVE <<<"$state" || problem "OnTop ticked again, but X has: $state"
    fi
  done
}

# Checks what any close leaves in the registry: both marks as numbers, and
# the Run value as the quoted path of the program that ran.
expect_saved() {
  local ontop=$1 startup=$2 path=$3
  [ "$(reg_value "$settings_key" OnTop)" = "REG_DWORD 0x$ontop" ] ||
    problem "OnTop is '$(reg_value "$settings_key" OnTop)', not REG_DWORD 0x$ontop"
  [ "$(reg_value "$settings_key" Startup)" = "REG_DWORD 0x$startup" ] ||
    problem "Startup is '$(reg_value "$settings_key" Startup)', not REG_DWORD 0x$startup"
  local run
  run=$(reg_value "$run_key" Wingabout)
  if [ "$startup" = 1 ]; then
    [ "$run" = "REG_SZ \"$path\"" ] || problem "Run value is '$run', not REG_SZ \"$path\""
  else
    [ -z "$run" ] || problem "Run value still there: '$run'"
  fi
}

check_exit_and_double_click() {
  menu_pick "$fly" Exit || return
  wait_exit "$FLY" 10
  [ "$RC" = 0 ] || problem "Exit: process ended with '$RC', not 0"
  expect_saved 1 1 "$winexe"

  wine reg delete "$settings_key" /f >/dev/null 2>&1
  wine reg delete "$run_key" /v Wingabout /f >/dev/null 2>&1
  start_fly --wine
  local w
  w=$(fly_window "$FLY" 5) || { missing "second fly did not appear"; return; }
  double_click "$w"
  wait_exit "$FLY" 10
  [ "$RC" = 0 ] || problem "double-click: process ended with '$RC', not 0"
  expect_saved 1 1 "$winexe"
}

check_start_up_off() {
  start_fly --wine
  local w
  w=$(fly_window "$FLY" 5) || { missing "fly did not appear"; return; }
  menu_pick "$w" StartUp || return
  menu_pick "$w" Exit || return
  wait_exit "$FLY" 10
  [ "$RC" = 0 ] || problem "process ended with '$RC', not 0"
  expect_saved 1 0 "$winexe"
}

check_add_five() {
  # Flies an earlier failed check left running would be counted too.
  end_flies
  start_fly --wine
  local w n deadline
  w=$(fly_window "$FLY" 5) || { missing "fly did not appear"; return; }
  menu_pick "$w" "Add 5 flies" || return
  deadline=$((SECONDS + 20))
  while [ $SECONDS -lt $deadline ]; do
    n=$(xdotool search --onlyvisible --name '^frmMain$' 2>/dev/null | wc -l)
    [ "$n" -ge 6 ] && [ "$(fly_count)" -ge 6 ] && break
    sleep 0.2
  done
  sleep 1  # a late sixth copy would show up now
  [ "$(fly_count)" = 6 ] || problem "$(fly_count) fly processes, not 1 + 5"
  local places
  places=$(for w in $(xdotool search --onlyvisible --name '^frmMain$'); do box "$w"; done)
  [ "$(wc -l <<<"$places")" = 6 ] || problem "$(wc -l <<<"$places") fly windows, not 6"
  [ "$(sort -u <<<"$places" | wc -l)" = 6 ] || problem "flies share a place: $(tr '\n' ';' <<<"$places")"
  import -window root "$shots/six-flies.png"
  end_flies
}

# With 61 flies running (one real, 60 windows that carry the fly's mark),
# Add 5 flies starts the three the limit of 64 leaves room for and says so.
check_fly_limit() {
  end_flies
  wine_bg "C:\\$folder\\foreign.exe" marked 60
  local marked_pid=$! w n text deadline
  sleep 1
  start_fly --wine
  w=$(fly_window "$FLY" 5) || { missing "fly did not appear"; kill "$marked_pid"; return; }
  menu_pick "$w" "Add 5 flies" || { kill "$marked_pid"; return; }
  deadline=$((SECONDS + 10))
  text=
  while [ $SECONDS -lt $deadline ]; do
    text=$(probe text Wingabout)
    [ -n "$text" ] && break
    sleep 0.2
  done
  [[ "$text" == *"There are 64 flies already"* ]] || problem "no report of the limit (the box says '$text')"
  sleep 1  # a late copy would show up now
  n=$(fly_count)
  [ "$n" = 4 ] || problem "$n fly processes, not 1 + the 3 the limit leaves room for"
  end_flies
  kill "$marked_pid" 2>/dev/null
  wait_exit "$marked_pid" 5
}

check_wrong_type() {
  wine reg delete "$settings_key" /f >/dev/null 2>&1
  wine reg add "$settings_key" /v OnTop /t REG_SZ /d x /f >/dev/null 2>&1
  start_fly --wine
  local box deadline=$((SECONDS + 10)) text
  while [ $SECONDS -lt $deadline ]; do
    box=$(xdotool search --onlyvisible --name '^Wingabout$' 2>/dev/null | head -1)
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || { problem "no message box titled 'Wingabout'"; return; }
  sleep 0.3
  import -window root "$shots/wrong-type.png"
  text=$(probe text Wingabout)
  [ "$text" = "Invalid data type for 'OnTop'" ] || problem "the box says '$text'"
  # OK is the box's one button, at the middle of its bottom row.
  local bx by bw bh
  read -r bx by bw bh <<<"$(box "$box")"
  xdotool mousemove $((bx + bw / 2)) $((by + bh - 22)) click 1
  park_pointer
  local w samples
  w=$(fly_window "$FLY" 5) || { problem "no fly after the box was closed"; return; }
  samples=$(track "$w" 8)
  [ "$(sort -u <<<"$samples" | wc -l)" -ge 3 ] || problem "the fly does not walk after the report"
  double_click "$w"
  wait_exit "$FLY" 10
  [ "$RC" = 0 ] || problem "did not end with 0"
  [ "$(reg_value "$settings_key" OnTop)" = "REG_DWORD 0x1" ] || problem "the bad value was not replaced at the close"
}

check_unusual_folder() {
  local name="Mein Ordner Ωμέγα"
  mkdir -p "$WINEPREFIX/drive_c/$name"
  cp "$exe" "$WINEPREFIX/drive_c/$name/Wingabout.exe"
  local path="C:\\$name\\Wingabout.exe"
  wine reg delete "$settings_key" /f >/dev/null 2>&1
  start_fly --wine --bin "$path"
  local w
  w=$(fly_window "$FLY" 5) || { problem "fly did not start from '$path'"; return; }
  double_click "$w"
  wait_exit "$FLY" 10
  [ "$RC" = 0 ] || problem "did not end with 0"
  # reg query writes through the console code page; the export keeps UTF-16.
  wine reg export "$run_key" "$work/run.reg" /y >/dev/null 2>&1
  local line
  line=$(iconv -f UTF-16 -t UTF-8 "$work/run.reg" | tr -d '\r' | grep -i '^"Wingabout"=')
  local want="\"Wingabout\"=\"\\\"C:\\\\$name\\\\Wingabout.exe\\\"\""
  [ "$line" = "$want" ] || problem "Run value reads: $line (wanted $want)"
}

# At 200 % (LogPixels 192, which Wine takes as the DPI of every monitor) the
# fly is drawn from the 120-pixel frames: the window is 120 x 120 and the
# desktop still shows through its corners. Runs last: the DPI stays for the
# prefix's other programs until it is put back.
check_high_dpi() {
  local desktop='HKCU\Control Panel\Desktop'
  local fonts='HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'
  wine reg add "$desktop" /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1
  wine reg add "$fonts" /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1
  wine reg delete "$settings_key" /f >/dev/null 2>&1
  park_pointer
  start_fly --wine
  local w x y width height
  if w=$(fly_window "$FLY" 5); then
    sleep 0.3
    read -r x y width height <<<"$(box "$w")"
    [ "$width $height" = "120 120" ] || problem "window is ${width}x$height at 192 DPI, not 120x120"
    xsetroot -solid "$BACKGROUND"
    # The body of the 120-pixel fly lies around (56, 57).
    xdotool mousemove --window "$w" 58 58 sleep 0.05 mousemove --window "$w" 60 60
    sleep 0.3
    read -r x y width height <<<"$(box "$w")"
    import -window root "$shots/dpi-192.png"
    park_pointer
    convert "$shots/dpi-192.png" -crop "${width}x$height+$x+$y" +repage "$shots/dpi-192-fly.png"
    local cx cy colour drawn
    for corner in "0 0" "119 0" "0 119" "119 119"; do
      read -r cx cy <<<"$corner"
      colour=$(convert "$shots/dpi-192.png" -format "%[pixel:p{$((x + cx)),$((y + cy))}]" info:)
      [ "$colour" = "$BACKGROUND_RGB" ] || problem "corner $cx,$cy shows $colour, not the desktop"
    done
    # Four times the pixels of a 60-pixel fly (150 at least there).
    drawn=$(convert "$shots/dpi-192-fly.png" -fill black -opaque "$BACKGROUND" -fill white +opaque black \
      -format '%[fx:int(mean*w*h)]' info:)
    [ "$drawn" -ge 600 ] || problem "only $drawn pixels of the window differ from the desktop"
    xdotool mousemove --window "$w" 58 58 sleep 0.05 mousemove --window "$w" 60 60 sleep 0.2 \
      click --repeat 2 --delay 80 1
    park_pointer
    wait_exit "$FLY" 10
  [ "$RC" = 0 ] || problem "did not end with 0"
  else
    missing "no fly window within 5 s at 192 DPI"
  fi
  wine reg delete "$desktop" /v LogPixels /f >/dev/null 2>&1
  wine reg delete "$fonts" /v LogPixels /f >/dev/null 2>&1
}

suite_start=$SECONDS
check_fn "appears 60x60 at the centre, desktop through transparent pixels" check_appears
check_fn "walks inside the allowed area" check_walks
check_fn "holds still about two seconds under a moved pointer" check_freeze
check_fn "right-click menu; OnTop takes the fly out of and back into the topmost band" check_menu_on_top
check_fn "Exit and double-click end with 0 and store the settings" check_exit_and_double_click
check_fn "StartUp unticked: Exit removes the Run value" check_start_up_off
check_fn "Add 5 flies starts exactly five more, each at its own place" check_add_five
check_fn "past 61 flies, Add 5 flies starts three and reports the limit of 64" check_fly_limit
check_fn "a REG_SZ OnTop is reported and the fly still walks" check_wrong_type
check_fn "runs from a folder with blanks and Greek letters; Run holds that path" check_unusual_folder
check_fn "at 192 DPI the window is 120x120 and drawn from the 120-pixel frames" check_high_dpi

echo "screenshots: $shots ($((SECONDS - suite_start)) s)"
finish
