# Shared by the X11 suites: the flies of this run and the clean-up at its end.
# Sourced, not run; expects $tag (the run's tag), $work and the bg_pids array.

# How long a check waits for the fly to react (hide, show, come back on a
# work area) before calling it missing. No speed test: a loaded machine may
# take well over the usual tens of milliseconds. The checks print the times;
# bench/reaction.sh gathers them over several runs.
REACT_MS=${WINGABOUT_REACT_MS:-5000}

# Every fly of this run, added ones included, carries our tag in its environment.
our_flies() {
  local p
  for p in $(pgrep -x wingabout); do
    { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qx "WINGABOUT_E2E_TAG=$tag" && echo "$p"
  done
}

kill_flies() {
  local p
  for p in $(our_flies); do kill -TERM "$p" 2>/dev/null; done
  for _ in $(seq 30); do [ -z "$(our_flies)" ] && return; sleep 0.1; done
  for p in $(our_flies); do kill -KILL "$p" 2>/dev/null; done
}

cleanup() {
  kill_flies
  local p
  for p in "${bg_pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${bg_pids[@]}"; do wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
