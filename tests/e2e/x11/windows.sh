# Shared by the X11 and Wayland suites: finding a window of ours and reading
# its place. Sourced, not run.

# The first window of a process with that instance name ("fly", "menu",
# "message"); waits up to tries tenths of a second.
find_window() {  # pid instance [tries]
  local w
  for _ in $(seq "${3:-50}"); do
    w=$(xdotool search --all --pid "$1" --classname "^$2\$" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}

# A window's place and size into GX GY GW GH (all empty for an empty id).
geometry() {  # window -> GX GY GW GH
  # xwininfo without a window id waits for a click on one: never call it so.
  [ -n "$1" ] || { GX= GY= GW= GH=; return 1; }
  eval "$(xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/{print "GX="$4} /Absolute upper-left Y/{print "GY="$4}
                                             /^ *Width/{print "GW="$2} /^ *Height/{print "GH="$2}')"
}

position() { geometry "$1"; echo "$GX,$GY"; }
