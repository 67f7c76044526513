# Shared by the Wine suites and benches: a Wine prefix of the run's own, the
# fly as Wine shows it (its window, its menu) and the registry. Sourced, not
# run; brings the harness with it (lib/suite.sh, lib/display.sh,
# lib/windows.sh).
#
# On a machine that cannot run 32-bit code, the suites run the 64-bit build
# instead (cmake --preset win64-check; scripts/install-deps.sh win64check):
#   WINGABOUT_WIN_BUILD=build/win64 WINGABOUT_WINEARCH=win64 tests/e2e/wine/run.sh
#
#   wine_needs FILE...      fails the suite when a build's file is missing
#   wine_prefix DIR         a fresh prefix under DIR, its wineserver ended at exit
#   wine_desktop WxH FIRST  an Xvfb, a prefix under $work and openbox
#   wine_bg PROGRAM ARG...  runs it in the background; $! is its process
#   wine_why_missing PID    what may tell why its window did not appear
#   fly_window PID [SECONDS]  the fly's X window of a process, once visible
#   reg_value KEY NAME      "TYPE data" of a registry value, or nothing
#   park_pointer            the pointer to the screen's top-right corner
#   hover WINDOW            the pointer onto the fly's body, which holds it still
#   wine_open_menu WINDOW   right-clicks the fly; sets menu, mx my mw mh
#   wine_menu_item ITEM     clicks that item of the open menu
#   menu_pick WINDOW ITEM   both (a right-click that opens nothing is tried
#                           once more, as a person would); records a problem
#                           and is false when no menu opened
#   end_flies               ends every fly of $folder (C:\$folder\Wingabout.exe)
. "$(dirname "${BASH_SOURCE[0]}")/../lib/suite.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../lib/display.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../lib/windows.sh"

wine_needs() {
  local f
  for f in "$@"; do
    [ -f "$f" ] || { fail "build" "$f is missing; build with: cmake --preset win32 && cmake --build --preset win32"; finish; }
  done
}

# Makes a fresh prefix (32-bit, unless WINGABOUT_WINEARCH says otherwise)
# under $1 and exports what every wine call needs.
wine_prefix() {
  export WINEPREFIX="$1/prefix" WINEARCH=${WINGABOUT_WINEARCH:-win32} WINEDEBUG=-all
  if [ "$WINEARCH" = win64 ]; then
    # NOTE: Debian's wine launcher picks the 32-bit loader whenever it is
    # installed, even where the kernel cannot run it; go to the 64-bit one.
    mkdir -p "$1/bin"
    for name in wine wine-stable; do
      printf '#!/bin/sh\nexec /usr/lib/wine/wine64 "$@"\n' >"$1/bin/$name"
      chmod +x "$1/bin/$name"
    done
    export PATH="$1/bin:$PATH" WINELOADER=/usr/lib/wine/wine64
  fi
  # The flies' own Wine errors, kept for a fly that does not appear.
  export WINE_ERRORS="$1/wine-errors.log"
  : >"$WINE_ERRORS"
  # No Mono or Gecko installer prompts: the fly needs neither.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # Non-ASCII file names pass through Wine as UTF-8.
  export LC_ALL=C.UTF-8
  # Only this run's own wineserver, never anyone else's.
  at_exit 'wineserver -k >/dev/null 2>&1'
  wineboot -i >/dev/null 2>&1
  wineserver -w
}

wine_desktop() {  # WxH first
  xvfb_start "$1" "$2" || { fail "display" "no Xvfb answered"; finish; }
  wine_prefix "$work"
  wm_start
}

# Runs a Windows program in the background with Wine's errors (not its
# fixme notes) going to $WINE_ERRORS; $! is its process.
wine_bg() {
  WINEDEBUG=fixme-all,err+all wine "$@" >/dev/null 2>>"$WINE_ERRORS" &
}

# Prints, indented, what may tell why a fly's window did not appear: whether
# its process still runs, Wine's last errors, and the windows X has.
wine_why_missing() {  # pid
  if kill -0 "$1" 2>/dev/null; then
    echo "process $1 still runs"
  else
    echo "process $1 has ended"
  fi
  [ -s "$WINE_ERRORS" ] && tail -n 25 "$WINE_ERRORS" | sed 's/^/wine: /'
  xwininfo -root -tree 2>/dev/null | grep -E '"frmMain"|"wingabout' | head -8 | sed 's/^ */X: /'
}

# The fly's X window of a process (by _NET_WM_PID), once visible; waits up to $2 s.
fly_window() {
  local pid=$1 deadline=$((SECONDS + ${2:-10})) w
  while :; do
    for w in $(xdotool search --onlyvisible --name '^frmMain$' 2>/dev/null); do
      if xprop -id "$w" _NET_WM_PID 2>/dev/null | grep -q "= $pid\$"; then
        echo "$w"
        return 0
      fi
    done
    [ $SECONDS -ge "$deadline" ] && return 1
    sleep 0.05
  done
}

# The type and data of a registry value ("REG_DWORD 0x1"), or nothing.
reg_value() {  # key name
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v name="$2" 'tolower($1) == tolower(name) {$1=""; sub(/^ +/, ""); print}'
}

park_pointer() { xdotool mousemove 1279 0; }

hover() {  # window
  xdotool mousemove --window "$1" 28 28 sleep 0.05 mousemove --window "$1" 30 30
}

# NOTE: Wine gives a program's X windows the class of its file's name
# (Wingabout.exe; in lower case in some versions).
# The menu is the one new visible window of the program's class taller
# than a fly; waits up to 5 s for it.
wine_open_menu() {  # window
  local before m
  menu=
  hover "$1"
  sleep 0.2
  before=$(xdotool search --onlyvisible --class '[Ww]ingabout\.exe' 2>/dev/null | sort)
  xdotool click 3
  for _ in $(seq 100); do
    for m in $(xdotool search --onlyvisible --class '[Ww]ingabout\.exe' 2>/dev/null); do
      grep -qx "$m" <<<"$before" && continue
      read -r mx my mw mh <<<"$(box "$m")"
      [ "${mh:-0}" -gt 60 ] && menu=$m && return 0
    done
    sleep 0.05
  done
  return 1
}

# Six items and three separators between 3-pixel borders; separators are 9
# pixels high, the items share the rest.
wine_menu_item() {  # About|OnTop|StartUp|Add fly|Add 5 flies|Exit
  local h=$(((mh - 6 - 27) / 6)) y
  case $1 in
    About) y=$((3 + h / 2)) ;;
    OnTop) y=$((3 + h + 9 + h / 2)) ;;
    StartUp) y=$((3 + 2 * h + 9 + h / 2)) ;;
    "Add fly") y=$((3 + 3 * h + 18 + h / 2)) ;;
    "Add 5 flies") y=$((3 + 4 * h + 18 + h / 2)) ;;
    Exit) y=$((3 + 5 * h + 27 + h / 2)) ;;
  esac
  xdotool mousemove $((mx + mw / 2)) $((my + y)) sleep 0.15 click 1
  sleep 0.3
  park_pointer
}

# What the X server shows of a fly whose menu did not open.
menu_missing() {  # window
  echo "the fly at $(box "$1"), $(xwininfo -id "$1" 2>/dev/null | grep -o 'Map State: .*');" \
    "X stack, bottom to top: $(xwininfo -root -children 2>/dev/null | awk '/^ +0x/ {print $1}' | tr '\n' ' ')"
}

menu_pick() {  # window item
  if ! wine_open_menu "$1"; then
    echo "        note: a right-click on $1 for $2 opened no menu, trying again: $(menu_missing "$1")" >&2
    park_pointer
    sleep 0.5
    wine_open_menu "$1" || { problem "right-click on $1 for $2 opened no menu, twice: $(menu_missing "$1")"; return 1; }
  fi
  wine_menu_item "$2"
}

# Ends the flies of this run that still run (a failed check may leave one),
# by their process ids, and waits up to 10 s for them to go.
end_flies() {
  local pids
  pids=$(pgrep -f "$folder.Wingabout\.exe")
  [ -n "$pids" ] || return 0
  kill $pids 2>/dev/null
  for _ in $(seq 100); do pgrep -f "$folder.Wingabout\.exe" >/dev/null || break; sleep 0.1; done
}
