#!/usr/bin/env bash
# What the whole desktop pays for a walking fly, beside oneko at the same
# 100 steps a second: on a fresh Xvfb with picom (`--backend xrender`) per
# round, each program alone, rounds alternating (fly, oneko, fly, oneko...).
# The pointer jumps between the bottom corners every 1.5 s so that oneko
# chases it. Every quarter second the CPU of the program, the X server and
# picom is read, and the program's window's place; only the samples in which
# the window moved count ("while moving"), so the fly's rests do not flatter
# it. Then a bare Xvfb (no picom) the same way, for the X server alone.
#
#   bench/desktop_cost.sh [seconds] [rounds]    30 s and 2 rounds by default;
#                                               WINGABOUT_BIN as in the e2e tests
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BIN=$(readlink -f "${WINGABOUT_BIN:-$root/build/linux/wingabout}")
RUN=${1:-30}
ROUNDS=${2:-2}
HZ=$(getconf CLK_TCK)
# Debian puts oneko with the games.
PATH=$PATH:/usr/games
. "$root/tests/e2e/lib/suite.sh"
. "$root/tests/e2e/lib/display.sh"
suite_begin desktopbench
require_tools Xvfb xdpyinfo xdotool xwininfo picom oneko

# One round: prints "program-ticks xserver-ticks picom-ticks moving-samples".
round() {  # fly|oneko picom|bare
  local n xpid prog comp=0 w pointer
  xvfb_start 1280x720 150
  if [ "$2" = picom ]; then
    picom_start || true
    comp=$picom_pid
  fi
  xdotool mousemove 10 710
  mkdir -p "$work/cfg"
  if [ "$1" = fly ]; then
    XDG_CONFIG_HOME=$work/cfg "$BIN" >/dev/null 2>&1 &
    prog=$!
    bg_pids+=("$prog")
    sleep 1
    w=$(xdotool search --pid "$prog" 2>/dev/null | head -1)
  else
    oneko -time 10000 -speed 2 >/dev/null 2>&1 &
    prog=$!
    bg_pids+=("$prog")
    sleep 1
    w=$(xdotool search --name '^oneko$' 2>/dev/null | head -1)
  fi
  local last="" now p0 x0 c0 p1 x1 c1 sp=0 sx=0 sc=0 moving=0 i
  for i in $(seq $((RUN * 4))); do
    [ $((i % 6)) = 0 ] && { pointer=$([ $((i / 6 % 2)) = 0 ] && echo 10 || echo 1270); xdotool mousemove "$pointer" 710; }
    p0=$(cpu_ticks "$prog") x0=$(cpu_ticks "$xpid") c0=$([ "$comp" = 0 ] && echo 0 || cpu_ticks "$comp")
    sleep 0.25
    p1=$(cpu_ticks "$prog") x1=$(cpu_ticks "$xpid") c1=$([ "$comp" = 0 ] && echo 0 || cpu_ticks "$comp")
    now=$(xwininfo -id "$w" 2>/dev/null | awk '/Absolute upper-left/ {printf "%s,", $NF}')
    if [ -n "$last" ] && [ "$now" != "$last" ]; then
      moving=$((moving + 1)) sp=$((sp + p1 - p0)) sx=$((sx + x1 - x0)) sc=$((sc + c1 - c0))
    fi
    last=$now
  done
  echo "$sp $sx $sc $moving"
  stop_bg
}

pct() { awk -v t="$1" -v n="$2" -v hz="$HZ" 'BEGIN {printf "%.2f", n ? 100 * t / hz / (n / 4) : 0}'; }

declare -A P X C M
for setup in picom bare; do
  for prog in fly oneko; do P[$setup$prog]=0 X[$setup$prog]=0 C[$setup$prog]=0 M[$setup$prog]=0; done
  for r in $(seq "$ROUNDS"); do
    for prog in fly oneko; do
      read -r p x c m < <(round "$prog" "$setup")
      P[$setup$prog]=$((P[$setup$prog] + p)) X[$setup$prog]=$((X[$setup$prog] + x))
      C[$setup$prog]=$((C[$setup$prog] + c)) M[$setup$prog]=$((M[$setup$prog] + m))
    done
  done
done
echo "$ROUNDS x $RUN s each, alternating; CPU in % of one core while the window moved"
echo
echo "| setup | program | samples moving | program | X server | picom | whole desktop |"
echo "|---|---|---:|---:|---:|---:|---:|"
for setup in picom bare; do
  for prog in fly oneko; do
    k=$setup$prog
    printf '| %s | %s | %d | %s %% | %s %% | %s %% | %s %% |\n' "$setup" "$prog" "${M[$k]}" "$(pct "${P[$k]}" "${M[$k]}")" \
      "$(pct "${X[$k]}" "${M[$k]}")" "$(pct "${C[$k]}" "${M[$k]}")" "$(pct $((P[$k] + X[$k] + C[$k])) "${M[$k]}")"
  done
done
ratio() { awk -v a="$1" -v am="$2" -v b="$3" -v bm="$4" 'BEGIN {printf "%.2f", (a / am) / (b / bm)}'; }
echo
echo "fly / oneko under picom: whole desktop $(ratio $((P[picomfly] + X[picomfly] + C[picomfly])) "${M[picomfly]}" \
  $((P[picomoneko] + X[picomoneko] + C[picomoneko])) "${M[picomoneko]}") x, the program's own $(ratio "${P[picomfly]}" \
  "${M[picomfly]}" "${P[picomoneko]}" "${M[picomoneko]}") x; on a bare Xvfb the X server's $(ratio "${X[barefly]}" \
  "${M[barefly]}" "${X[bareoneko]}" "${M[bareoneko]}") x"
