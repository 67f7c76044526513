#!/usr/bin/env bash
# The Windows installer end to end under Wine: installs silently (/S) into a
# fresh prefix, checks the files, the Start-menu shortcut and the Uninstall
# entry; starts the installed program, ticks StartUp in its menu and exits
# (the Run value must name the installed path); starts a fly, uninstalls
# silently and checks that the fly exited with 0 and that the files, the
# shortcut, the Run value and the settings key are gone. Also looks into the
# portable zip.
#
#   tests/e2e/wine/installer.sh   (after cmake --build --preset win32 --target wingabout_installer wingabout_zip)
# Where 32-bit code cannot run, the 64-bit check build's installer:
#   WINGABOUT_WIN_BUILD=build/win64 WINGABOUT_WINEARCH=win64 tests/e2e/wine/installer.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$here/common.sh"

wine_require wine wineboot wineserver winepath Xvfb xdpyinfo xdotool xwininfo xprop openbox unzip strings
pkg=${WINGABOUT_WIN_BUILD:-$root/build/win32}/packaging
setup=${WINGABOUT_SETUP:-$(ls "$pkg"/wingabout-*-setup.exe 2>/dev/null | head -1)}
zip=${WINGABOUT_ZIP:-$(ls "$pkg"/wingabout-*-portable.zip 2>/dev/null | head -1)}
if [ ! -f "$setup" ] || [ ! -f "$zip" ]; then
  echo "FAIL: no installer or zip in $pkg; build with:" \
    "cmake --build --preset win32 --target wingabout_installer wingabout_zip" >&2
  exit 1
fi
version=$(basename "$setup" | sed 's/^wingabout-\(.*\)-setup\.exe$/\1/')

work=$(mktemp -d "${TMPDIR:-/tmp}/wingabout-installer.XXXXXX")
xvfb_pid=
wm_pid=
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
check() {  # name detail command...: passes when the command succeeds
  local name=$1 detail=$2; shift 2
  if "$@"; then passed=$((passed + 1)); echo "PASS  $name"
  else failed=$((failed + 1)); echo "FAIL  $name: $detail"; fi
}

# --- the portable zip ----------------------------------------------------------------
entries=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
check "the zip holds wingabout.exe, README.txt and LICENSE.txt" "$entries" \
  [ "$entries" = "LICENSE.txt README.txt wingabout.exe " ]

# --- the display and the prefix ----------------------------------------------------
for n in $(seq 161 230); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "FAIL: Xvfb did not start on $display" >&2; exit 1; }
wine_prefix "$work"
# NOTE: Wine mirrors Start-menu shortcuts into the real home's menus through
# winemenubuilder; the installer's shortcut must stay inside the prefix.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
openbox >/dev/null 2>&1 &
wm_pid=$!

cp "$setup" "$WINEPREFIX/drive_c/setup.exe"
settings_key='HKCU\Software\Wingabout'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Wingabout'

# The data of a registry value ("REG_SZ text"), or nothing.
reg_value() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v name="$2" 'tolower($1) == tolower(name) {$1=""; sub(/^ +/, ""); print}'
}
reg_key_exists() { wine reg query "$1" >/dev/null 2>&1; }
win_env() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null; }

park_pointer() { xdotool mousemove 1279 0; }
# Opens the fly's menu (the pointer on its body holds it still) and clicks
# an item: six items and three 9-pixel separators between 3-pixel borders.
menu_pick() {
  local w=$1 item=$2 before menu= m mx my mw mh h y
  xdotool mousemove --window "$w" 28 28 sleep 0.05 mousemove --window "$w" 30 30
  sleep 0.2
  before=$(xdotool search --onlyvisible --class 'wingabout.exe' 2>/dev/null | sort)
  xdotool click 3
  for _ in $(seq 40); do
    for m in $(xdotool search --onlyvisible --class 'wingabout.exe' 2>/dev/null); do
      grep -qx "$m" <<<"$before" && continue
      read -r mx my mw mh <<<"$(geometry "$m")"
      [ "${mh:-0}" -gt 60 ] && menu=$m && break
    done
    [ -n "$menu" ] && break
    sleep 0.05
  done
  [ -n "$menu" ] || return 1
  h=$(((mh - 6 - 27) / 6))
  case $item in
    StartUp) y=$((3 + 2 * h + 9 + h / 2)) ;;
    Exit) y=$((3 + 5 * h + 27 + h / 2)) ;;
  esac
  xdotool mousemove $((mx + mw / 2)) $((my + y)) sleep 0.15 click 1
  sleep 0.3
  park_pointer
}

# --- install ------------------------------------------------------------------------
wine 'C:\setup.exe' /S >/dev/null 2>&1; rc=$?
wineserver -w
check "the installer runs silently and ends with 0" "exit $rc" [ "$rc" = 0 ]
# Nothing after this means anything without an installation.
[ "$rc" = 0 ] || { echo "$passed passed, $failed failed"; exit 1; }

local_app=$(win_env LOCALAPPDATA)
win_dir="$local_app\\Programs\\Wingabout"
win_exe="$win_dir\\wingabout.exe"
dir=$(unix_path "$win_dir")
shortcut=$(unix_path "$(win_env APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Wingabout.lnk")
check "wingabout.exe is installed in %LOCALAPPDATA%\\Programs\\Wingabout" "$(ls -l "$dir" 2>&1)" \
  cmp -s "$dir/wingabout.exe" "$pkg/portable/wingabout.exe"
for f in LICENSE.txt uninstall.exe; do
  check "$f is installed beside it" "missing" [ -s "$dir/$f" ]
done
check "the Start-menu shortcut runs the installed program" "$shortcut" \
  bash -c '{ strings -a "$1"; strings -a -el "$1"; } | grep -qiF "Programs\\Wingabout\\wingabout.exe"' _ "$shortcut"
for pair in "DisplayName|REG_SZ Wingabout" "DisplayVersion|REG_SZ $version" \
  "Publisher|REG_SZ The Wingabout developers" "DisplayIcon|REG_SZ $win_exe,0" \
  "UninstallString|REG_SZ \"$win_dir\\uninstall.exe\""; do
  name=${pair%%|*} want=${pair#*|}
  got=$(reg_value "$uninstall_key" "$name")
  check "the Uninstall entry's $name" "'$got', not '$want'" [ "$got" = "$want" ]
done
size=$(reg_value "$uninstall_key" EstimatedSize)
check "the Uninstall entry's EstimatedSize is the installed size in KB" "'$size'" \
  bash -c '[[ "$1" =~ ^REG_DWORD\ 0x([0-9a-f]+)$ ]] && (( 16#${BASH_REMATCH[1]} >= 100 && 16#${BASH_REMATCH[1]} < 5000 ))' _ "$size"

# --- the installed program: tick StartUp and exit --------------------------------------
wine reg add "$settings_key" /v Startup /t REG_DWORD /d 0 /f >/dev/null 2>&1
wine_bg "$win_exe"
fly_pid=$!
if w=$(fly_window "$fly_pid" 15) && menu_pick "$w" StartUp && menu_pick "$w" Exit; then
  wait_exit "$fly_pid" 10; rc=$RC
  check "the installed program exits with 0 from its menu" "exit '$rc'" [ "$rc" = 0 ]
else
  check "the installed program shows its fly and menu" "no fly window or menu" false
  kill "$fly_pid" 2>/dev/null
fi
run=$(reg_value "$run_key" Wingabout)
check "StartUp ticked: the Run value names the installed program" "'$run'" \
  [ "$run" = "REG_SZ \"$win_exe\"" ]

# --- uninstall with a fly running ------------------------------------------------------
wine_bg "$win_exe"
fly_pid=$!
fly_window "$fly_pid" 15 >/dev/null || check "a fly runs before uninstalling" "no fly window" false
sleep 0.5
wine "$win_dir\\uninstall.exe" /S >/dev/null 2>&1
wait_exit "$fly_pid" 20; rc=$RC
check "uninstalling closes the running fly, which exits with 0" "exit '$rc'" [ "$rc" = 0 ]
# The uninstaller runs on from a copy of itself in %TEMP%: wait for its work.
for _ in $(seq 200); do [ -e "$dir" ] || break; sleep 0.1; done
wineserver -w
check "the program's folder is gone" "$(ls -A "$dir" 2>&1)" [ ! -e "$dir" ]
check "the Start-menu shortcut is gone" "still there" [ ! -e "$shortcut" ]
run=$(reg_value "$run_key" Wingabout)
check "the Run value is gone (saved by the closing fly, then removed)" "'$run'" [ -z "$run" ]
check "the key Software\\Wingabout is gone" "still there" bash -c '! wine reg query "$1" >/dev/null 2>&1' _ "$settings_key"
check "the Uninstall entry is gone" "still there" bash -c '! wine reg query "$1" >/dev/null 2>&1' _ "$uninstall_key"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
