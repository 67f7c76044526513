#!/usr/bin/env bash
# The Windows program beside a full-screen window, under Wine on an X display
# of its own with openbox: a small program of ours (wingabout_fullscreen_app)
# opens a borderless window that covers its monitor and takes the
# foreground for a few seconds. The fly must hide, take no CPU while hidden,
# and show again where it was when that window goes; each check prints how
# long the fly took (bench/reaction.sh gathers those times over several
# runs). With HideInFullScreen = 0 in the registry it stays.
#
#   tests/e2e/wine/fullscreen.sh     (after cmake --build --preset win32)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$here/common.sh"

exe=${WINGABOUT_EXE:-${WINGABOUT_WIN_BUILD:-$root/build/win32}/Wingabout.exe}
app_exe=${WINGABOUT_FULLSCREEN_APP:-${WINGABOUT_WIN_BUILD:-$root/build/win32}/tests/wingabout_fullscreen_app.exe}
suite_begin fullscreen-wine
suite_needs wine wineboot wineserver Xvfb xdpyinfo xdotool xwininfo xprop xev stdbuf openbox
wine_needs "$exe" "$app_exe"

readonly SCREEN_W=1280 SCREEN_H=720 APP_SECONDS=12
wine_desktop "${SCREEN_W}x${SCREEN_H}" 161

folder="WingaboutFullScreen$$"
mkdir -p "$WINEPREFIX/drive_c/$folder"
cp "$exe" "$WINEPREFIX/drive_c/$folder/Wingabout.exe"
cp "$app_exe" "$WINEPREFIX/drive_c/$folder/fullscreen.exe"
winexe="C:\\$folder\\Wingabout.exe"
appexe="C:\\$folder\\fullscreen.exe"
settings_key='HKCU\Software\Wingabout'

# Whether the process shows a fly window now.
fly_visible() { fly_window "$1" 0 >/dev/null; }

# Where the window stood when X last unmapped it and where when X mapped it
# again, from xev's record of its structure events: "x,y x,y". Read from the
# events, not sampled, as the fly walks on the moment it is back. A fly that
# rested since xev began has no move recorded: it stands at the given start.
hide_and_show_places() {  # log start-x,y
  awk -v last="$2" '/^ConfigureNotify/ {c = 1; next}
       c && match($0, /\(-?[0-9]+,-?[0-9]+\)/) {last = substr($0, RSTART + 1, RLENGTH - 2); c = 0}
       /^UnmapNotify/ {hidden = last}
       /^MapNotify/ && hidden != "" && shown == "" {shown = last}
       END {print hidden " " shown}' "$1"
}

# Waits until the fly's window is visible (want=1) or not (want=0); prints the
# milliseconds it took, or fails after the limit.
wait_visible() {  # pid want limit-ms
  local start
  start=$(date +%s%3N)
  while :; do
    if fly_visible "$1"; then [ "$2" = 1 ] && break; else [ "$2" = 0 ] && break; fi
    [ $(($(date +%s%3N) - start)) -gt "$3" ] && return 1
    sleep 0.02
  done
  echo $(($(date +%s%3N) - start))
}

# Starts the full-screen window; waits until X shows it.
start_app() {
  wine "$appexe" "$APP_SECONDS" >/dev/null 2>&1 &
  app_pid=$!
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^Full screen$' >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

wait_app_gone() {
  for _ in $(seq $((APP_SECONDS * 20 + 100))); do
    xdotool search --onlyvisible --name '^Full screen$' >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  return 1
}

# Closes the fly with a double-click on its body, which saves its settings;
# the pointer holds it still first.
close_fly() {  # pid window
  hover "$2"
  sleep 0.3
  xdotool click --repeat 2 --delay 80 1
  wait_exit "$1" 10
  [ "$RC" = 124 ] && kill -TERM "$1" 2>/dev/null && wait "$1" 2>/dev/null
}

check_hides_and_shows() {
  wine reg delete "$settings_key" /f >/dev/null 2>&1
  xdotool mousemove $((SCREEN_W - 1)) 0
  wine_bg "$winexe"
  local fly_pid=$! w before after ms t0 t1 places
  w=$(fly_window "$fly_pid" 10) || { fail "fly appears" "no window in 10 s"; wine_why_missing "$fly_pid" | sed 's/^/        /'; return; }
  # The fly's window is override-redirect: its ConfigureNotify places are
  # on the root.
  stdbuf -oL xev -id "$w" -event structure >"$work/fly-events" 2>/dev/null &
  xev_pid=$!
  bg_pids+=("$xev_pid")
  sleep 1
  local start
  start=$(box "$w") && start=$(awk '{print $1 "," $2}' <<<"$start")
  start_app || { fail "full-screen window" "did not appear"; return; }
  local name="hidden when a full-screen window takes the foreground"
  if ms=$(wait_visible "$fly_pid" 0 "$REACT_MS"); then
    pass "$name ($ms ms)"
  else
    fail "$name" "still visible after $REACT_MS ms"
  fi
  t0=$(cpu_ticks "$fly_pid")
  sleep 4
  t1=$(cpu_ticks "$fly_pid")
  name="no CPU while hidden (4 s)"
  if [ $((t1 - t0)) -le 1 ]; then pass "$name ($((t1 - t0)) ticks)"; else fail "$name" "$((t1 - t0)) ticks"; fi
  wait_app_gone || { fail "full-screen window" "did not go"; return; }
  name="shown again when the window goes, where it was"
  if ms=$(wait_visible "$fly_pid" 1 "$REACT_MS"); then
    w=$(fly_window "$fly_pid" 1)
    # xev may write a loaded machine's events late; wait for them.
    for _ in $(seq 50); do
      places=$(hide_and_show_places "$work/fly-events" "$start")
      [ "${places#* }" != "" ] && break
      sleep 0.1
    done
    before=${places% *} after=${places#* }
    if [ -z "$before" ] || [ -z "$after" ]; then
      fail "$name" "no unmap and map in the window's events: $(tr '\n' ' ' <"$work/fly-events" | tail -c 600)"
    else
      local dx=$((${after%,*} - ${before%,*})) dy=$((${after#*,} - ${before#*,}))
      if [ ${dx#-} -le 9 ] && [ ${dy#-} -le 9 ]; then pass "$name ($ms ms)"; else fail "$name" "at $after, was $before"; fi
    fi
  else
    fail "$name" "not visible after $REACT_MS ms"
  fi
  kill "$xev_pid" 2>/dev/null
  wait "$xev_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  close_fly "$fly_pid" "$w"
  name="the close writes HideInFullScreen = 1 beside OnTop"
  if [ "$(reg_value "$settings_key" HideInFullScreen)" = "REG_DWORD 0x1" ]; then
    pass "$name"
  else
    fail "$name" "HideInFullScreen is '$(reg_value "$settings_key" HideInFullScreen)'"
  fi
}

check_setting_off() {
  wine reg delete "$settings_key" /f >/dev/null 2>&1
  wine reg add "$settings_key" /v HideInFullScreen /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wine_bg "$winexe"
  local fly_pid=$! w name="HideInFullScreen = 0: stays in front of a full-screen window"
  w=$(fly_window "$fly_pid" 10) || { fail "$name" "no window in 10 s"; wine_why_missing "$fly_pid" | sed 's/^/        /'; return; }
  start_app || { fail "$name" "full-screen window did not appear"; return; }
  if wait_visible "$fly_pid" 0 1500 >/dev/null; then fail "$name" "hidden"; else pass "$name"; fi
  wait_app_gone
  wait "$app_pid" 2>/dev/null
  close_fly "$fly_pid" "$w"
  name="the close keeps HideInFullScreen = 0 in the registry"
  if [ "$(reg_value "$settings_key" HideInFullScreen)" = "REG_DWORD 0x0" ]; then
    pass "$name"
  else
    fail "$name" "HideInFullScreen is '$(reg_value "$settings_key" HideInFullScreen)'"
  fi
}

check_hides_and_shows
check_setting_off
finish
