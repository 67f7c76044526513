# The Linux flies of this run, for the X11 suites. Sourced, not run; expects
# $tag (lib/suite.sh: suite_begin). A suite ends what is left of them at its
# end with `at_exit kill_flies` (closed) or `at_exit 'kill_flies KILL'`.

# Every fly of this run, added ones included, carries our tag in its environment.
our_flies() {
  local p
  for p in $(pgrep -x wingabout); do
    { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qx "WINGABOUT_E2E_TAG=$tag" && echo "$p"
  done
}

# Closes them (SIGTERM, then SIGKILL for any still there after 3 s), or
# kills them outright with KILL.
kill_flies() {  # [KILL]
  local p
  if [ "${1:-}" != KILL ]; then
    for p in $(our_flies); do kill -TERM "$p" 2>/dev/null; done
    for _ in $(seq 30); do [ -z "$(our_flies)" ] && return; sleep 0.1; done
  fi
  for p in $(our_flies); do kill -KILL "$p" 2>/dev/null; done
}
