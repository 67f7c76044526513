#!/usr/bin/env bash
# The fly's footprint on X11 beside two other desktop animations, each made
# to animate 100 times a second: oneko (-time 10000 -speed 2) and xpenguins
# (-m 10). Each runs alone on its own fresh Xvfb, one after the other, so
# the X server's CPU time in the window belongs to that candidate.
#
#   bench/x11_footprint.sh [seconds]      (default 30; WINGABOUT_BIN as in the e2e tests)
#
# Per candidate: its CPU time (utime + stime from /proc/<pid>/stat) and the
# X server's over the window, as % of one core; its peak RSS (VmHWM). For
# the fly also the CPU while walking only (it rests between runs), from
# quarter-second samples of its position. Writes bench/x11-footprint.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BIN=${WINGABOUT_BIN:-$root/build/linux/wingabout}
SECONDS_RUN=${1:-30}
HZ=$(getconf CLK_TCK)
export PATH=$PATH:/usr/games  # where Debian puts oneko
tmp=$(mktemp -d /tmp/wingabout-bench.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

for tool in Xvfb xdpyinfo xdotool xwininfo oneko xpenguins; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh test)"; exit 1; }
done
[ -x "$BIN" ] || { echo "$BIN is not built"; exit 1; }

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hwm_kb() { awk '/^VmHWM/{print $2}' "/proc/$1/status"; }
pct() { awk -v t="$1" -v hz="$HZ" -v s="$2" 'BEGIN{printf "%.2f", 100 * t / hz / s}'; }

rows=()
measure() {  # name command...
  local name=$1 n=90 xvfb pid
  shift
  while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp -noreset >"$tmp/xvfb.log" 2>&1 &
  xvfb=$!
  pids+=("$xvfb")
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdotool mousemove 1279 0  # the pointer away from the fly's start
  XDG_CONFIG_HOME=$tmp/config "$@" >"$tmp/$name.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  sleep 2  # start-up is not the steady state
  local win=""
  [ "$name" = wingabout ] && win=$(xdotool search --all --pid "$pid" --classname '^fly$' | head -1)

  local c0 x0 t0 last_pos pos c_prev c_now x_prev x_now walk_ticks=0 walk_xticks=0 walk_samples=0 samples=0
  c0=$(cpu_ticks "$pid")
  x0=$(cpu_ticks "$xvfb")
  t0=$(date +%s%N)
  c_prev=$c0
  x_prev=$x0
  last_pos=""
  while [ $(($(date +%s%N) - t0)) -lt $((SECONDS_RUN * 1000000000)) ]; do
    sleep 0.25
    if [ -n "$win" ]; then
      pos=$(xwininfo -id "$win" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{print x "," $4}')
      c_now=$(cpu_ticks "$pid")
      x_now=$(cpu_ticks "$xvfb")
      if [ -n "$last_pos" ] && [ "$pos" != "$last_pos" ]; then
        walk_ticks=$((walk_ticks + c_now - c_prev))
        walk_xticks=$((walk_xticks + x_now - x_prev))
        walk_samples=$((walk_samples + 1))
      fi
      samples=$((samples + 1))
      c_prev=$c_now
      x_prev=$x_now
      last_pos=$pos
    fi
  done
  local secs cpu xcpu walking="" xwalking="" walk_share=""
  secs=$(awk -v a="$t0" -v b="$(date +%s%N)" 'BEGIN{printf "%.2f", (b - a) / 1e9}')
  cpu=$(pct $(($(cpu_ticks "$pid") - c0)) "$secs")
  xcpu=$(pct $(($(cpu_ticks "$xvfb") - x0)) "$secs")
  local hwm
  hwm=$(awk -v k="$(hwm_kb "$pid")" 'BEGIN{printf "%.1f", k / 1024}')
  if [ -n "$win" ] && [ "$walk_samples" -gt 0 ]; then
    walking=$(pct "$walk_ticks" "$(awk -v n="$walk_samples" 'BEGIN{print n * 0.25}')")
    xwalking=$(pct "$walk_xticks" "$(awk -v n="$walk_samples" 'BEGIN{print n * 0.25}')")
    walk_share=$((100 * walk_samples / samples))
  fi
  kill "$pid" "$xvfb" 2>/dev/null || true
  wait "$pid" "$xvfb" 2>/dev/null || true
  local walk_cell="—"
  [ -n "$walking" ] && walk_cell="$walking % (walked ${walk_share} % of the time)"
  local xcell="$xcpu %"
  [ -n "$xwalking" ] && xcell="$xcpu % ($xwalking % while walking)"
  rows+=("| $name | $cpu % | $walk_cell | $xcell | $hwm MB |")
  echo "${rows[-1]}"
}

echo "| program | CPU, average | CPU, while walking | X server CPU | peak RSS |"
measure wingabout "$BIN"
measure oneko oneko -time 10000 -speed 2
measure xpenguins xpenguins -m 10

{
  echo "# X11 footprint"
  echo
  echo "One fly walking for ${SECONDS_RUN} s on Xvfb (1280x720x24, pointer kept away), beside oneko and"
  echo "xpenguins at their defaults made to animate 100 times a second. Each ran alone on a fresh"
  echo "Xvfb, so the X server's CPU time is the candidate's. CPU is % of one core."
  echo
  echo "    bench/x11_footprint.sh ${SECONDS_RUN}"
  echo
  echo "| program | CPU, average | CPU, while walking | X server CPU | peak RSS |"
  echo "|---|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
  echo
  echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores ($(uname -m)); binary $(basename "$BIN"), $(stat -c %s "$BIN") bytes."
  echo "The fly rests between runs (up to 6 s), so its average includes rests; the walking column"
  echo "counts only quarter-second samples in which its window moved."
} >"$root/bench/x11-footprint.md"
echo "written: bench/x11-footprint.md"
