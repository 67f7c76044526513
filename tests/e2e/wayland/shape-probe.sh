#!/usr/bin/env bash
# Finds what an X window's input shape does under mutter through Xwayland:
# tests/e2e/wayland/shape-stand-in.c walks a 60x60 dock in the fly's steps
# (move, background, input shape, copy, every 10 ms) in each order asked
# for, over a native window that logs its clicks, on mutter nested on an
# Xvfb of its own (a real pointer); after each walk a click on a clear corner
# either reaches the native window or is lost. Prints, per order, the clicks
# that reached it, soon after the walk and once the window has stood still.
# Not a suite: a tool to measure with.
#
#   tests/e2e/wayland/shape-probe.sh [SESSIONS [WALKS [ORDER...]]]
#                                     (default 3 sessions, 4 walks, fly shape before settle wholeshape)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/suite.sh"
. "$here/../lib/display.sh"
. "$here/compositor.sh"

if [ -z "${WINGABOUT_PROBE_INNER:-}" ]; then
  [ "$(id -u)" = 0 ] || { echo "needs root for its namespaces"; exit 1; }
  probe=$(mktemp -d /var/tmp/wingabout-probe.XXXXXX)
  cc -O2 -o "$probe/stand-in" "$here/shape-stand-in.c" -lX11 -lXext -lXfixes || exit 1
  WINGABOUT_PROBE_INNER=$probe unshare --mount --net --pid --fork --mount-proc --kill-child "$0" "$@"
  rc=$?
  rm -rf "$probe"
  exit $rc
fi
case $PWD/ in /tmp/*) cd / ;; esac
mount -t tmpfs -o mode=1777 tmpfs /tmp || exit 1
suite_begin probe
chmod 0755 "$work"
at_exit 'stop_compositor'
STAND=$WINGABOUT_PROBE_INNER/stand-in
# PROBE_RESHAPE_MS: the stand-in sets its shape again that long after a walk;
# PROBE_RESHAPE_COPY=1, then copies its picture again; PROBE_RESHAPE_MOVE=1,
# then moves a pixel; PROBE_RESHAPE_REPAINT=MS, copies its picture again MS
# after the reshape; PROBE_RESHAPE_FLIP=MS, renews it as the fly does
# (a pixel out, MS later back in), and with PROBE_RESHAPE_NUDGE=1 moves it
# a pixel and back at each; PROBE_STILL=1, the stand-in walks in place and
# the pointer rests on its middle all through each walk, as on a fly it
# holds (PROBE_STILL=sway: it steps a pixel right and back in turn);
# PROBE_FIRST_WAIT=MS, the stand-in stands
# that long before its first walk (shape-stand-in.c).
export STAND_IN_RESHAPE_MS=${PROBE_RESHAPE_MS:-}
[ -n "${PROBE_RESHAPE_COPY:-}" ] && export STAND_IN_RESHAPE_COPY=1
[ -n "${PROBE_RESHAPE_MOVE:-}" ] && export STAND_IN_RESHAPE_MOVE=1
[ -n "${PROBE_RESHAPE_REPAINT:-}" ] && export STAND_IN_RESHAPE_REPAINT=$PROBE_RESHAPE_REPAINT
[ -n "${PROBE_RESHAPE_FLIP:-}" ] && export STAND_IN_RESHAPE_FLIP=$PROBE_RESHAPE_FLIP
[ -n "${PROBE_RESHAPE_NUDGE:-}" ] && export STAND_IN_RESHAPE_NUDGE=1
[ -n "${PROBE_STILL:-}" ] && export STAND_IN_STILL=$PROBE_STILL
[ -n "${PROBE_FIRST_WAIT:-}" ] && export STAND_IN_FIRST_WAIT=$PROBE_FIRST_WAIT
sessions=${1:-3}
walks=${2:-4}
shift 2 2>/dev/null
orders=("$@")
[ ${#orders[@]} = 0 ] && orders=(fly shape before settle wholeshape)
SW=1024 SH=768 BG='#3070b0'
pointer_to() { DISPLAY=$HOST_DISPLAY xdotool mousemove "$1" "$2"; }
declare -A soon_got soon_tries still_got still_tries xpress
for o in "${orders[@]}"; do soon_got[$o]=0 soon_tries[$o]=0 still_got[$o]=0 still_tries[$o]=0 xpress[$o]=0; done
for s in $(seq "$sessions"); do
  start_compositor "${PROBE_COMPOSITOR:-mutter-nested}" || { echo "session $s: mutter did not start"; stop_compositor; continue; }
  pointer_to 0 0
  sleep 1
  env -u DISPLAY stdbuf -oL weston-eventdemo --log-button -w "$SW" -h "$SH" >"$work/events.log" 2>&1 &
  ev=$!
  sleep 1.5
  # weston-eventdemo logs no press for the first click of a session: one
  # away from where the stand-in walks, so that the first walk's counts.
  pointer_to $((SW - 100)) $((SH - 100))
  sleep 0.3
  DISPLAY=$HOST_DISPLAY xdotool click 1
  sleep 0.3
  pointer_to 0 0
  for o in "${orders[@]}"; do
    rm -f "$work/state"
    "$STAND" "$o" 40 "$work/state" >"$work/stand.log" 2>&1 &
    sp=$!
    for w in $(seq "$walks"); do
      # In place, the stand-in stands where it was made, 100,100.
      [ -n "${PROBE_STILL:-}" ] && pointer_to 130 130
      for _ in $(seq 100); do grep -q "^held $w " "$work/state" 2>/dev/null && break; sleep 0.05; done
      read -r _ _ X Y <"$work/state"
      # Odd walks: clicked at once; even ones: once it has stood 1.5 s.
      when=soon
      [ $((w % 2)) = 0 ] && { when=still; sleep 1.5; }
      before=$(grep -c 'state: pressed' "$work/events.log")
      # PROBE_HOVER=1: the pointer rests on the window's middle first, as
      # the hand that holds the fly does.
      if [ -n "${PROBE_HOVER:-}" ]; then
        pointer_to $((X + 30)) $((Y + 30))
        sleep 0.3
      fi
      pointer_to $((X + 3)) $((Y + 2))
      sleep 0.1
      pointer_to $((X + 2)) $((Y + 2))
      sleep 0.2
      DISPLAY=$HOST_DISPLAY xdotool click 1
      sleep 0.3
      got=$(($(grep -c 'state: pressed' "$work/events.log") - before))
      [ "$when" = soon ] && { soon_tries[$o]=$((soon_tries[$o] + 1)); soon_got[$o]=$((soon_got[$o] + got)); }
      [ "$when" = still ] && { still_tries[$o]=$((still_tries[$o] + 1)); still_got[$o]=$((still_got[$o] + got)); }
      echo "session $s $o walk $w ($when) at $X,$Y: $got"
      pointer_to 0 0
      kill -USR1 "$sp"
    done
    kill "$sp"; wait "$sp" 2>/dev/null
    xpress[$o]=$((xpress[$o] + $(grep -c '^press' "$work/stand.log")))
  done
  kill "$ev"; wait "$ev" 2>/dev/null
  stop_compositor
  stop_bg
done
for o in "${orders[@]}"; do
  echo "RESULT $o: at once ${soon_got[$o]} of ${soon_tries[$o]}, held still ${still_got[$o]} of ${still_tries[$o]}; presses X gave the window: ${xpress[$o]}"
done
