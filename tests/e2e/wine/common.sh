# Shared by the Wine runners: tool checks and a Wine prefix of the run's own.
# Sourced, not run.
#
# On a machine that cannot run 32-bit code, the suites run the 64-bit build
# instead (cmake --preset win64-check; scripts/install-deps.sh win64check):
#   WINGABOUT_WIN_BUILD=build/win64 WINGABOUT_WINEARCH=win64 tests/e2e/wine/run.sh

# How long a check waits for the fly to react (hide, show, come back on
# screen) before calling it missing. No speed test: Wine on a loaded machine
# may take over a second where it usually takes 100 ms. The checks print
# the times; bench/reaction.sh gathers them over several runs.
REACT_MS=${WINGABOUT_REACT_MS:-5000}

# Waits up to $2 s for a process of this shell to end; sets RC to its exit
# code, or "running". Not to be called in $(...): a subshell cannot collect
# the exit code of its parent's child that ends while it waits (bash answers -1).
wait_exit() {
  local pid=$1 deadline=$((SECONDS + ${2:-10}))
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    RC=running
  else
    wait "$pid"
    RC=$?
  fi
}

# Fails (under CI) or skips (elsewhere) when a tool is missing.
wine_require() {
  local missing=()
  for tool in "$@"; do command -v "$tool" >/dev/null 2>&1 || missing+=("$tool"); done
  [ ${#missing[@]} = 0 ] && return 0
  if [ "${CI:-}" = true ]; then
    echo "FAIL: missing tools: ${missing[*]} (scripts/install-deps.sh test installs them)" >&2
    exit 1
  fi
  echo "SKIP: missing tools: ${missing[*]} (scripts/install-deps.sh test installs them)" >&2
  exit 0
}

# Makes a fresh 32-bit prefix under $1 and exports what every wine call needs.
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
  wineboot -i >/dev/null 2>&1
  wineserver -w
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

# "x y width height" of a window, or nothing once it is gone.
geometry() {
  # xwininfo without a window id waits for a click on one: never call it so.
  [ -n "$1" ] || return 1
  xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^  Width:/ {w=$NF} /^  Height:/ {h=$NF}
    END {if (w != "") print x, y, w, h}'
}
