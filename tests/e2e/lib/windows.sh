# Finding a window of ours, reading its place, and driving the fly with the
# pointer and its menu, for the suites on X (bare, under a WM, through
# Xwayland). Sourced, not run.
#
#   find_window PID INSTANCE [TRIES]  the first window of a process with that
#                           instance name ("fly", "menu", "message")
#   geometry WINDOW         its place and size into GX GY GW GH (all empty,
#                           and false, once it is gone)
#   position WINDOW         "x,y" ("," once it is gone)
#   box WINDOW              "x y width height" (nothing once it is gone)
#   viewable WINDOW         whether it is mapped and shown
#   moves_within WINDOW FROM SECONDS  whether it leaves FROM in that time
#   fly_ids WINDOW          the window and, under a WM, the frame around it,
#                           in decimal
#   pointer_window          the top-level window under the pointer
#   pointer_to X Y          moves the pointer (a suite may redefine it)
#   press ARG...            xdotool's click or key (a suite may redefine it)
#   freeze WINDOW [TRIES]   the pointer on the fly's body, the fly still
#   open_menu WINDOW PID    right-clicks the fly; sets MENU, MX MY MW MH,
#                           or MISSED with what went wrong
#   menu_at_pointer WINDOW PID  right-clicks the held fly where the pointer
#                           really is, with the suite's pointer_to and press;
#                           true once its menu opened with the pointer on it
#                           (sets MENU, MX MY MW MH), else false with MISSED
#   double_click_close WINDOW PID  double-clicks the held fly, a second time
#                           if it still runs; RC: its exit code (124: running)
#   click_item ITEM         clicks that item of the open menu
#   menu_click WINDOW PID ITEM  both, and waits for the menu to go (MISSED
#                           when it fails)
#   click_ok BOX            clicks a message box's OK button
#   above WINDOW            whether the WM keeps it in the above layer
#   all_on_top on|off TRIES every window in WINS shows OnTop so
#   three_flies CONFIG [OPTION...]  three flies on one settings folder
#                           (start_fly's options): PIDS, WINS

find_window() {  # pid instance [tries]
  local w
  for _ in $(seq "${3:-50}"); do
    w=$(xdotool search --all --pid "$1" --classname "^$2\$" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}

geometry() {  # window -> GX GY GW GH
  GX= GY= GW= GH=
  # xwininfo without a window id waits for a click on one: never call it so.
  [ -n "$1" ] || return 1
  eval "$(xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/{print "GX="$4} /Absolute upper-left Y/{print "GY="$4}
                                             /^ *Width/{print "GW="$2} /^ *Height/{print "GH="$2}')"
  [ -n "$GX" ]
}

position() { geometry "$1"; echo "$GX,$GY"; }

box() { geometry "$1" && echo "$GX $GY $GW $GH"; }

viewable() { [ -n "$1" ] && xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# A window that is gone does not move.
moves_within() {  # window from seconds
  local now
  for _ in $(seq $(($3 * 10))); do
    now=$(position "$1")
    [ "$now" = , ] && return 1
    [ "$now" != "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

# In decimal, as xdotool names windows (xwininfo names them in hex).
fly_ids() {  # window
  local parent
  parent=$(xwininfo -id "$1" -children 2>/dev/null | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  if [ -n "$parent" ] && ! xwininfo -id "$1" -children | grep -q 'Parent window id:.*(the root window)'; then
    echo "$(($1)) $((parent))"
  else
    echo "$(($1))"
  fi
}

pointer_window() { xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p'; }

pointer_to() { xdotool mousemove "$1" "$2"; }

# Whether X names the fly (or its frame) as the window under the pointer.
pointer_on() { [[ " $(fly_ids "$1") " == *" $(pointer_window) "* ]]; }

# Puts the pointer on the fly's body, which holds it still for 2 s: on a
# pixel near the middle that X picks the fly for (the middle pixel itself is
# clear in some frames, and a click there would reach the window below).
# Done once the fly stands still with X naming it under the pointer; where
# X's answer cannot be trusted (POINTER_PICK=unreliable: Xwayland may name
# the window below), once it stands still. Sets FROZEN_AT (ns, when the
# pointer arrived) and BODY_X BODY_Y (the pixel, within the window).
freeze() {  # window [tries]
  local before off
  for _ in $(seq "${2:-8}"); do
    geometry "$1" || return 1
    before="$GX,$GY"
    for off in 0,0 0,-6 0,6 -6,0 6,0; do
      BODY_X=$((GW / 2 + ${off%,*})) BODY_Y=$((GH / 2 + ${off#*,}))
      pointer_to $((GX + BODY_X)) $((GY + BODY_Y))
      FROZEN_AT=$(date +%s%N)
      sleep 0.05
      pointer_on "$1" && break
    done
    sleep 0.1
    [ "$(position "$1")" = "$before" ] && { [ "${POINTER_PICK:-}" = unreliable ] || pointer_on "$1"; } && return 0
  done
  return 1
}

# Opens the fly's menu with a right-click on its body. Flies never restack
# over each other, so a fly raised first gets the click even where others
# stand on the same spot.
open_menu() {  # window pid
  MISSED=
  # A fly that another stands over where the pointer goes walks out from
  # under it within a few seconds: looked for that long.
  freeze "$1" 20 || { MISSED="could not hold it"; return 1; }
  xdotool windowraise "$1"
  sleep 0.1
  xdotool click 3
  MENU=$(find_window "$2" menu 30) || { MISSED="no menu after the right-click"; return 1; }
  geometry "$MENU"
  MX=$GX MY=$GY MW=$GW MH=$GH
}

press() { xdotool "$@"; }

menu_at_pointer() {  # window pid
  local px py
  MISSED= MENU=
  freeze "$1" || { MISSED="could not hold it"; return 1; }
  # Where the pointer really is: a fly may have taken a step since it was
  # put there.
  eval "$(xdotool getmouselocation --shell | grep -E '^[XY]=')"
  px=$X py=$Y
  # NOTE: weston's pointer (its X11 backend's) can lag X's by a move: put
  # both on the same pixel before the press. And weston gives the pointer to
  # the surface under it only when it moves: after the last menu went away
  # from under a pointer that stayed put, a press would reach no window. A
  # hand never holds quite still; a one-pixel move stands in for it.
  pointer_to $((px + 1)) "$py"
  pointer_to "$px" "$py"
  sleep 0.2
  press click 3
  MENU=$(find_window "$2" menu 20) || { MISSED="no menu"; return 1; }
  geometry "$MENU"
  MX=$GX MY=$GY MW=$GW MH=$GH
  # The pointer is on one of its corners, or within it near a screen edge.
  [ "$px" -ge $((GX - 2)) ] && [ "$px" -le $((GX + GW + 2)) ] && [ "$py" -ge $((GY - 2)) ] &&
    [ "$py" -le $((GY + GH + 2)) ] && return 0
  MISSED="menu ${GW}x${GH}+$GX+$GY for the pointer at $px,$py"
  return 1
}

# NOTE: weston relays the clicks from its Xvfb; on a loaded machine they
# have reached Xwayland more than the 400 ms of a double-click apart, so a
# second try is allowed.
double_click_close() {  # window pid
  RC=124
  for _ in 1 2; do
    freeze "$1" || continue
    press click --repeat 2 --delay 60 1
    wait_exit "$2" 5
    [ "$RC" = 124 ] || break
  done
}

# Clicks a menu item by its place in the fixed layout at 96 DPI: 3 pixels of
# frame, items 22 high, separators 9. Visible order: About, -, OnTop,
# StartUp, -, Add fly, Add 5 flies, -, Exit.
click_item() {  # about|ontop|startup|add|add5|exit
  local y
  case $1 in
    about) y=$((3 + 11)) ;;
    ontop) y=$((3 + 22 + 9 + 11)) ;;
    startup) y=$((3 + 22 + 9 + 22 + 11)) ;;
    add) y=$((3 + 22 + 9 + 44 + 9 + 11)) ;;
    add5) y=$((3 + 22 + 9 + 44 + 9 + 22 + 11)) ;;
    exit) y=$((MH - 3 - 11)) ;;
  esac
  xdotool mousemove $((MX + 40)) $((MY + y))
  sleep 0.1
  xdotool click 1
}

menu_click() {  # window pid item
  open_menu "$1" "$2" || return 1
  click_item "$3"
  xdotool mousemove 0 0
  for _ in $(seq 20); do
    [ -z "$(xdotool search --all --pid "$2" --classname '^menu$' 2>/dev/null)" ] && return 0
    sleep 0.05
  done
  MISSED="the menu stayed open 1 s after the click on $3"
  return 1
}

# OK is the box's one button, at the middle of its bottom row.
click_ok() {  # box
  geometry "$1"
  xdotool mousemove $((GX + GW / 2)) $((GY + GH - 12 - 13))
  sleep 0.1
  xdotool click 1
}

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

# Starts three flies on one settings folder, through start_fly (lib/suite.sh)
# with the options given, and finds their windows; sets PIDS and WINS.
three_flies() {  # config-home [start_fly option...]
  PIDS=() WINS=()
  local i w
  for i in 0 1 2; do
    start_fly --config "$1" "${@:2}"
    PIDS+=("$FLY")
  done
  for i in 0 1 2; do
    w=$(find_window "${PIDS[$i]}" fly) || return 1
    WINS+=("$w")
  done
  sleep 0.5
}
