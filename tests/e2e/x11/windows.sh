# Shared by the X11 and Wayland suites: finding a window of ours and reading
# its place, and driving the fly's menu. Sourced, not run.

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

# Puts the pointer on the fly's body until it stands still under it.
freeze() {  # window
  local before
  for _ in $(seq 8); do
    geometry "$1"
    before="$GX,$GY"
    xdotool mousemove $((GX + 30)) $((GY + 30))
    sleep 0.15
    geometry "$1"
    [ "$GX,$GY" = "$before" ] && return 0
  done
  return 1
}

# Right-clicks the fly and clicks one item of its menu, by the fixed layout:
# 3 pixels of frame, items 22 high, separators 9; About, -, OnTop, StartUp, ...
menu_click() {  # window pid item
  local menu y
  freeze "$1" || return 1
  # Three flies start on one spot; the click must reach this one. Flies
  # never restack over each other, so a raised fly stays on top.
  xdotool windowraise "$1"
  sleep 0.1
  xdotool click 3
  menu=$(find_window "$2" menu 30) || return 1
  geometry "$menu"
  case $3 in
    ontop) y=$((3 + 22 + 9 + 11)) ;;
    startup) y=$((3 + 22 + 9 + 22 + 11)) ;;
  esac
  xdotool mousemove $((GX + 40)) $((GY + y))
  sleep 0.1
  xdotool click 1
  xdotool mousemove 0 0
  for _ in $(seq 20); do
    [ -z "$(xdotool search --all --pid "$2" --classname '^menu$' 2>/dev/null)" ] && return 0
    sleep 0.05
  done
  return 1
}

# Whether the WM keeps that fly's window in the above layer.
above() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_ABOVE; }

# Waits up to TRIES twentieths of a second for every window in WINS to show
# OnTop as wanted (on or off); false when one still does not.
all_on_top() {  # on|off tries
  local w ok
  for _ in $(seq "$2"); do
    ok=yes
    for w in "${WINS[@]}"; do
      if [ "$1" = off ]; then above "$w" && ok=; else above "$w" || ok=; fi
    done
    [ -n "$ok" ] && return 0
    sleep 0.05
  done
  return 1
}

# Starts three flies on one settings folder, through the suite's own
# start_fly (which sets FLY), and finds their windows; sets PIDS and WINS.
three_flies() {  # config-home
  PIDS=() WINS=()
  local i w
  for i in 0 1 2; do
    start_fly "$1"
    PIDS+=("$FLY")
  done
  for i in 0 1 2; do
    w=$(find_window "${PIDS[$i]}" fly) || return 1
    WINS+=("$w")
  done
  sleep 0.5
}
