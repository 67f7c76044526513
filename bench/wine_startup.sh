#!/usr/bin/env bash
# Start-up time and size of the Windows program under Wine, and its peak RSS
# after 10 s of walking at 96 and at 192 DPI, for one or more builds side by
# side (the Wine twin of bench/startup.sh).
#
#   bench/wine_startup.sh [runs] [label=program.exe ...]
#       runs defaults to 20; the builds to
#       "this=${WINGABOUT_WIN_BUILD:-build/win32}/Wingabout.exe".
#
# All builds must be of one kind: 32-bit ones run in a 32-bit prefix, 64-bit
# ones (cmake --preset win64-check, for a machine that cannot run 32-bit
# code) in a 64-bit prefix through wine64.
#
# One Xvfb and one Wine prefix of its own, made once; the wineserver is kept
# running between runs (wineserver -p) and one unmeasured run of each build
# goes first, so that each run measures the program, not Wine starting its
# server and services. Each run starts with the settings key removed, as on
# a first start.
#
# An idle cmd.exe, waiting on a pipe that never brings a line, is kept open
# throughout. It holds the desktop: Wine ends explorer.exe (its desktop
# window) a moment after the last program of the desktop has gone, and
# starts it again with the next one. Without the holder every run would
# time explorer's start as well (about 200 ms more here, and as much noise),
# which on Windows is always running before any program starts.
#
# Start-up is the time from the fork of `wine program.exe` to the X server's
# first map of a window titled "frmMain" that carries the program's process
# id (bench/first_map.c -n frmMain, built here with cc). first_map waits on
# the X event itself, so the time is exact to the event and nothing polls
# while the program starts; a loop of xdotool searches would add its own
# start-ups to the machine's load and round the time up to its period. The
# process keeps its id from the launcher through Wine's loader, so it is the
# fly's Wine process that is timed and then measured.
#
# The fly is then closed by its process, as Windows would close it: taskkill
# (without /f) posts WM_CLOSE to its window, it saves and exits, and the next
# run waits until the process has gone. SIGTERM would not do: Wine ends a
# process at SIGTERM without any close of the program's own.
#
# Sizes are of a copy stripped with the mingw-w64 strip of the build's kind.
# Peak RSS is VmHWM of the fly's Wine process after 10 s from its first map;
# 192 DPI is LogPixels 192 where Wine reads it (as the Wine suite sets it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tests/e2e/wine/common.sh"
RUNS=${1:-20}
shift || true
BUILDS=("$@")
[ ${#BUILDS[@]} -gt 0 ] || BUILDS=("this=${WINGABOUT_WIN_BUILD:-$root/build/win32}/Wingabout.exe")
. "$root/bench/first_map.sh"
suite_begin wine-startup
require_tools wine wineboot wineserver Xvfb xdpyinfo cc pkg-config file

# The kind of every build decides the prefix and the strip.
kinds=
for b in "${BUILDS[@]}"; do
  exe=${b#*=}
  [ -f "$exe" ] || { echo "missing $exe" >&2; exit 1; }
  case $(file -b "$exe") in
    PE32+*) kinds="$kinds 64" ;;
    PE32*) kinds="$kinds 32" ;;
    *) echo "not a Windows program: $exe" >&2; exit 1 ;;
  esac
done
case $(tr ' ' '\n' <<<"$kinds" | sort -u | tr -d '\n') in
  64) WINGABOUT_WINEARCH=win64 strip=x86_64-w64-mingw32-strip ;;
  32) WINGABOUT_WINEARCH=win32 strip=i686-w64-mingw32-strip ;;
  *) echo "mixed 32- and 64-bit builds: compare like with like" >&2; exit 1 ;;
esac
require_tools "$strip"

bench_first_map "$work"
xvfb_start 1280x720 90

export WINGABOUT_WINEARCH
wine_prefix "$work"
wineserver -p
mkfifo "$work/holder"
sleep 1000000 >"$work/holder" &
bg_pids+=($!)
wine cmd.exe /k <"$work/holder" >/dev/null 2>&1 &
wine_cmd=$(command -v wine)
settings_key='HKCU\Software\Wingabout'
desktop_key='HKCU\Control Panel\Desktop'
fonts_key='HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'

# Each build under the same name in a folder of its own.
for i in "${!BUILDS[@]}"; do
  mkdir -p "$WINEPREFIX/drive_c/build$i"
  cp "${BUILDS[$i]#*=}" "$WINEPREFIX/drive_c/build$i/wingabout.exe"
done


# Starts build $1 with no settings and waits for its window; prints
# "milliseconds pid".
start_fly() {
  wine reg delete "$settings_key" /f >/dev/null 2>&1 || true
  "$work/first_map" -n frmMain -l "$wine_cmd" "C:\\build$1\\wingabout.exe" 2>>"$WINE_ERRORS" || {
    echo "build $1: no frmMain window within 10 s" >&2
    tail -n 20 "$WINE_ERRORS" >&2
    exit 1
  }
}

# start_fly into the globals ms and pid; ends the bench when it fails.
launch() {
  local out
  out=$(start_fly "$1") || exit 1
  read -r ms pid <<<"$out"
}

# Closes the fly of a process as Windows would and waits (15 s at most) until
# the process has gone.
close_fly() {  # pid
  wine taskkill /im wingabout.exe >/dev/null 2>&1 || true
  for _ in $(seq 150); do [ -e "/proc/$1" ] || return 0; sleep 0.1; done
  echo "process $1 did not end within 15 s of its close; killed" >&2
  kill -KILL "$1" 2>/dev/null || true
  exit 1
}

# Sets the display scale Wine reports ("" for its default of 96 DPI).
set_dpi() {
  if [ -n "$1" ]; then
    wine reg add "$desktop_key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    wine reg add "$fonts_key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  else
    wine reg delete "$desktop_key" /v LogPixels /f >/dev/null 2>&1 || true
    wine reg delete "$fonts_key" /v LogPixels /f >/dev/null 2>&1 || true
  fi
}

# Peak RSS in kB after 10 s of walking at a DPI ("" for 96).
peak_rss() {  # build-index dpi
  set_dpi "$2"
  local rss
  launch "$1"
  sleep 10
  rss=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  close_fly "$pid"
  set_dpi ""
  echo "$rss"
}

# One unmeasured run of each build: explorer and services start now.
for i in "${!BUILDS[@]}"; do
  launch "$i"
  close_fly "$pid"
done

# The builds take turns run by run, so a busy moment of the machine falls on
# all of them alike.
for i in "${!BUILDS[@]}"; do : >"$work/times.$i"; done
for _ in $(seq "$RUNS"); do
  for i in "${!BUILDS[@]}"; do
    launch "$i"
    close_fly "$pid"
    echo "$ms" >>"$work/times.$i"
  done
done

echo "$(wine --version), $WINGABOUT_WINEARCH prefix, $(nproc) cores:"
echo
echo "| build | stripped size | first map, median of $RUNS | min | max | peak RSS, 96 DPI | peak RSS, 192 DPI |"
echo "|---|---:|---:|---:|---:|---:|---:|"
for i in "${!BUILDS[@]}"; do
  label=${BUILDS[$i]%%=*}
  "$strip" -o "$work/stripped.exe" "${BUILDS[$i]#*=}"
  size=$(stat -c %s "$work/stripped.exe")
  rss96=$(peak_rss "$i" "")
  rss192=$(peak_rss "$i" 192)
  bench_row "$label" "$size" "$work/times.$i" "$rss96" "$rss192"
done
