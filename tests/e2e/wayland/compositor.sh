# Starts one Wayland compositor headless, with its own Xwayland, for the
# Wayland end-to-end suite. Sourced by run.sh, which has already entered its
# own mount, network and process namespaces with a private /tmp (every
# compositor here takes the first free X display, and sway and mutter take :0).
#
#   start_compositor sway|weston|kwin|mutter|mutter-nested
#                                              sets COMP_PID, DISPLAY, XAUTHORITY,
#                                              WAYLAND_DISPLAY, XDG_RUNTIME_DIR
#                                              (mutter-nested: mutter in a window
#                                              on an Xvfb of its own, with a real
#                                              pointer; WESTON_SCALE: weston's,
#                                              MUTTER_SCALE: its monitor's)
#   start_compositor gnome-shell               GNOME Shell so, in a session of its
#                                              own (gnome_daemon runs the session's
#                                              daemons on its bus)
#   stop_compositor                            ends it by its process id
#   as_session CMD...                          runs CMD as the compositor's user
#   HOST_DISPLAY                               weston and mutter-nested: the X display
#                                              its output window and pointer are on
#
# Needs $work (a private directory), bg_pids (lib/suite.sh; the clean-up ends
# weston's Xvfb with them) and $SW x $SH (the output size).

COMP_PID=
COMP_USER=root
HOST_DISPLAY=  # weston: the Xvfb its window and pointer live on
WL_UID=65534
WL_GID=65534

# The unprivileged user sway insists on: the nobody account, with a home and
# a runtime directory of its own under the private /tmp.
as_session() {
  if [ "$COMP_USER" = root ]; then
    "$@"
  else
    setpriv --reuid="$WL_UID" --regid="$WL_GID" --clear-groups --reset-env -- \
      env HOME="$work/home" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" WAYLAND_DISPLAY="${WAYLAND_DISPLAY:-}" \
      DISPLAY="${DISPLAY:-}" PATH="$PATH" "$@"
  fi
}

# Waits until an X client can talk to the display (Xwayland may start lazily,
# at the first connection).
wait_for_x() {
  local d
  for _ in $(seq 200); do
    kill -0 "$COMP_PID" 2>/dev/null || return 1
    for d in /tmp/.X11-unix/X*; do
      [ -e "$d" ] || continue
      [ ":${d##*/X}" = "$HOST_DISPLAY" ] && continue
      DISPLAY=":${d##*/X}"
      case $1 in mutter* | gnome-shell) XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -1) ;; esac
      export DISPLAY XAUTHORITY
      if [ "$COMP_USER" != root ]; then
        # NOTE: Xwayland admits only its own user at first; the test's X
        # clients run as root.
        as_session xhost +si:localuser:root >/dev/null 2>&1 || continue
      fi
      xdpyinfo >/dev/null 2>&1 && return 0
    done
    sleep 0.1
  done
  return 1
}

start_compositor() {  # name
  local name=$1
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$XDG_RUNTIME_DIR" "$work/home"
  # What an X server expects of a fresh /tmp (weston, KWin and mutter do not make it).
  mkdir -p /tmp/.X11-unix
  chmod 1777 /tmp/.X11-unix
  chmod 0700 "$XDG_RUNTIME_DIR"
  # An earlier session's Xwayland cookie is not this one's.
  rm -f "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.*
  export WAYLAND_DISPLAY=wayland-wingabout
  export XAUTHORITY=
  case $name in
    sway)
      COMP_USER=nobody
      chown "$WL_UID:$WL_GID" "$XDG_RUNTIME_DIR" "$work/home"
      cat >"$work/sway.conf" <<EOF
xwayland enable
output HEADLESS-1 resolution ${SW}x${SH} position 0 0 bg $BG solid_color
default_border none
focus_follows_mouse no
EOF
      chmod 0644 "$work/sway.conf"
      # NOTE: sway ignores WAYLAND_DISPLAY for its own socket and names it
      # wayland-1 in a fresh runtime directory.
      as_session env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$work/sway.conf" >"$work/compositor.log" 2>&1 &
      COMP_PID=$!
      WAYLAND_DISPLAY=wayland-1
      ;;
    weston)
      # NOTE: weston's headless backend gives its seat no pointer, and
      # Xwayland 22 then dies (SIGSEGV) at the first XTEST motion. Its X11
      # backend, on an Xvfb of its own, has a real pointer: xdotool on that
      # Xvfb moves weston's pointer, which Xwayland hears as a Wayland
      # client does, and a screenshot of that Xvfb is weston's output.
      local saved=${DISPLAY:-} n xpid
      xvfb_start "${SW}x${SH}" 9 || return 1
      HOST_DISPLAY=$DISPLAY
      DISPLAY=$saved
      printf '[core]\nidle-time=0\n[shell]\nbackground-color=0xff%s\npanel-position=none\nlocking=false\n' \
        "${BG#\#}" >"$work/weston.ini"
      # Its width and height are logical: the window on the Xvfb is the
      # output's size, scale times those.
      DISPLAY=$HOST_DISPLAY weston --backend=x11-backend.so --xwayland --width="$((SW / ${WESTON_SCALE:-1}))" \
        --height="$((SH / ${WESTON_SCALE:-1}))" \
        --socket="$WAYLAND_DISPLAY" --config="$work/weston.ini" --idle-time=0 --scale="${WESTON_SCALE:-1}" \
        >"$work/compositor.log" 2>&1 &
      COMP_PID=$!
      ;;
    kwin)
      # NOTE: Debian's kwin_wayland carries cap_sys_resource, which exec in a
      # container refuses; a plain copy of the binary runs.
      cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
      HOME=$work/home dbus-run-session -- "$work/kwin_wayland" --virtual --xwayland --no-lockscreen \
        --no-global-shortcuts --no-kactivities --width "$SW" --height "$SH" --socket "$WAYLAND_DISPLAY" \
        >"$work/compositor.log" 2>&1 &
      COMP_PID=$!
      ;;
    mutter)
      HOME=$work/home dbus-run-session -- mutter --wayland --headless --virtual-monitor "${SW}x${SH}" \
        --wayland-display "$WAYLAND_DISPLAY" --sm-disable >"$work/compositor.log" 2>&1 &
      COMP_PID=$!
      ;;
    mutter-nested)
      # mutter's window on the Xvfb is its one monitor: xdotool there moves
      # mutter's pointer, and a screenshot of the Xvfb is what it drew.
      local saved=${DISPLAY:-} n xpid
      xvfb_start "${SW}x${SH}" 9 || return 1
      HOST_DISPLAY=$DISPLAY
      DISPLAY=$saved
      DISPLAY=$HOST_DISPLAY HOME=$work/home MUTTER_DEBUG_DUMMY_MODE_SPECS="${SW}x${SH}" \
        MUTTER_DEBUG_DUMMY_MONITOR_SCALES="${MUTTER_SCALE:-1}" dbus-run-session -- \
        mutter --nested --wayland --wayland-display "$WAYLAND_DISPLAY" --sm-disable >"$work/compositor.log" 2>&1 &
      COMP_PID=$!
      ;;
    gnome-shell)
      # GNOME Shell as a session runs it, nested in a window on an Xvfb of
      # its own (a real pointer, as mutter-nested). MUTTER_SCALE: its
      # monitor's scale.
      local saved=${DISPLAY:-} n xpid
      xvfb_start "${SW}x${SH}" 9 || return 1
      HOST_DISPLAY=$DISPLAY
      DISPLAY=$saved
      gnome_session_script
      DISPLAY=$HOST_DISPLAY HOME=$work/home MUTTER_DEBUG_DUMMY_MODE_SPECS="${SW}x${SH}" \
        MUTTER_DEBUG_DUMMY_MONITOR_SCALES="${MUTTER_SCALE:-1}" dbus-run-session -- "$work/gnome-session.sh" \
        >"$work/compositor.log" 2>&1 &
      COMP_PID=$!
      ;;
    *)
      echo "unknown compositor $name"
      return 1
      ;;
  esac
  wait_for_x "$name"
}

# The script GNOME Shell's session runs under dbus-run-session: a flat
# background (its default wallpaper is webp, which Debian 12 cannot read), an
# empty bus of its own as the system bus (without one the shell dies at once),
# the environment a GNOME session gives, and the shell. GNOME_BUS is where it
# writes the session bus's address, for the session's own daemons.
GNOME_BUS=
gnome_session_script() {
  GNOME_BUS=$work/gnome-bus
  rm -f "$GNOME_BUS" "$work/system-bus"
  dbus-daemon --session --nofork --print-address=1 >"$work/system-bus" 2>/dev/null &
  bg_pids+=("$!")
  for _ in $(seq 50); do [ -s "$work/system-bus" ] && break; sleep 0.1; done
  cat >"$work/gnome-session.sh" <<EOF
#!/bin/sh
echo "\$DBUS_SESSION_BUS_ADDRESS" >"$GNOME_BUS"
gsettings set org.gnome.desktop.background picture-uri ''
gsettings set org.gnome.desktop.background picture-uri-dark ''
gsettings set org.gnome.desktop.background picture-options none
gsettings set org.gnome.desktop.background color-shading-type solid
gsettings set org.gnome.desktop.background primary-color '$BG'
# The tests rest the pointer in the top left corner, which would open the
# overview.
gsettings set org.gnome.desktop.interface enable-hot-corners false
export DBUS_SYSTEM_BUS_ADDRESS='$(head -1 "$work/system-bus")'
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME
exec gnome-shell --nested --wayland --wayland-display "$WAYLAND_DISPLAY" --sm-disable
EOF
  chmod 0755 "$work/gnome-session.sh"
}

# Runs a daemon of GNOME Shell's session on its bus, in the background
# (added to bg_pids): gsd-xsettings, as the session starts it.
gnome_daemon() {  # cmd...
  env DBUS_SESSION_BUS_ADDRESS="$(cat "$GNOME_BUS")" HOME="$work/home" "$@" >>"$work/gnome-daemons.log" 2>&1 &
  bg_pids+=("$!")
}

# The children of a process, by id (dbus-run-session's bus and compositor).
children_of() { cat /proc/"$1"/task/*/children 2>/dev/null; }

stop_compositor() {
  [ -n "$COMP_PID" ] || return 0
  local p kids
  kids=$(children_of "$COMP_PID")
  for p in $kids; do kill -TERM "$p" 2>/dev/null; done
  kill -TERM "$COMP_PID" 2>/dev/null
  for p in $kids; do
    for _ in $(seq 30); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$p" 2>/dev/null
  done
  for _ in $(seq 50); do kill -0 "$COMP_PID" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$COMP_PID" 2>/dev/null
  wait "$COMP_PID" 2>/dev/null
  COMP_PID=
}
