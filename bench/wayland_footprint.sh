#!/usr/bin/env bash
# The fly's footprint on a Wayland desktop. One headless sway (1280x720,
# pixman renderer, Xwayland enabled) runs four rows, one after the other:
#   idle      no fly: what sway and its Xwayland cost by themselves
#   native    the Wayland front-end (WINGABOUT_BACKEND=wayland): a layer
#             surface, a commit at every step, walking
#   xwayland  the X11 front-end through the same sway's Xwayland
#             (WINGABOUT_BACKEND=x11), walking
#   hidden    the native fly under a focused full-screen native window
#             (weston-terminal running a sleep): its frame callbacks stop,
#             after a second it counts itself covered and stops its clock
# Per row, over the same window: the CPU time (utime + stime from
# /proc/<pid>/stat) of the fly, of sway and of sway's Xwayland (the start
# of the session connects an X client, which starts it; it stays, idle but
# counted, for the native rows) as % of one core, and their sum: what the desktop pays for
# the fly. The fly rests up to 6 s between runs, so each figure is also given
# over only the quarter-second samples in which it walked ("walking in" is
# their share). And the fly's wake-ups (voluntary context switches from
# /proc/<pid>/status) and its peak RSS (VmHWM).
#
#   bench/wayland_footprint.sh [seconds]     seconds per row, default 30;
#                                            WINGABOUT_BIN as in the e2e tests
#
# Prints a markdown table to paste into bench/wayland-footprint.md.
#
# NOTE: headless sway has no real output: it composites into memory with
# pixman, paced by a timer at the mode's 60 Hz instead of a display's vblank.
# That timer wakes sway 60 times a second even with nothing to draw, so sway
# is not free when idle (the idle row); its frame callbacks come on the same
# beat. Its seat has no pointer either: the pointer is still and never over
# the fly, which so never stops for it.
#
# Needs root: sway refuses to run as root, so it runs as nobody (and the fly
# with it, as a client of that session would), inside mount, network and
# process namespaces of its own with a private /tmp, as in
# tests/e2e/wayland/run.sh: its Xwayland takes display :0, and nothing it
# started outlives the bench.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
BIN=$(readlink -f "${WINGABOUT_BIN:-$root/build/linux/wingabout}")
RUN=${1:-30}
. "$root/tests/e2e/lib/suite.sh"

# --- outside: the namespaces ------------------------------------------------------------
if [ -z "${WINGABOUT_WLBENCH_INNER:-}" ]; then
  require_tools unshare setpriv sway swaymsg Xwayland xhost xdpyinfo weston-terminal
  [ -x "$BIN" ] || { echo "$BIN is not built"; exit 1; }
  [ "$(id -u)" = 0 ] || { echo "needs root: sway runs as nobody, in namespaces of its own"; exit 1; }
  case "$root/ $BIN" in
    /tmp/* | *" /tmp/"*) echo "the checkout and the binary must lie outside /tmp, which the bench replaces"; exit 1 ;;
  esac
  exec env WINGABOUT_WLBENCH_INNER=1 WINGABOUT_BIN="$BIN" \
    unshare --mount --net --pid --fork --mount-proc --kill-child "$0" "$RUN"
fi

# --- inside ------------------------------------------------------------------------------
mount -t tmpfs -o mode=1777 tmpfs /tmp
TMPDIR=/tmp suite_begin wlbench
chmod 0755 "$work"
# shellcheck disable=SC2034  # the output's size and colour, read by compositor.sh
SW=1280 SH=720 BG='#3070b0'
HZ=$(getconf CLK_TCK)
export LC_ALL=C  # a decimal point in EPOCHREALTIME
# shellcheck source=tests/e2e/wayland/compositor.sh
. "$root/tests/e2e/wayland/compositor.sh"  # start_compositor, stop_compositor, as_session
at_exit stop_compositor

if ! start_compositor sway; then
  echo "sway did not start: $(tail -5 "$work/compositor.log" | tr '\n' ' ')"
  exit 1
fi
SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -1)
export SWAYSOCK

# The process called NAME that is PID or lies below it: a client started
# with `as_session ... &` runs in the subshell of that `&`.
named_below() {  # pid name
  local p todo
  for _ in $(seq 100); do
    todo=("$1")
    while [ ${#todo[@]} -gt 0 ]; do
      p=${todo[0]}
      todo=("${todo[@]:1}")
      [ "$(cat "/proc/$p/comm" 2>/dev/null)" = "$2" ] && { echo "$p"; return 0; }
      # shellcheck disable=SC2207
      todo+=($(cat "/proc/$p"/task/*/children 2>/dev/null))
    done
    sleep 0.1
  done
  return 1
}
SWAY=$(named_below "$COMP_PID" sway) || { echo "no sway process below $COMP_PID"; exit 1; }

# Xwayland: the one serving our display. NOTE: its parent is not sway but
# the namespace's first process: wlroots starts it through a double fork.
# In this process namespace every Xwayland is sway's, and there is one.
xwayland_pid() {
  local p args
  for p in /proc/[0-9]*; do
    [ "$(cat "$p/comm" 2>/dev/null)" = Xwayland ] || continue
    args=$(tr '\0' ' ' <"$p/cmdline" 2>/dev/null)
    [ "${args#Xwayland "$DISPLAY" }" != "$args" ] && { echo "${p#/proc/}"; return 0; }
  done
  return 0
}

# The counters of one moment, read with builtins only (the bench reads them
# four times a second and should cost the machine little): NOW in µs, the
# CPU ticks of the fly (F), sway (S) and Xwayland (X), the fly's voluntary
# context switches (W).
ticks_of() {  # pid -> TICKS
  TICKS=0
  [ -n "$1" ] || return 0
  local st
  { read -r -a st <"/proc/$1/stat"; } 2>/dev/null || return 0
  TICKS=$((st[13] + st[14]))
}
sample() {  # fly xwayland
  local k v
  NOW=${EPOCHREALTIME/./}
  ticks_of "$1"
  F=$TICKS
  ticks_of "$SWAY"
  S=$TICKS
  ticks_of "$2"
  X=$TICKS
  W=0
  [ -n "$1" ] || return 0
  while read -r k v; do
    if [ "$k" = voluntary_ctxt_switches: ]; then W=$v; fi
  done <"/proc/$1/status"
}
rate() { awk -v n="$1" -v us="$2" 'BEGIN {printf "%.0f/s", n / (us / 1e6)}'; }
pct() { awk -v t="$1" -v hz="$HZ" -v us="$2" 'BEGIN {if (us > 0) printf "%.2f %%", 100 * t / hz / (us / 1e6); else printf "—"}'; }

# A native window to cover the fly: a terminal running nothing but a wait.
printf '#!/bin/sh\nexec sleep 3600\n' >"$work/quiet"
chmod 0755 "$work/quiet"

# A quarter second in which the fly woke this often or more was one of
# walking: it wakes at every 10 ms step, and at rest (a timer of up to 6 s)
# not at all.
WALKING_WAKEUPS=5
rows=()
row() {  # idle|native|xwayland|hidden
  local name=$1 backend=wayland cfg=$work/config.$1 fly="" term="" note=""
  [ "$name" = xwayland ] && backend=x11
  if [ "$name" != idle ]; then
    mkdir -p "$cfg"
    chown "$WL_UID:$WL_GID" "$cfg"
    as_session env WINGABOUT_BACKEND="$backend" XDG_CONFIG_HOME="$cfg" "$BIN" >"$work/fly.$name.log" 2>&1 &
    bg_pids+=("$!")
    fly=$(named_below "$!" wingabout) ||
      { rows+=("| $name | the fly did not start: $(head -c 300 "$work/fly.$name.log" | tr '\n|' '  ') |"); return 0; }
  fi
  sleep 2  # start-up is not the steady state
  if [ "$name" = hidden ]; then
    as_session weston-terminal --fullscreen --shell="$work/quiet" >"$work/terminal.log" 2>&1 &
    bg_pids+=("$!")
    term=$(named_below "$!" weston-terminal) || note=" (no terminal)"
    for _ in $(seq 50); do
      swaymsg -t get_tree 2>/dev/null | grep -q '"fullscreen_mode": 1' && break
      sleep 0.1
    done
    swaymsg -t get_tree 2>/dev/null | grep -q '"fullscreen_mode": 1' || note=" (the terminal is not full screen)"
    # The fly counts itself covered a second after a commit that was not
    # drawn; a resting fly commits nothing until its rest (under 6 s) ends.
    sleep 8
  fi

  # Totals over the window (0: at its start) and over its walking samples.
  local xw t0 f0 s0 x0 w0 pt pf ps px pw samples=0 walked=0 wt=0 wf=0 ws=0 wx=0 ww=0
  xw=$(xwayland_pid)
  sample "$fly" "$xw"
  t0=$NOW f0=$F s0=$S x0=$X w0=$W
  pt=$NOW pf=$F ps=$S px=$X pw=$W
  while [ $((NOW - t0)) -lt $((RUN * 1000000)) ]; do
    sleep 0.25
    sample "$fly" "$xw"
    samples=$((samples + 1))
    if [ $((W - pw)) -ge $WALKING_WAKEUPS ]; then
      walked=$((walked + 1))
      wt=$((wt + NOW - pt)) wf=$((wf + F - pf)) ws=$((ws + S - ps)) wx=$((wx + X - px)) ww=$((ww + W - pw))
    fi
    pt=$NOW pf=$F ps=$S px=$X pw=$W
  done
  local us=$((NOW - t0)) hwm="—" fcpu="—" xcpu xwalk wake="—"
  [ -z "$fly" ] || hwm="$(awk '/^VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$fly/status") MB" fcpu=$(pct $((F - f0)) "$us")
  xcpu=$(pct $((X - x0)) "$us") xwalk=$(pct "$wx" "$wt")
  [ -n "$xw" ] || xcpu="not started" xwalk="not started"
  [ -z "$fly" ] || wake="$((W - w0)) ($(rate $((W - w0)) "$us"))"
  [ "$wt" = 0 ] || wake="$wake; walking $(rate "$ww" "$wt")"
  rows+=("| $name$note | $((100 * walked / samples)) % | $fcpu | $(pct "$wf" "$wt") | $(pct $((S - s0)) "$us") | $(pct "$ws" "$wt") | $xcpu | $xwalk | $(pct $((F - f0 + S - s0 + X - x0)) "$us") | $(pct $((wf + ws + wx)) "$wt") | $wake | $hwm |")
  echo "${rows[-1]}" >&2
  [ -z "$fly" ] && return 0
  kill "$fly" ${term:+"$term"} 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$fly" 2>/dev/null || break; sleep 0.1; done
}

load0=$(cut -d' ' -f1-3 /proc/loadavg)
for r in idle native xwayland hidden; do row "$r"; done
load1=$(cut -d' ' -f1-3 /proc/loadavg)

commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)
[ -z "$(git -C "$root" status --porcelain -- . 2>/dev/null)" ] || commit="$commit (with local changes)"
echo "Measured $(date -u '+%Y-%m-%d %H:%M') UTC, commit $commit, $(sway --version | sed 's/sway version /sway /'), $(nproc) cores ($(uname -m)); load average $load0 before, $load1 after; $RUN s a row."
echo
echo "| row | walking in | fly CPU | fly, walking | sway CPU | sway, walking | Xwayland CPU | Xwayland, walking | desktop (sum) | desktop, walking | fly wake-ups | fly peak RSS |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
printf '%s\n' "${rows[@]}"
