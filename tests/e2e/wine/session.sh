#!/usr/bin/env bash
# The Windows program's settings across a session, under Wine on an X display
# of its own: several flies of one user on one registry, and a log-off that
# another program cancels or lets happen (played by wingabout_session.exe);
# the Task Manager's start-up switch; the settings key deleted and made again
# while flies run; --close-all beside another program's window of the fly's
# class (wingabout_foreign.exe).
#
#   tests/e2e/wine/session.sh       (after cmake --build --preset win32; WINGABOUT_WIN_BUILD
#                                   and WINGABOUT_WINEARCH as in common.sh)
#
# Openbox runs as the window manager. OnTop is read as the windows' topmost
# style by wingabout_session.exe: Wine shows it as _NET_WM_STATE_ABOVE only on
# a window that was once activated, as a right-click's menu does.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$here/common.sh"

exe=${WINGABOUT_EXE:-${WINGABOUT_WIN_BUILD:-$root/build/win32}/Wingabout.exe}
session_exe=${WINGABOUT_SESSION:-${WINGABOUT_WIN_BUILD:-$root/build/win32}/tests/wingabout_session.exe}
foreign_exe=${WINGABOUT_FOREIGN:-${WINGABOUT_WIN_BUILD:-$root/build/win32}/tests/wingabout_foreign.exe}
suite_begin session-wine
suite_needs wine wineboot wineserver Xvfb xdpyinfo xdotool xwininfo xprop openbox
wine_needs "$exe" "$session_exe" "$foreign_exe"
wine_desktop 1280x720 161

folder="WingaboutSession$$"
mkdir -p "$WINEPREFIX/drive_c/$folder"
cp "$exe" "$WINEPREFIX/drive_c/$folder/Wingabout.exe"
cp "$session_exe" "$WINEPREFIX/drive_c/$folder/session.exe"
cp "$foreign_exe" "$WINEPREFIX/drive_c/$folder/foreign.exe"
winexe="C:\\$folder\\Wingabout.exe"
settings_key='HKCU\Software\Wingabout'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
approved_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run'

# Starts three flies, each at its own place (as Add fly starts them), so a
# click finds the one it means; sets PIDS and WINS.
three_wine_flies() {
  PIDS=() WINS=()
  local i w
  for i in 0 1 2; do
    start_fly --wine add
    PIDS+=("$FLY")
  done
  for i in 0 1 2; do
    w=$(fly_window "${PIDS[$i]}" 15) || { problem "fly $i did not appear"; return 1; }
    WINS+=("$w")
  done
}

# "flies topmost": how many fly windows there are, and how many are topmost.
topmost() { wine "C:\\$folder\\session.exe" topmost 2>/dev/null | tr -d '\r'; }

# --- the checks -------------------------------------------------------------------------
# StartUp unticked in the middle fly, then each closed with Exit in turn.
check_startup_order() {
  local order=$1 i rc
  wine reg delete "$settings_key" /f >/dev/null 2>&1
  wine reg add "$run_key" /v Wingabout /t REG_SZ /d stale /f >/dev/null 2>&1
  three_wine_flies || return
  menu_pick "${WINS[1]}" StartUp || return
  for i in $order; do
    menu_pick "${WINS[$i]}" Exit || return
    wait_exit "${PIDS[$i]}" 10
    [ "$RC" = 0 ] || problem "fly $i ended with '$RC'"
  done
  [ "$(reg_value "$settings_key" Startup)" = "REG_DWORD 0x0" ] ||
    problem "Startup is '$(reg_value "$settings_key" Startup)'"
  [ -z "$(reg_value "$run_key" Wingabout)" ] || problem "Run value still there: $(reg_value "$run_key" Wingabout)"
}

# OnTop changed in one fly: the others follow it out of the topmost band and
# back in. Unticked first, then ticked in another fly, then unticked in the
# third: each time every fly must follow.
check_ontop_followed() {
  wine reg delete "$settings_key" /f >/dev/null 2>&1
  three_wine_flies || return
  local step i want counts
  [ "$(topmost)" = "3 3" ] || problem "not every fly is topmost at start: $(topmost) (flies, topmost)"
  for step in "0 off" "2 on" "1 off"; do
    read -r i want <<<"$step"
    menu_pick "${WINS[$i]}" OnTop || return
    for _ in $(seq 50); do
      counts=$(topmost)
      [ "$counts" = "3 $([ "$want" = on ] && echo 3 || echo 0)" ] && break
      sleep 0.1
    done
    [ "$counts" = "3 $([ "$want" = on ] && echo 3 || echo 0)" ] ||
      problem "OnTop $want in fly $i: $counts (flies, topmost)"
    [ "$(reg_value "$settings_key" OnTop)" = "REG_DWORD 0x$([ "$want" = on ] && echo 1 || echo 0)" ] ||
      problem "OnTop $want in fly $i: stored '$(reg_value "$settings_key" OnTop)'"
  done
  for i in 0 1 2; do menu_pick "${WINS[$i]}" Exit; wait_exit "${PIDS[$i]}" 10; done
}

# Another program cancels the log-off: the fly said yes, saved, and walks on.
check_cancelled_logoff() {
  wine reg delete "$settings_key" /f >/dev/null 2>&1
  start_fly --wine
  local w answer a b moved=
  w=$(fly_window "$FLY" 15) || { problem "fly did not appear" "$(wine_why_missing "$FLY")"; return; }
  sleep 0.5
  answer=$(wine "C:\\$folder\\session.exe" cancel 2>/dev/null | tr -d '\r')
  [ "$answer" = 1 ] || problem "the query was answered '$answer', not 1"
  [ "$(reg_value "$settings_key" OnTop)" = "REG_DWORD 0x1" ] || problem "nothing saved at the query"
  a=$(box "$w")
  for _ in $(seq 100); do
    sleep 0.1
    b=$(box "$w")
    [ -n "$b" ] && [ "$b" != "$a" ] && { moved=yes; break; }
  done
  kill -0 "$FLY" 2>/dev/null || problem "the fly ended"
  [ -n "$moved" ] || problem "the fly does not walk after the cancelled log-off"
}

# The log-off goes through: the fly saves and ends with 0.
check_logoff() {
  # The values go while the fly runs; only the save at the end brings them back.
  wine reg delete "$settings_key" /va /f >/dev/null 2>&1
  local answer
  answer=$(wine "C:\\$folder\\session.exe" end 2>/dev/null | tr -d '\r')
  [ "$answer" = 1 ] || problem "the query was answered '$answer', not 1"
  wait_exit "$FLY" 5
  [ "$RC" = 0 ] || problem "the fly ended with '$RC', not 0"
  [ "$(reg_value "$settings_key" OnTop)" = "REG_DWORD 0x1" ] || problem "OnTop not saved: '$(reg_value "$settings_key" OnTop)'"
  [ "$(reg_value "$settings_key" Startup)" = "REG_DWORD 0x1" ] || problem "Startup not saved"
}

# The Task Manager switched the entry off: the fly reads StartUp as off, and
# its closes leave the Run value and the switch as they are; ticking StartUp
# turns the switch on again in place.
check_startup_approved() {
  end_flies
  wine reg delete "$settings_key" /f >/dev/null 2>&1
  wine reg add "$settings_key" /v Startup /t REG_DWORD /d 1 /f >/dev/null 2>&1
  wine reg add "$run_key" /v Wingabout /t REG_SZ /d "\"$winexe\"" /f >/dev/null 2>&1
  wine reg add "$approved_key" /v Wingabout /t REG_BINARY /d 030000001a2b3c4d5e6f7081 /f >/dev/null 2>&1
  local run approved i w got
  run=$(reg_value "$run_key" Wingabout)
  approved=$(reg_value "$approved_key" Wingabout)
  [[ "$approved" =~ ^REG_BINARY\ 03 ]] || { problem "the switch was not set up: '$approved'"; return; }
  for i in 1 2 3; do
    start_fly --wine
    w=$(fly_window "$FLY" 15) || { problem "fly $i did not appear" "$(wine_why_missing "$FLY")"; return; }
    menu_pick "$w" Exit || return
    wait_exit "$FLY" 10
    [ "$RC" = 0 ] || problem "close $i: the fly ended with '$RC'"
    got=$(reg_value "$settings_key" Startup)
    [ "$got" = "REG_DWORD 0x0" ] || problem "close $i: StartUp was not read as off (Startup '$got')"
    got=$(reg_value "$run_key" Wingabout)
    [ "$got" = "$run" ] || problem "close $i: the Run value became '$got'"
    got=$(reg_value "$approved_key" Wingabout)
    [ "$got" = "$approved" ] || problem "close $i: the switch became '$got'"
  done
  start_fly --wine
  w=$(fly_window "$FLY" 15) || { problem "the last fly did not appear"; return; }
  menu_pick "$w" StartUp || return
  got=$(reg_value "$approved_key" Wingabout)
  [[ "${got,,}" =~ ^reg_binary\ 02(00){11}$ ]] || problem "ticked: the switch is '$got', not 02 and zeros"
  [ "$(reg_value "$run_key" Wingabout)" = "$run" ] || problem "ticked: the Run value is '$(reg_value "$run_key" Wingabout)'"
  [ "$(reg_value "$settings_key" Startup)" = "REG_DWORD 0x1" ] || problem "ticked: Startup is not 1"
  menu_pick "$w" Exit
  wait_exit "$FLY" 10
  end_flies
  wine reg delete "$approved_key" /v Wingabout /f >/dev/null 2>&1
  wine reg delete "$run_key" /v Wingabout /f >/dev/null 2>&1
}

# The settings key deleted and made again while flies run: the flies watch
# the new key and follow what is written into it.
check_watch_rearms() {
  end_flies
  wine reg delete "$settings_key" /f >/dev/null 2>&1
  three_wine_flies || return
  local counts want step i
  [ "$(topmost)" = "3 3" ] || problem "not every fly is topmost at start: $(topmost) (flies, topmost)"
  wine reg delete "$settings_key" /f >/dev/null 2>&1
  sleep 1
  for step in 0 1 0; do
    wine reg add "$settings_key" /v OnTop /t REG_DWORD /d "$step" /f >/dev/null 2>&1
    want="3 $([ "$step" = 1 ] && echo 3 || echo 0)"
    local start=$SECONDS
    while :; do
      counts=$(topmost)
      [ "$counts" = "$want" ] || [ $((SECONDS - start)) -ge 8 ] && break
      sleep 0.1
    done
    [ "$counts" = "$want" ] || problem "OnTop $step written into the new key: $counts (flies, topmost)"
    echo "        OnTop $step followed in $((SECONDS - start)) s"
    # The next time round, the key goes again first.
    [ "$step" = 1 ] && { wine reg delete "$settings_key" /f >/dev/null 2>&1; sleep 1; }
  done
  for i in 0 1 2; do menu_pick "${WINS[$i]}" Exit; wait_exit "${PIDS[$i]}" 10; done
  end_flies
}

# --close-all closes every fly the log-off's way (each saves, no box) and
# nothing else, and ends with 0 once they are gone; with no fly it starts
# none.
check_close_all() {
  end_flies
  wine reg delete "$settings_key" /f >/dev/null 2>&1
  wine_bg "C:\\$folder\\foreign.exe"
  local foreign_pid=$! i rc start
  three_wine_flies || return
  # Only the closes' saves bring the values back.
  wine reg delete "$settings_key" /va /f >/dev/null 2>&1
  start=$SECONDS
  timeout 30 wine "$winexe" --close-all >/dev/null 2>&1; rc=$?
  echo "        --close-all took $((SECONDS - start)) s"
  [ "$rc" = 0 ] || problem "--close-all ended with $rc"
  for i in 0 1 2; do
    wait_exit "${PIDS[$i]}" 5
    [ "$RC" = 0 ] || problem "fly $i ended with '$RC'"
  done
  [ "$(reg_value "$settings_key" OnTop)" = "REG_DWORD 0x1" ] || problem "OnTop not saved"
  [ "$(reg_value "$settings_key" Startup)" = "REG_DWORD 0x1" ] || problem "Startup not saved"
  kill -0 "$foreign_pid" 2>/dev/null || problem "the other program's TfrmMain window was closed"
  timeout 30 wine "$winexe" --close-all >/dev/null 2>&1; rc=$?
  [ "$rc" = 0 ] || problem "--close-all with no fly ended with $rc"
  sleep 1
  [ "$(topmost)" = "0 0" ] || problem "a fly runs after --close-all with none: $(topmost) (flies, topmost)"
  kill "$foreign_pid" 2>/dev/null
  wait_exit "$foreign_pid" 5
  end_flies
}

# A copy started through another drive letter for its folder (what `subst`
# makes) runs the same file: the installer's --close-copy closes it.
check_close_copy_by_file() {
  ln -s "../drive_c/$folder" "$WINEPREFIX/dosdevices/y:"
  wine_bg 'Y:\wingabout.exe'
  fly_pid=$!
  fly_window "$fly_pid" 15 >/dev/null || { problem "fly did not appear" "$(wine_why_missing "$fly_pid")"; return; }
  timeout 30 wine "$winexe" --close-copy "$winexe" >/dev/null 2>&1; rc=$?
  [ "$rc" = 0 ] || problem "--close-copy ended with $rc"
  wait_exit "$fly_pid" 10
  [ "$RC" = 0 ] || problem "the copy started as Y:\wingabout.exe ended with '$RC' (124: still running)"
  kill "$fly_pid" 2>/dev/null
  rm -f "$WINEPREFIX/dosdevices/y:"
}

suite_start=$SECONDS
park_pointer
for order in "0 1 2" "1 2 0" "2 0 1"; do
  check_fn "three flies, StartUp unticked in fly 1, closed in order $order: no Run value" check_startup_order "$order"
done
check_fn "three flies: OnTop changed in one, every fly follows it out of the topmost band and back" check_ontop_followed
check_fn "a cancelled log-off: the query saves and answers yes, the fly walks on" check_cancelled_logoff
check_fn "a log-off: WM_ENDSESSION(TRUE) saves and ends with 0" check_logoff
check_fn "the Task Manager's switch off: StartUp reads off, three closes leave the Run value and the switch, a tick turns it on" \
  check_startup_approved
check_fn "the settings key deleted and made again while three flies run: they follow the new key" check_watch_rearms
check_fn "--close-all closes three flies, which save, leaves another program's TfrmMain window, and starts no fly" \
  check_close_all
check_fn "--close-copy C:\\...\\wingabout.exe closes the copy started through another drive letter" check_close_copy_by_file
echo "the suite took $((SECONDS - suite_start)) s"
finish
