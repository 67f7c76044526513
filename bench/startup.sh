#!/usr/bin/env bash
# Start-up time and size of the Linux program, and its peak RSS after 10 s
# of walking at 96 and at 192 DPI, for one or more builds side by side (for
# example before and after a change that adds to what the program carries).
#
#   bench/startup.sh [runs] [label=binary ...]
#       runs defaults to 20; the builds to "this=build/linux/wingabout".
#
# Start-up is the time from the fork to the first map of the fly's window
# (bench/first_map.c, built here with cc), on a bare Xvfb of its own, each
# run with an empty settings folder. Sizes are of a stripped copy.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${1:-20}
shift || true
BUILDS=("$@")
[ ${#BUILDS[@]} -gt 0 ] || BUILDS=("this=$root/build/linux/wingabout")
. "$root/tests/e2e/lib/suite.sh"
. "$root/tests/e2e/lib/display.sh"
. "$root/bench/first_map.sh"
suite_begin startup
require_tools Xvfb xdpyinfo xrdb cc pkg-config strip

bench_first_map "$work"
xvfb_start 1280x720 90

# Peak RSS in kB after 10 s of walking at a DPI ("" for none).
peak_rss() {  # binary dpi
  if [ -n "$2" ]; then echo "Xft.dpi: $2" | xrdb -load -; else xrdb -load /dev/null; fi
  XDG_CONFIG_HOME=$(mktemp -d "$work/cfg.XXXXXX") "$1" >/dev/null 2>&1 &
  local pid=$! rss
  sleep 10
  rss=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$rss"
}

# The builds take turns run by run, so a busy moment of the machine falls on
# all of them alike.
for i in "${!BUILDS[@]}"; do : >"$work/times.$i"; done
xrdb -load /dev/null
for _ in $(seq "$RUNS"); do
  for i in "${!BUILDS[@]}"; do
    bin=$(readlink -f "${BUILDS[$i]#*=}")
    XDG_CONFIG_HOME=$(mktemp -d "$work/cfg.XXXXXX") "$work/first_map" "$bin" >>"$work/times.$i"
  done
done

echo "| build | stripped size | first map, median of $RUNS | min | max | peak RSS, 96 DPI | peak RSS, 192 DPI |"
echo "|---|---:|---:|---:|---:|---:|---:|"
for i in "${!BUILDS[@]}"; do
  label=${BUILDS[$i]%%=*}
  bin=$(readlink -f "${BUILDS[$i]#*=}")
  strip -o "$work/stripped" "$bin"
  size=$(stat -c %s "$work/stripped")
  rss96=$(peak_rss "$bin" "")
  rss192=$(peak_rss "$bin" 192)
  bench_row "$label" "$size" "$work/times.$i" "$rss96" "$rss192"
done
