#!/usr/bin/env bash
# The fly's footprint on X11 beside two other desktop animations, each made
# to animate 100 times a second: oneko (-time 10000 -speed 2) and xpenguins
# (-m 10). Each runs alone on its own fresh Xvfb, one after the other, so
# the X server's CPU time in the window belongs to that candidate.
#
#   bench/x11_footprint.sh [seconds] [candidate...]
#       seconds defaults to 30; candidates to all three (wingabout oneko
#       xpenguins); WINGABOUT_BIN as in the e2e tests. Only a run of all
#       three rewrites bench/x11-footprint.md.
#
# Every candidate runs twice:
#   still   the pointer rests in the top-right corner: the defaults. oneko
#           then falls asleep and only ticks.
#   moving  the pointer jumps between the bottom corners every 1.5 s, so
#           oneko (2 pixels a step) never catches it and moves on every
#           tick. The same motion runs for every candidate, so the server's
#           cost of it is in every row. The fly holds still for 2 s when the
#           pointer lands on its body; at a corner pixel that is rare, and
#           the "while moving" columns leave such pauses out anyway.
#
# WINGABOUT_BENCH_DPI=192 sets Xft.dpi on each Xvfb first, so the fly walks
# with its 120-pixel frames (the others do not read it).
#
# Per run: the candidate's CPU time (utime + stime from /proc/<pid>/stat)
# and the X server's over the window, as % of one core; its peak RSS
# (VmHWM). Where the candidate has a window (the fly, the cat) also both CPU
# figures over only the quarter-second samples in which that window moved.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BIN=${WINGABOUT_BIN:-$root/build/linux/wingabout}
SECONDS_RUN=${1:-30}
shift || true
CANDIDATES=("$@")
[ ${#CANDIDATES[@]} -gt 0 ] || CANDIDATES=(wingabout oneko xpenguins)
HZ=$(getconf CLK_TCK)
SW=1280
SH=720
export PATH=$PATH:/usr/games  # where Debian puts oneko
. "$root/tests/e2e/lib/suite.sh"
. "$root/tests/e2e/lib/display.sh"
suite_begin bench
require_tools Xvfb xdpyinfo xdotool xwininfo oneko xpenguins $([ -n "${WINGABOUT_BENCH_DPI:-}" ] && echo xrdb)
[ -x "$BIN" ] || { echo "$BIN is not built"; exit 1; }

hwm_kb() { awk '/^VmHWM/{print $2}' "/proc/$1/status"; }
pct() { awk -v t="$1" -v hz="$HZ" -v s="$2" 'BEGIN{printf "%.2f", 100 * t / hz / s}'; }

# The window whose moves count as the candidate's steps; empty for xpenguins,
# which draws on the root.
track_window() {  # name pid
  case $1 in
    wingabout) xdotool search --all --pid "$2" --classname '^fly$' 2>/dev/null | head -1 ;;
    oneko) xdotool search --name 'oneko$' 2>/dev/null | head -1 ;;
  esac
}

# One xdotool for the whole run: a new client every jump would cost the
# server more than the jumps.
pointer_motion() {  # seconds
  local args=() i
  for i in $(seq $(($1 / 3 + 1))); do
    args+=(mousemove 0 $((SH - 1)) sleep 1.5 mousemove $((SW - 1)) $((SH - 1)) sleep 1.5)
  done
  xdotool "${args[@]}" >/dev/null 2>&1
}

rows=()
measure() {  # name still|moving command...
  local name=$1 pointer=$2 n xpid pid mover=""
  shift 2
  xvfb_start "${SW}x${SH}" 90
  [ -z "${WINGABOUT_BENCH_DPI:-}" ] || echo "Xft.dpi: $WINGABOUT_BENCH_DPI" | xrdb -merge
  xdotool mousemove $((SW - 1)) 0  # away from the fly's start and from the cat
  XDG_CONFIG_HOME=$work/config "$@" >"$work/$name.log" 2>&1 &
  pid=$!
  bg_pids+=("$pid")
  sleep 2  # start-up is not the steady state
  local win
  win=$(track_window "$name" "$pid")
  if [ "$pointer" = moving ]; then
    pointer_motion "$((SECONDS_RUN + 2))" &
    mover=$!
    bg_pids+=("$mover")
    sleep 0.5  # the first jump and the cat's waking are not the steady state
  fi

  local c0 x0 t0 last_pos="" pos c_prev c_now x_prev x_now move_ticks=0 move_xticks=0 move_samples=0 samples=0
  c0=$(cpu_ticks "$pid")
  x0=$(cpu_ticks "$xpid")
  t0=$(date +%s%N)
  c_prev=$c0
  x_prev=$x0
  while [ $(($(date +%s%N) - t0)) -lt $((SECONDS_RUN * 1000000000)) ]; do
    sleep 0.25
    [ -n "$win" ] || continue
    pos=$(xwininfo -id "$win" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{print x "," $4}')
    c_now=$(cpu_ticks "$pid")
    x_now=$(cpu_ticks "$xpid")
    if [ -n "$last_pos" ] && [ "$pos" != "$last_pos" ]; then
      move_ticks=$((move_ticks + c_now - c_prev))
      move_xticks=$((move_xticks + x_now - x_prev))
      move_samples=$((move_samples + 1))
    fi
    samples=$((samples + 1))
    c_prev=$c_now
    x_prev=$x_now
    last_pos=$pos
  done
  local secs cpu xcpu hwm moving="—" xmoving="—" share="—"
  secs=$(awk -v a="$t0" -v b="$(date +%s%N)" 'BEGIN{printf "%.2f", (b - a) / 1e9}')
  cpu=$(pct $(($(cpu_ticks "$pid") - c0)) "$secs")
  xcpu=$(pct $(($(cpu_ticks "$xpid") - x0)) "$secs")
  hwm=$(awk -v k="$(hwm_kb "$pid")" 'BEGIN{printf "%.1f", k / 1024}')
  if [ "$samples" -gt 0 ]; then
    share="$((100 * move_samples / samples)) %"
    if [ "$move_samples" -gt 0 ]; then
      moving="$(pct "$move_ticks" "$(awk -v n="$move_samples" 'BEGIN{print n * 0.25}')") %"
      xmoving="$(pct "$move_xticks" "$(awk -v n="$move_samples" 'BEGIN{print n * 0.25}')") %"
    fi
  fi
  stop_bg
  rows+=("| $name | $pointer | $cpu % | $moving | $xcpu % | $xmoving | $share | $hwm MB |")
  echo "${rows[-1]}"
}

header="| program | pointer | CPU, average | CPU, while moving | X server CPU, average | X server CPU, while moving | moved in | peak RSS |"
echo "$header"
for c in "${CANDIDATES[@]}"; do
  case $c in
    wingabout) cmd=("$BIN") ;;
    oneko) cmd=(oneko -time 10000 -speed 2) ;;
    xpenguins) cmd=(xpenguins -m 10) ;;
    *) echo "unknown candidate $c"; exit 1 ;;
  esac
  measure "$c" still "${cmd[@]}"
  measure "$c" moving "${cmd[@]}"
done

[ ${#CANDIDATES[@]} = 3 ] && [ -z "${WINGABOUT_BENCH_DPI:-}" ] || exit 0
out=$root/bench/x11-footprint.md
# The analysis below the table is written by hand; a new run keeps it.
analysis=""
[ -f "$out" ] && analysis=$(sed -n '/^## Analysis/,$p' "$out")
{
  echo "# X11 footprint"
  echo
  echo "Each program for ${SECONDS_RUN} s on its own fresh Xvfb (${SW}x${SH}x24), so the X server's"
  echo "CPU time is the candidate's: the fly, oneko (-time 10000 -speed 2) and xpenguins (-m 10),"
  echo "each made to animate 100 times a second. Pointer \"still\": resting in the top-right corner"
  echo "(the defaults; oneko sleeps). Pointer \"moving\": jumping between the bottom corners every"
  echo "1.5 s, the same for every row (oneko chases it and steps on every tick). CPU is % of one core;"
  echo "\"while moving\" counts only the quarter-second samples in which the window moved (\"moved in\""
  echo "is their share; the fly rests up to 6 s between runs). xpenguins has no window to follow."
  echo
  echo "    bench/x11_footprint.sh ${SECONDS_RUN}"
  echo
  echo "$header"
  echo "|---|---|---|---|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
  echo
  echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores ($(uname -m)); binary $(basename "$BIN"), $(stat -c %s "$BIN") bytes."
  if [ -n "$analysis" ]; then
    echo
    echo "$analysis"
  fi
} >"$out"
echo "written: bench/x11-footprint.md"
