# Shared by the start-up benches: an Xvfb of the bench's own and the timer of
# first maps. Sourced, not run.
#
#   bench_xvfb WxH         starts it on the first free display, exports DISPLAY
#                          and sets xpid; fails when it does not answer within 5 s
#   bench_xvfb_stop        ends it, if it was started
#   bench_first_map DIR    builds bench/first_map.c into DIR/first_map
#   bench_row LABEL BYTES TIMES RSS96 RSS192
#                          prints a build's table row: its size, the median,
#                          least and most of the start-up times in file TIMES
#                          (ms, one a line), and two peak RSS figures in kB
bench_xvfb() {
  local n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 "$1x24" -nolisten tcp -noreset >/dev/null 2>&1 &
  xpid=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "Xvfb did not start on :$n" >&2
  return 1
}

bench_xvfb_stop() {
  [ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  return 0
}

bench_first_map() {
  cc -O2 -o "$1/first_map" "$root/bench/first_map.c" $(pkg-config --cflags --libs x11)
}

# Median of numbers on stdin.
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

bench_row() {
  local med lo hi
  med=$(median <"$3")
  lo=$(sort -n "$3" | head -1)
  hi=$(sort -n "$3" | tail -1)
  awk -v l="$1" -v s="$2" -v m="$med" -v lo="$lo" -v hi="$hi" -v a="$4" -v b="$5" \
    'BEGIN {printf "| %s | %d bytes | %s ms | %s ms | %s ms | %.1f MB | %.1f MB |\n", l, s, m, lo, hi, a / 1024, b / 1024}'
}
