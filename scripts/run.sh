#!/usr/bin/env bash
# Builds the Linux program and runs the fly.
#
#   scripts/run.sh
#
# With $DISPLAY set the fly starts on that display (and this script waits for
# it). Without one it runs the fly on a virtual display for a few seconds and
# writes a screenshot (out/wingabout.png) and a short animation
# (out/wingabout.gif) of it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh build
cmake --preset linux
cmake --build --preset linux --target wingabout
bin=$root/build/linux/wingabout

if [ -n "${DISPLAY:-}" ]; then
  exec "$bin"
fi

# --- no display: record the fly on Xvfb ----------------------------------------
scripts/install-deps.sh run   # Xvfb, xdotool, ImageMagick: no Wine
out=$root/out
mkdir -p "$out"
tmp=$(mktemp -d /tmp/wingabout-run.XXXXXX)
n=77
while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
# With a cookie of its own: without one any local user could connect to the
# display, watch it and type into it. Only this script's clients hold it.
export XAUTHORITY=$tmp/Xauthority
: >"$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add ":$n" . "$(mcookie)"
Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp -noreset -auth "$XAUTHORITY" >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
fly=
cleanup() {
  [ -n "$fly" ] && kill "$fly" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
export DISPLAY=":$n"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start: $(cat "$tmp/xvfb.log")"; exit 1; }
xsetroot -solid '#3070b0'
xdotool mousemove 0 0

# A config of its own, so the recording leaves no autostart entry behind.
XDG_CONFIG_HOME=$tmp/config "$bin" &
fly=$!
win=
for _ in $(seq 50); do
  win=$(xdotool search --all --pid "$fly" --classname '^fly$' 2>/dev/null | head -1) && [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "the fly did not appear"; exit 1; }

# Wait until it walks, then film the screen for ~3 s: it crosses a few
# hundred pixels a second, so nothing smaller keeps it in the picture.
start=$(xwininfo -id "$win" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{print x, $4}')
for _ in $(seq 80); do
  [ "$(xwininfo -id "$win" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{print x, $4}')" != "$start" ] && break
  sleep 0.1
done
t0=$(date +%s%N)
for i in $(seq -w 0 35); do
  import -window root -resize 75% "$tmp/f$i.png"
done
# Play it back at the speed it was taken.
delay=$((($(date +%s%N) - t0) / 36 / 10000000))
convert -delay "$((delay > 2 ? delay : 2))" -loop 0 "$tmp"/f*.png "$out/wingabout.gif"
import -window root "$out/wingabout.png"
echo "screenshot: $out/wingabout.png"
echo "animation:  $out/wingabout.gif"
