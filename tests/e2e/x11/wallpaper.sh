#!/usr/bin/env bash
# End to end: on an X server with no compositor (a bare i3, xmonad or bspwm
# desktop) the fly's soft pixels (its wings' edges, the fur of its legs) are
# blended with the wallpaper beneath it, over a light one and a dark one,
# as a compositor would blend them: none comes out as its premultiplied,
# darkened colour. The wallpaper is set as feh and hsetroot set it
# (_XROOTPMAP_ID); without one the fly shows them as before (run.sh).
#
#   tests/e2e/x11/wallpaper.sh
#
# WINGABOUT_BIN defaults to build/linux/wingabout; WINGABOUT_E2E_SHOTS=DIR
# keeps the screenshots.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
BIN=${WINGABOUT_BIN:-$root/build/linux/wingabout}
SHOTS=${WINGABOUT_E2E_SHOTS:-}
FRAMES_DIR=$root/resources/frames
SW=800
SH=600

. "$here/../lib/suite.sh"
. "$here/../lib/display.sh"
. "$here/../lib/windows.sh"
. "$here/flies.sh"
suite_begin wallpaper
at_exit kill_flies
suite_needs Xvfb xdotool xwininfo xdpyinfo cc import convert mogrify python3 pgrep
if [ ! -x "$BIN" ]; then
  fail "binary" "$BIN is not built"
  finish
fi
BIN=$(readlink -f "$BIN")
[ -n "$SHOTS" ] && mkdir -p "$SHOTS"
if ! cc -o "$work/wallpaper" "$here/wallpaper.c" -lX11 2>"$work/cc.log"; then
  fail "the wallpaper tool builds" "$(head -3 "$work/cc.log")"
  finish
fi
mkdir -p "$work/frames"
mogrify -path "$work/frames" -format rgba "$FRAMES_DIR"/*.png
xvfb_start "${SW}x${SH}" 95 || { fail "display" "no Xvfb answered"; finish; }

for wall in e8e4d8:light 1c2430:dark; do
  colour=${wall%%:*}
  name=${wall#*:}
  "$work/wallpaper" "$colour"
  start_fly --config new
  if ! WIN=$(find_window "$FLY" fly); then
    fail "$name wallpaper: the fly appears" "$(tail -3 "$work/fly.log")"
    continue
  fi
  whole=0
  for _ in $(seq 10); do
    freeze "$WIN" 30 && geometry "$WIN" && [ "$GX" -ge 0 ] && [ "$GY" -ge 0 ] && [ $((GX + 60)) -le $SW ] &&
      [ $((GY + 60)) -le $SH ] && { whole=1; break; }
    sleep 1
  done
  if [ "$whole" = 0 ]; then
    fail "$name wallpaper: soft pixels blended with it" "could not hold the fly still on the screen"
  else
    # The pointer leaves the fly's square before the picture is taken.
    pointer_to 0 0
    import -window root "$work/$name.png"
    convert "$work/$name.png" -crop "60x60+$GX+$GY" +repage "rgb:$work/crop.rgb"
    [ -n "$SHOTS" ] && convert "$work/$name.png" -crop "180x180+$((GX - 60))+$((GY - 60))" +repage -scale 200% \
      "$SHOTS/fly-over-$name-wallpaper.png"
    under=$(convert xc:"#$colour" -format '%[fx:int(255*r+.5)],%[fx:int(255*g+.5)],%[fx:int(255*b+.5)]' info:)
    if out=$(python3 "$here/frame_match.py" "$work/crop.rgb" "$work/frames" "$under" blend); then
      pass "$name wallpaper: the fly's soft pixels are blended with it ($out)"
    else
      fail "$name wallpaper: the fly's soft pixels are blended with it" "$out"
    fi
  fi
  kill -TERM "$FLY" 2>/dev/null
  wait_exit "$FLY" 5
done
finish
