# Shared by the X11 suites: the tally, the tools a suite needs, and an Xvfb
# of its own. Sourced, not run; the suite sets $here first.
#
#   suite_begin NAME        a scratch folder $work, the run's $tag, bg_pids,
#                           and pass / fail / finish
#   suite_needs TOOL...     without one of them: a failure under CI=true,
#                           else the suite ends, skipped
#   wait_exit PID SECONDS   waits for a child of this shell to end: RC is its
#                           exit code (124: still running), MS the time taken
#   suite_xvfb WxH FIRST    an Xvfb on the first free display from :FIRST;
#                           exports DISPLAY, sets xpid and n (its number; a
#                           caller's `local n xpid` keeps them its own); its
#                           log is $work/xvfb.$n.log

# The tally is defined here, not on sourcing, so a suite with its own keeps it.
suite_begin() {
  passed=0
  failed=0
  work=$(mktemp -d "/tmp/wingabout-$1.XXXXXX")
  tag="$1$$"
  bg_pids=()
  pass() { passed=$((passed + 1)); echo "PASS $1"; }
  fail() { failed=$((failed + 1)); echo "FAIL $1: $2"; }
  finish() { echo "$passed passed, $failed failed"; [ "$failed" = 0 ]; exit $?; }
}

suite_needs() {
  local missing=() tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  [ ${#missing[@]} = 0 ] && return 0
  echo "missing tools: ${missing[*]} (scripts/install-deps.sh test installs them)"
  if [ "${CI:-}" = true ]; then failed=1; finish; fi
  echo "skipping these end-to-end tests outside CI"
  finish
}

# NOTE: two suites may race for one display number; the loser's Xvfb exits
# at once, and it tries the next number.
suite_xvfb() {
  n=$2
  for _ in $(seq 20); do
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    # -noreset: the root keeps its colour when the last client disconnects.
    Xvfb ":$n" -screen 0 "$1x24" -nolisten tcp -noreset >"$work/xvfb.$n.log" 2>&1 &
    xpid=$!
    for _ in $(seq 50); do
      xdpyinfo -display ":$n" >/dev/null 2>&1 && break
      kill -0 "$xpid" 2>/dev/null || break
      sleep 0.1
    done
    xdpyinfo -display ":$n" >/dev/null 2>&1 && break
    n=$((n + 1))
  done
  bg_pids+=("$xpid")
  export DISPLAY=":$n"
}

# Waits for a fly of this shell to end; RC is its exit code (124: still
# running), MS how long it took in milliseconds.
wait_exit() {  # pid seconds
  local t0
  t0=$(date +%s%3N)
  RC=124
  for _ in $(seq $(($2 * 50))); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      RC=$?
      break
    fi
    sleep 0.02
  done
  MS=$(($(date +%s%3N) - t0))
}
