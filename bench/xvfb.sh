# Shared by the start-up benches: an Xvfb of the bench's own and the timer of
# first maps. Sourced, not run.
#
#   bench_xvfb WxH         starts it on the first free display, exports DISPLAY
#                          and sets xpid; fails when it does not answer within 5 s
#   bench_xvfb_stop        ends it, if it was started
#   bench_first_map DIR    builds bench/first_map.c into DIR/first_map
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
