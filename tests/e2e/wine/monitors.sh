#!/usr/bin/env bash
# The Windows program on two monitors: Wingabout.exe under Wine on Xorg with
# the dummy video driver, whose two lit outputs Wine reports as two monitors
# (1920x1080 primary, 1280x1024 right of it, tops aligned). The first fly
# starts at the primary's centre; among several flies none ever stands in
# the strip no monitor shows, and some fly crosses to the second monitor;
# when the second monitor goes off, every fly is visible again, soon (the
# check prints how long it took; bench/reaction.sh gathers those times).
#
#   tests/e2e/wine/monitors.sh      (after cmake --build --preset win32)
#
# Where 32-bit code cannot run: WINGABOUT_WIN_BUILD=build/win64 WINGABOUT_WINEARCH=win64
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$here/common.sh"

exe=${WINGABOUT_EXE:-${WINGABOUT_WIN_BUILD:-$root/build/win32}/Wingabout.exe}
probe_exe=${WINGABOUT_PROBE:-${WINGABOUT_WIN_BUILD:-$root/build/win32}/tests/wingabout_probe.exe}
suite_begin wine-monitors
suite_needs wine wineboot wineserver Xorg xrandr xdpyinfo xdotool xwininfo xev xsetroot python3
wine_needs "$exe" "$probe_exe"

# --- Xorg with the dummy driver, two outputs lit --------------------------------------
xorg_dummy_start 91 || { fail "display" "Xorg did not start, or xrandr could not light DUMMY0 and DUMMY1"; finish; }
# NOTE: Wine reads the outputs without asking the server to probe them, and
# until something has, the dummy driver's second output counts as unplugged
# there: Wine would report one monitor. A full query probes them, as any
# desktop's display settings do.
xrandr --query >/dev/null
xsetroot -solid '#3a6ea5' 2>/dev/null
xdotool mousemove 0 0
wine_prefix "$work"
folder="WingaboutMonitors$$"
mkdir -p "$WINEPREFIX/drive_c/$folder"
cp "$exe" "$WINEPREFIX/drive_c/$folder/Wingabout.exe"
winexe="C:\\$folder\\Wingabout.exe"
cp "$probe_exe" "$WINEPREFIX/drive_c/$folder/probe.exe"

# --- what Wine makes of the two outputs ------------------------------------------------
wine_monitors=$(wine "C:\\$folder\\probe.exe" monitors 2>/dev/null | tr -d '\r')
if [ "$wine_monitors" = "$(printf '0 0 1920 1080 0 0 1920 1080 1\n1920 0 3200 1024 1920 0 3200 1024 0')" ]; then
  pass "Wine reports both monitors"
else
  fail "Wine reports both monitors" "$(tr '\n' ';' <<<"$wine_monitors")"
fi

# The flies' windows (no WM here: children of the root), "x y window" each.
fly_positions() {
  xwininfo -root -children 2>/dev/null |
    sed -nE 's/^ *(0x[0-9a-f]+) "frmMain".* +60x60[+-]-?[0-9]+[+-]-?[0-9]+ +\+(-?[0-9]+)\+(-?[0-9]+).*/\2 \3 \1/p'
}

# The body (the 20x20 middle of the 60x60 window) of every sample inside
# the union of the rectangles ("l,t,r,b"); prints a summary, with the flies
# seen on the second monitor and those that crossed its seam at x = 1920.
check_inside() {  # file areas...
  python3 "$here/../lib/inside.py" "$1" --seam 1920 "${@:2}"
}

# --- the first fly starts at the primary's centre -------------------------------------
xev -root -event substructure >"$work/xev.log" 2>&1 &
xev_pid=$!
sleep 0.3
wine "$winexe" >/dev/null 2>&1 &
for _ in $(seq 300); do [ -n "$(fly_positions)" ] && break; sleep 0.1; done
sleep 0.3
kill "$xev_pid"; wait "$xev_pid" 2>/dev/null
first=$(grep -oE '\(-?[0-9]+,-?[0-9]+\), width 60, height 60' "$work/xev.log" | head -1)
if [ "$first" = "(960,540), width 60, height 60" ]; then
  pass "starts at the primary monitor's centre, not the desktop's (1600,540)"
else
  fail "starts at the primary monitor's centre" "first ${first:-none}"
fi

# --- several flies walk both monitors ---------------------------------------------------
for _ in $(seq 7); do wine "$winexe" add >/dev/null 2>&1 & done
for _ in $(seq 200); do [ "$(fly_positions | wc -l)" -ge 8 ] && break; sleep 0.1; done
: >"$work/samples"
# 25 s at least; then on, up to a minute, until some fly has crossed the seam
# (the flies walk at random: most runs see a crossing well within 25 s).
begin=$SECONDS
while :; do
  end=$((SECONDS + 5))
  while [ $SECONDS -lt $end ]; do fly_positions >>"$work/samples"; sleep 0.05; done
  out=$(check_inside "$work/samples" 0,0,1920,1080 1920,0,3200,1024)
  rc=$?
  [ $((SECONDS - begin)) -ge 25 ] || continue
  case "$out" in *", 0 crossed"*) [ $((SECONDS - begin)) -lt 60 ] && continue ;; esac
  break
done
if [ $rc = 0 ]; then
  pass "8 flies for $((SECONDS - begin)) s: never in the dead strip ($out)"
else
  fail "never in the dead strip" "$out"
fi
case "$out" in
  *", 0 crossed"*) fail "some fly crosses to the other monitor" "$out" ;;
  *) pass "some fly crosses to the other monitor ($out)" ;;
esac

# --- the second monitor goes off --------------------------------------------------------------
on_second=0
for _ in $(seq 100); do
  fly_positions | awk '$1 + 20 > 1960 { found = 1 } END { exit !found }' && { on_second=1; break; }
  sleep 0.1
done
[ $on_second = 1 ] || fail "a fly on the second monitor" "none in 10 s"
xrandr --output DUMMY1 --off
start=$(date +%s%N)
while :; do
  now=$(date +%s%N)
  fly_positions | awk '{ if ($1 + 20 >= 1920 || $2 + 20 >= 1080) lost = 1 } END { exit lost }' && ok=1 || ok=0
  if [ $ok = 1 ]; then
    pass "a monitor that goes away: every fly visible after $(((now - start) / 1000000)) ms"
    break
  fi
  if [ $((now - start)) -gt $((REACT_MS * 1000000)) ]; then
    fail "a monitor that goes away" "after $REACT_MS ms: $(fly_positions | tr '\n' ';')"
    break
  fi
  sleep 0.02
done

finish
