#!/usr/bin/env bash
# What many flies cost an X server: 0, 16 and 64 flies (64 is the most one
# display takes) walking on a fresh Xvfb, bare and under picom. Not part of
# the tests: run by hand, and its table goes into bench/README.md.
#
#   bench/many_flies.sh [seconds] [counts]     defaults: 30 s, "0 16 64"
#       WINGABOUT_BIN as in the e2e tests; WINGABOUT_BENCH_PICOM=0 skips picom;
#       WINGABOUT_CLOSE_BIN closes the flies (default WINGABOUT_BIN): flies of a
#       build without --close-all end with the Xvfb.
#
# Each row: a fresh 1920 x 1080 Xvfb (and picom), the flies started with
# "add", 10 s to settle, then the window of `seconds`: the X server's resident
# size (VmRSS) at its end and its CPU time (utime + stime) over it, the
# flies' CPU time added up, the compositor's, and the clients connected to
# the server. At the end `wingabout --close-all` closes the flies, timed, and
# their counts tell how many windows OnTop's looks at the stack asked about.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BIN=${WINGABOUT_BIN:-$root/build/linux/wingabout}
RUN=${1:-30}
COUNTS=${2:-0 16 64}
HZ=$(getconf CLK_TCK)
. "$root/tests/e2e/lib/suite.sh"
. "$root/tests/e2e/lib/display.sh"
suite_begin many
require_tools Xvfb xdpyinfo ss
[ -x "$BIN" ] || { echo "$BIN is not built"; exit 1; }

rss_kb() { awk '/^VmRSS/{print $2}' "/proc/$1/status"; }
pct() { awk -v t="$1" -v hz="$HZ" -v s="$RUN" 'BEGIN {printf "%.1f", 100 * t / hz / s}'; }
# Connections to the server's socket: its clients (the listening socket aside).
clients() {
  ss -xH | awk -v a="@/tmp/.X11-unix/X$1" -v b="/tmp/.X11-unix/X$1" '$2 == "ESTAB" && ($5 == a || $5 == b)' | wc -l
}

measure() {  # setup flies
  local n xpid cpid= i p flies=() x0 x1 c0=0 c1=0 f0=0 f1=0 rss count t0 closed
  xvfb_start 1920x1080 130
  if [ "$1" = picom ]; then
    picom_start || true
    cpid=$picom_pid
  fi
  export XDG_RUNTIME_DIR=$work/run.$1.$2 XDG_CONFIG_HOME=$work/config.$1.$2
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  for i in $(seq "$2"); do
    WINGABOUT_X11_STATS=$work/stats.$1.$2.$i "$BIN" add >>"$work/flies.log" 2>&1 &
    flies+=($!)
  done
  sleep 10
  count=$(clients "$n")
  x0=$(cpu_ticks "$xpid")
  [ -n "$cpid" ] && c0=$(cpu_ticks "$cpid")
  for p in "${flies[@]}"; do f0=$((f0 + $(cpu_ticks "$p"))); done
  sleep "$RUN"
  x1=$(cpu_ticks "$xpid")
  [ -n "$cpid" ] && c1=$(cpu_ticks "$cpid")
  for p in "${flies[@]}"; do f1=$((f1 + $(cpu_ticks "$p"))); done
  rss=$(rss_kb "$xpid")
  t0=$(date +%s%N)
  closed=$("${WINGABOUT_CLOSE_BIN:-$BIN}" --close-all 2>&1 | tr -d '\n')
  local took=$((($(date +%s%N) - t0) / 1000000)) asked
  # Windows OnTop's looks at the stack asked about, per look (a build
  # without the counts writes none).
  sleep 1
  asked=$({ cat "$work"/stats."$1.$2".* 2>/dev/null || true; } | tr ' ' '\n' |
    awk -F= '$1 == "looks" {l += $2} $1 == "asked" {a += $2} END {if (l) printf "%.2f (%d looks)", a / l, l; else print "-"}')
  printf '| %s | %d | %d | %.1f MB | %s %% | %s | %s %% | %s | %s (%d ms) |\n' "$1" "$2" "$count" \
    "$(awk -v k="$rss" 'BEGIN {print k / 1024}')" "$(pct $((x1 - x0)))" \
    "$([ -n "$cpid" ] && echo "$(pct $((c1 - c0))) %" || echo -)" "$(pct $((f1 - f0)))" "$asked" "$closed" "$took"
  stop_bg
}

echo "many_flies: ${RUN} s a row, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg) ($(date -u +%H:%M:%S) UTC)" >&2
echo "| X server | flies | X clients | X server RSS | X server CPU | picom CPU | flies' CPU (sum) | windows asked per stack look | --close-all |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---|"
setups=(bare)
[ "${WINGABOUT_BENCH_PICOM:-1}" = 1 ] && command -v picom >/dev/null && setups+=(picom)
for setup in "${setups[@]}"; do
  for count in $COUNTS; do measure "$setup" "$count"; done
done
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
