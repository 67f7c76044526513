#!/usr/bin/env bash
# The Windows installer end to end under Wine: installs silently (/S) into a
# fresh prefix, checks the files, the Start-menu shortcuts and the Uninstall
# entry; starts the installed program, ticks StartUp in its menu and exits
# (the Run value must name the installed path); upgrades over running flies
# (of this build and of an older one), which close the log-off's way and
# save; starts a fly, uninstalls silently and checks that the fly exited
# with 0 and that the files, the shortcuts, the Run value and the settings
# key are gone. Throughout, another program's window of the fly's class and
# a fly of a portable copy run on and must be left alone. Then installs into
# a typed folder (which gets \Wingabout) and uninstalls while a portable
# copy's Run value names it: that value and the settings stay. Also looks
# into the portable zip.
#
#   tests/e2e/wine/installer.sh   (after cmake --build --preset win32 --target wingabout_installer wingabout_zip)
# Where 32-bit code cannot run, the 64-bit check build's installer:
#   WINGABOUT_WIN_BUILD=build/win64 WINGABOUT_WINEARCH=win64 tests/e2e/wine/installer.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$here/common.sh"

suite_begin installer
suite_needs wine wineboot wineserver winepath Xvfb xdpyinfo xdotool xwininfo xprop openbox unzip strings
pkg=${WINGABOUT_WIN_BUILD:-$root/build/win32}/packaging
setup=${WINGABOUT_SETUP:-$(ls "$pkg"/wingabout-*-setup.exe 2>/dev/null | head -1)}
zip=${WINGABOUT_ZIP:-$(ls "$pkg"/wingabout-*-portable.zip 2>/dev/null | head -1)}
foreign_exe=${WINGABOUT_FOREIGN:-${WINGABOUT_WIN_BUILD:-$root/build/win32}/tests/wingabout_foreign.exe}
wine_needs "$foreign_exe"
if [ ! -f "$setup" ] || [ ! -f "$zip" ]; then
  fail "build" "no installer or zip in $pkg; build with: cmake --build --preset win32 --target wingabout_installer wingabout_zip"
  finish
fi
version=$(basename "$setup" | sed 's/^wingabout-\(.*\)-setup\.exe$/\1/')

# --- the portable zip ----------------------------------------------------------------
entries=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
check "the zip holds Wingabout.exe, README.txt and LICENSE.txt" "$entries" \
  [ "$entries" = "LICENSE.txt README.txt Wingabout.exe " ]
# The README.txt of the zip is for the person who unpacked it: plain text
# with Windows line ends, how to run, close and remove it, and nothing of
# how to build it.
readme=$(unzip -p "$zip" README.txt 2>/dev/null)
check "the zip's README.txt is CRLF text" "$(grep -vc $'\r$' <<<"$readme") lines without CR" \
  bash -c '[ -n "$1" ] && ! grep -qv $'"'"'\r$'"'"' <<<"$1"' _ "$readme"
for want in "Wingabout.exe" "--close-all" "HKEY_CURRENT_USER\\Software\\Wingabout" "StartUp" "Exit"; do
  check "the zip's README.txt tells of $want" "not there" grep -qF -- "$want" <<<"$readme"
done
# The program's version resource names the same publisher as the installer
# and the file's own name.
resource=$(strings -a -el "$pkg/portable/Wingabout.exe" | grep -x -A1 -E 'CompanyName|OriginalFilename')
for pair in "CompanyName|The Wingabout developers" "OriginalFilename|Wingabout.exe"; do
  check "the program's ${pair%%|*} is \"${pair#*|}\"" "$resource" \
    grep -qxF -- "${pair#*|}" <<<"$(grep -x -A1 "${pair%%|*}" <<<"$resource" | tail -1)"
done
build=$(grep -niE 'cmake|ninja|scripts/|apt(-get)? |mingw|\.sh\b|ctest|git clone|```' <<<"$readme" | head -5)
check "the zip's README.txt has no build instructions" "$build" [ -z "$build" ]

# --- the display and the prefix ----------------------------------------------------
wine_desktop 1280x720 161
# NOTE: Wine mirrors Start-menu shortcuts into the real home's menus through
# winemenubuilder; the installer's shortcut must stay inside the prefix.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"

cp "$setup" "$WINEPREFIX/drive_c/setup.exe"
mkdir -p "$WINEPREFIX/drive_c/Foreign" "$WINEPREFIX/drive_c/Portable"
cp "$foreign_exe" "$WINEPREFIX/drive_c/Foreign/foreign.exe"
cp "$pkg/portable/Wingabout.exe" "$WINEPREFIX/drive_c/Portable/Wingabout.exe"
portable_exe='C:\Portable\Wingabout.exe'
settings_key='HKCU\Software\Wingabout'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Wingabout'

reg_key_exists() { wine reg query "$1" >/dev/null 2>&1; }
win_env() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null; }

# The uninstaller runs on from a copy of itself in %TEMP%: waits (up to 20 s)
# for that copy to end. (wineserver -w would wait for the foreign window too.)
wait_uninstaller() {
  for _ in $(seq 200); do
    pgrep -f -i '~nsu[^ ]*\.tmp' >/dev/null || return 0
    sleep 0.1
  done
  return 1
}

# Another program's window of the fly's class, running throughout: no
# install, upgrade or uninstall may send it a message (it would end).
foreign_alive() { kill -0 "$foreign_pid" 2>/dev/null; }
wine_bg 'C:\Foreign\foreign.exe'
foreign_pid=$!
for _ in $(seq 100); do xdotool search --name '^Foreign$' >/dev/null 2>&1 && break; sleep 0.1; done
check "another program's window of class TfrmMain runs" "no window" \
  bash -c 'xdotool search --name "^Foreign\$" >/dev/null 2>&1'

# --- install ------------------------------------------------------------------------
t0=$SECONDS
wine 'C:\setup.exe' /S >/dev/null 2>&1; rc=$?
echo "        (the install took $((SECONDS - t0)) s)"
check "the installer runs silently and ends with 0" "exit $rc" [ "$rc" = 0 ]
check "the install left the other program's TfrmMain window alone" "it ended" foreign_alive
# Nothing after this means anything without an installation.
[ "$rc" = 0 ] || finish

local_app=$(win_env LOCALAPPDATA)
win_dir="$local_app\\Programs\\Wingabout"
win_exe="$win_dir\\Wingabout.exe"
dir=$(unix_path "$win_dir")
shortcut=$(unix_path "$(win_env APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Wingabout.lnk")
check "Wingabout.exe is installed in %LOCALAPPDATA%\\Programs\\Wingabout" "$(ls -l "$dir" 2>&1)" \
  cmp -s "$dir/Wingabout.exe" "$pkg/portable/Wingabout.exe"
for f in LICENSE.txt uninstall.exe; do
  check "$f is installed beside it" "missing" [ -s "$dir/$f" ]
done
check "the Start-menu shortcut runs the installed program" "$shortcut" \
  bash -c '{ strings -a "$1"; strings -a -el "$1"; } | grep -qF "Programs\\Wingabout\\Wingabout.exe"' _ "$shortcut"
close_link="$(dirname "$shortcut")/Wingabout - Close all flies.lnk"
check "a Start-menu shortcut runs the installed program with --close-all" "$close_link" \
  bash -c 'l=$({ strings -a "$1"; strings -a -el "$1"; }); grep -qF "Programs\\Wingabout\\Wingabout.exe" <<<"$l" && grep -qF -- "--close-all" <<<"$l"' _ "$close_link"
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

# --- upgrade over running flies ------------------------------------------------------
# Over an install of an older version, which named the program wingabout.exe:
# two flies of the installed copy started by that name (so StartUp's Run
# value they save at the close names it too), and one of an older build (no
# mark on its window) from the same path: the older program is played by the
# foreign helper, put in place of the installed file (the running flies keep
# theirs). A portable copy's fly runs beside them.
mv -f "$dir/Wingabout.exe" "$dir/wingabout.exe"
old_exe="$win_dir\\wingabout.exe"
flies=()
for _ in 1 2; do
  wine_bg "$old_exe" add
  flies+=($!)
done
wine_bg "$portable_exe" add
portable_pid=$!
for pid in "${flies[@]}" "$portable_pid"; do
  fly_window "$pid" 15 >/dev/null || check "fly $pid runs before the upgrade" "no fly window" false
done
cp "$pkg/portable/Wingabout.exe" "$dir/kept.exe"
cp "$foreign_exe" "$dir/older.exe" && mv -f "$dir/older.exe" "$dir/wingabout.exe"
wine_bg "$old_exe" 'Older fly'
older_pid=$!
for _ in $(seq 100); do xdotool search --name '^Older fly$' >/dev/null 2>&1 && break; sleep 0.1; done
mv -f "$dir/kept.exe" "$dir/wingabout.exe"
# What the flies hold is saved again at the close.
wine reg delete "$settings_key" /va /f >/dev/null 2>&1
t0=$SECONDS
wine 'C:\setup.exe' /S >/dev/null 2>&1; rc=$?
echo "        (the upgrade took $((SECONDS - t0)) s)"
check "the upgrade ends with 0" "exit $rc" [ "$rc" = 0 ]
for pid in "${flies[@]}"; do
  wait_exit "$pid" 10; rc=$RC
  check "the upgrade closed a fly of the installed copy, which exits with 0" "exit '$rc'" [ "$rc" = 0 ]
done
wait_exit "$older_pid" 10; rc=$RC
check "the upgrade closed an older fly (no mark) by its path, the log-off's way (exit 0, not WM_CLOSE's 3)" \
  "exit '$rc'" [ "$rc" = 0 ]
got=$(reg_value "$settings_key" OnTop)
check "the closed flies saved their settings" "OnTop '$got'" [ "$got" = "REG_DWORD 0x1" ]
check "the upgrade left the portable copy's fly running" "it ended" kill -0 "$portable_pid"
check "the upgrade left the other program's TfrmMain window alone" "it ended" foreign_alive
check "the upgrade installed this build's program as Wingabout.exe, no wingabout.exe left" "$(ls "$dir" 2>&1)" \
  bash -c 'cmp -s "$1/Wingabout.exe" "$2" && [ ! -e "$1/wingabout.exe" ]' _ "$dir" "$pkg/portable/Wingabout.exe"
run=$(reg_value "$run_key" Wingabout)
check "the Run value the older copy's flies saved now names Wingabout.exe" "'$run'" \
  [ "$run" = "REG_SZ \"$win_exe\"" ]

# --- the portable fly goes with --close-all ------------------------------------------
# (Before the uninstall: a fly of another copy that runs on follows the
# settings key, and so makes it again after the uninstaller removed it.)
t0=$SECONDS
timeout 30 wine "$portable_exe" --close-all >/dev/null 2>&1; rc=$?
echo "        (--close-all took $((SECONDS - t0)) s)"
wait_exit "$portable_pid" 5
check "--close-all ends with 0 once the portable fly has exited with 0" "--close-all: $rc, the fly: '$RC'" \
  [ "$rc/$RC" = "0/0" ]
check "--close-all left the other program's TfrmMain window alone" "it ended" foreign_alive

# --- uninstall with a fly running ------------------------------------------------------
wine_bg "$win_exe"
fly_pid=$!
fly_window "$fly_pid" 15 >/dev/null || check "a fly runs before uninstalling" "no fly window" false
sleep 0.5
t0=$SECONDS
wine "$win_dir\\uninstall.exe" /S >/dev/null 2>&1
wait_exit "$fly_pid" 20; rc=$RC
check "uninstalling closes the running fly, which exits with 0" "exit '$rc'" [ "$rc" = 0 ]
for _ in $(seq 200); do [ -e "$dir" ] || break; sleep 0.1; done
wait_uninstaller
echo "        (the uninstall took $((SECONDS - t0)) s)"
check "the uninstall left the other program's TfrmMain window alone" "it ended" foreign_alive
check "the program's folder is gone" "$(ls -A "$dir" 2>&1)" [ ! -e "$dir" ]
check "the Start-menu shortcut is gone" "still there" [ ! -e "$shortcut" ]
check "the close-all shortcut is gone" "still there" [ ! -e "$close_link" ]
run=$(reg_value "$run_key" Wingabout)
check "the Run value is gone (saved by the closing fly, then removed)" "'$run'" [ -z "$run" ]
check "the key Software\\Wingabout is gone" "still there" bash -c '! wine reg query "$1" >/dev/null 2>&1' _ "$settings_key"
check "the Uninstall entry is gone" "still there" bash -c '! wine reg query "$1" >/dev/null 2>&1' _ "$uninstall_key"

# --- a typed folder, and a portable copy's Run value -------------------------------------
wine reg delete "$settings_key" /f >/dev/null 2>&1
wine 'C:\setup.exe' /S '/D=C:\Games' >/dev/null 2>&1; rc=$?
games=$(unix_path 'C:\Games')
check "installed into a typed folder C:\\Games, the program is in C:\\Games\\Wingabout" "exit $rc; $(ls -R "$games" 2>&1 | head -5)" \
  bash -c '[ "$1" = 0 ] && [ -f "$2/Wingabout/Wingabout.exe" ] && [ ! -e "$2/Wingabout.exe" ]' _ "$rc" "$games"
got=$(reg_value "$uninstall_key" InstallLocation)
check "the Uninstall entry names C:\\Games\\Wingabout" "'$got'" [ "$got" = 'REG_SZ C:\Games\Wingabout' ]
# The portable copy starts at logon and keeps its settings in the same key.
wine reg add "$run_key" /v Wingabout /t REG_SZ /d "\"$portable_exe\"" /f >/dev/null 2>&1
wine reg add "$settings_key" /v Startup /t REG_DWORD /d 1 /f >/dev/null 2>&1
want_run=$(reg_value "$run_key" Wingabout)
# The uninstaller the Uninstall entry names, wherever it is.
location=$(reg_value "$uninstall_key" InstallLocation)
wine "${location#REG_SZ }\\uninstall.exe" /S >/dev/null 2>&1
for _ in $(seq 200); do [ -e "$games/Wingabout" ] || break; sleep 0.1; done
wait_uninstaller
check "the uninstaller removed C:\\Games\\Wingabout and left C:\\Games" "$(ls -A "$games" 2>&1)" \
  bash -c '[ -d "$1" ] && [ ! -e "$1/Wingabout" ]' _ "$games"
run=$(reg_value "$run_key" Wingabout)
check "the uninstaller left the portable copy's Run value" "'$run', not '$want_run'" \
  [ "$run" = "REG_SZ \"$portable_exe\"" ]
check "the uninstaller left the settings the portable copy uses" "'$(reg_value "$settings_key" Startup)'" \
  [ "$(reg_value "$settings_key" Startup)" = "REG_DWORD 0x1" ]
check "the other program's TfrmMain window still runs at the end" "it ended" foreign_alive

finish
