# X servers and a window manager of a suite's (or a bench's) own. Sourced,
# not run; needs $work for the logs and the bg_pids array, to which every
# process started here is added, so that the run's clean-up ends it
# (lib/suite.sh: suite_begin, stop_bg).
#
#   x_server_start FIRST SERVER ARG...
#                           runs `SERVER :n ARG...` on the first free display
#                           number n from FIRST that answers within 10 s;
#                           exports DISPLAY, sets xpid and n (a caller's
#                           `local n xpid` keeps them its own); its output
#                           goes to $work/x.$n.log. False, and says so on
#                           stderr, when 20 numbers in turn did not answer.
#   xvfb_start WxH FIRST    an Xvfb of that size at depth 24 (-noreset: the
#                           root keeps its colour and properties when the
#                           last client leaves)
#   xorg_dummy_start FIRST  Xorg with the dummy video driver, whose outputs are
#                           real RandR outputs: DUMMY0 at 1920x1080 (primary)
#                           and DUMMY1 at 1280x1024 right of it, tops aligned;
#                           false when they could not be lit
#   wm_start                openbox; sets wm_pid; false when it has not
#                           claimed the display within 5 s

# NOTE: two runs may race for one display number; the loser's server exits
# at once, and it tries the next number.
x_server_start() {  # first server args...
  local server=$2 tries
  n=$1
  shift 2
  for tries in $(seq 20); do
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    "$server" ":$n" "$@" >"$work/x.$n.log" 2>&1 &
    xpid=$!
    for _ in $(seq 100); do
      xdpyinfo -display ":$n" >/dev/null 2>&1 && break
      kill -0 "$xpid" 2>/dev/null || break
      sleep 0.1
    done
    if xdpyinfo -display ":$n" >/dev/null 2>&1; then
      bg_pids+=("$xpid")
      export DISPLAY=":$n"
      return 0
    fi
    kill "$xpid" 2>/dev/null || true
    wait "$xpid" 2>/dev/null || true
    n=$((n + 1))
  done
  echo "no $server answered on :$1 to :$n after $tries tries: $(tail -3 "$work/x.$((n - 1)).log" 2>&1)" >&2
  return 1
}

xvfb_start() {  # WxH first
  x_server_start "$2" Xvfb -screen 0 "$1x24" -nolisten tcp -noreset
}

xorg_dummy_start() {  # first
  cat >"$work/xorg.conf" <<'EOF'
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 3200 1080
  EndSubSection
EndSection
EOF
  x_server_start "$1" Xorg -config "$work/xorg.conf" -noreset -nolisten tcp -novtswitch -sharevts \
    -logfile "$work/xorg.log" || return 1
  # Of its 16 outputs, light two.
  xrandr --addmode DUMMY1 1280x1024 &&
    xrandr --output DUMMY0 --mode 1920x1080 --primary --output DUMMY1 --mode 1280x1024 --right-of DUMMY0
}

wm_start() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  bg_pids+=("$wm_pid")
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  return 1
}

# A compositor on the display: picom with its XRender backend, its pid in
# picom_pid; false when it is gone after its start-up.
picom_start() {  # [seconds to settle, 1 unless said]
  picom --backend xrender >"$work/picom.log" 2>&1 &
  picom_pid=$!
  bg_pids+=("$picom_pid")
  sleep "${1:-1}"
  kill -0 "$picom_pid" 2>/dev/null
}
