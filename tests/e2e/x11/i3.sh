#!/usr/bin/env bash
# End-to-end tests of the Linux program under a tiling window manager (i3 on
# Xvfb): the fly is never tiled and is on every workspace; its window and its
# message box carry what window managers and pagers read.
#
#   tests/e2e/x11/i3.sh            WINGABOUT_BIN defaults to build/linux/wingabout
#
# Prints one line per check and ends with "N passed, M failed"; exits
# non-zero on any failure. With CI=true missing tools are a failure.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
BIN=${WINGABOUT_BIN:-$root/build/linux/wingabout}
. "$here/../lib/suite.sh"
. "$here/../lib/display.sh"
. "$here/../lib/windows.sh"
suite_begin i3
label=i3
suite_needs Xvfb i3 i3-msg xdotool xwininfo xprop xdpyinfo python3
[ -x "$BIN" ] || { fail "binary" "$BIN is not built"; finish; }

xvfb_start 1280x720 90 || { fail "display" "no Xvfb answered"; finish; }
printf 'font pango:DejaVu Sans 8\nipc-socket %s/i3.sock\n' "$work" >"$work/i3.conf"
i3 -c "$work/i3.conf" >"$work/i3.log" 2>&1 &
bg_pids+=($!)
export I3SOCK=$work/i3.sock
for _ in $(seq 50); do i3-msg -t get_version >/dev/null 2>&1 && break; sleep 0.1; done

# Where i3's layout tree holds a window: tiled, floating, or absent.
i3_place() {  # window
  i3-msg -t get_tree | python3 -c '
import json, sys
want = int(sys.argv[1])
def walk(node, floating):
    if node.get("window") == want:
        return "floating" if floating else "tiled"
    for child in node.get("nodes", []):
        r = walk(child, floating)
        if r: return r
    for child in node.get("floating_nodes", []):
        r = walk(child, True)
        if r: return r
    return None
print(walk(json.load(sys.stdin), False) or "absent")' "$(($1))"
}

cfg=$(mktemp -d "$work/config.XXXXXX")
XDG_CONFIG_HOME=$cfg "$BIN" >>"$work/fly.log" 2>&1 &
FLY=$!
bg_pids+=("$FLY")
win=$(find_window "$FLY" fly) || { fail "the fly appears" "no window"; finish; }
sleep 0.5

place=$(i3_place "$win")
geometry "$win"
geo="${GW}x$GH"
[ "$place" != tiled ] && [ "$geo" = 60x60 ] && pass "the fly is never tiled ($place in i3's tree, $geo)" ||
  fail "the fly is never tiled" "$place, $geo"

# Every workspace: it stays shown and walks on after a switch.
i3-msg -q workspace 2
sleep 0.5
moved=no
moves_within "$win" "$(position "$win")" 12 && moved=yes
viewable "$win" && [ "$moved" = yes ] && pass "on another workspace it is shown and walks" ||
  fail "on another workspace it is shown and walks" "viewable: $(viewable "$win" && echo yes || echo no), moved: $moved"
i3-msg -q workspace 1

props=$(xprop -id "$win" _NET_WM_DESKTOP _NET_WM_STATE _NET_WM_ICON WM_NORMAL_HINTS 2>&1)
if grep -q '_NET_WM_DESKTOP(CARDINAL) = 4294967295' <<<"$props" && grep -q '_NET_WM_STATE_STICKY' <<<"$props" &&
   grep -q 'Icon (32 x 32)' <<<"$props" && grep -q 'minimum size: 60 by 60' <<<"$props" &&
   grep -q 'maximum size: 60 by 60' <<<"$props"; then
  pass "it says: every desktop, sticky, its 32x32 icon, a fixed 60x60 size"
else
  fail "it says: every desktop, sticky, its 32x32 icon, a fixed 60x60 size" "$(grep -v '^\s*[0-9a-f]*[ ,]*$' <<<"$props" | head -12 | tr '\n' ' ')"
fi
kill -TERM "$FLY"
wait "$FLY" 2>/dev/null

# A message box is a dialog of a fixed size, which i3 floats.
cfg=$(mktemp -d "$work/config.XXXXXX")
mkdir -p "$cfg/wingabout"
printf 'OnTop=garbage\n' >"$cfg/wingabout/wingabout.conf"
XDG_CONFIG_HOME=$cfg "$BIN" >>"$work/fly.log" 2>&1 &
FLY=$!
bg_pids+=("$FLY")
if msg=$(find_window "$FLY" message); then
  sleep 0.5
  place=$(i3_place "$msg")
  props=$(xprop -id "$msg" _NET_WM_WINDOW_TYPE _NET_WM_ICON WM_NORMAL_HINTS 2>&1)
  minsz=$(sed -n 's/.*minimum size: \(.*\)/\1/p' <<<"$props")
  maxsz=$(sed -n 's/.*maximum size: \(.*\)/\1/p' <<<"$props")
  if [ "$place" = floating ] && grep -q '_NET_WM_WINDOW_TYPE_DIALOG' <<<"$props" && grep -q 'Icon (32 x 32)' <<<"$props" &&
     [ -n "$minsz" ] && [ "$minsz" = "$maxsz" ]; then
    pass "a message box is a fixed-size dialog with the icon, floating"
  else
    fail "a message box is a fixed-size dialog with the icon, floating" "$place, min $minsz, max $maxsz"
  fi
else
  fail "a message box is a fixed-size dialog with the icon, floating" "no message window"
fi
kill -TERM "$FLY"
wait "$FLY" 2>/dev/null
finish
