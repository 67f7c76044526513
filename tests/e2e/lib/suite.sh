# The harness every end-to-end suite and bench shares: the tally, the tools
# a run needs, the processes it starts and the clean-up at its end. Sourced,
# not run; defines functions only, nothing happens on sourcing.
#
#   suite_begin NAME        a scratch folder $work, the run's $tag, bg_pids,
#                           the tally at zero, and suite_end at exit
#   pass NAME               one check passed; printed as "PASS [label] NAME"
#   fail NAME DETAIL        one check failed: "FAIL [label] NAME: DETAIL"
#                           ($label, when set, names the desktop or compositor
#                           the checks run on)
#   check NAME DETAIL CMD...  passes when CMD succeeds, else fails with DETAIL
#   check_fn NAME FUNC ARGS...  runs FUNC; each `problem TEXT` it records
#                           fails the check; the time it took is printed
#   finish                  prints "N passed, M failed" and exits, non-zero
#                           on any failure
#   suite_needs TOOL...     without one of them: suite_skip
#   suite_skip REASON       under CI=true a failure, else the suite ends, skipped
#   require_tools TOOL...   for the benches: without one of them, exit 1
#   at_exit CMD             runs CMD (a string, eval'd) at exit, before
#                           bg_pids are ended and $work removed
#   stop_bg                 ends every process in bg_pids and waits for it
#   wait_exit PID SECONDS   waits for a child of this shell to end: RC is its
#                           exit code (124: still running), MS the time taken
#   cpu_ticks PID           its user + system clock ticks (0 once it is gone)
#   wakeups PID             its context switches, voluntary or not
#   start_fly [OPTION...] [ARG...]  starts a fly in the background with
#                           those arguments; FLY is its process. Options:
#     --config DIR          its XDG_CONFIG_HOME (new: a fresh folder under $work)
#     --bin PROGRAM         the program to run ($BIN; with --wine, $winexe)
#     --err-each            its standard error to a file of its own, ERR
#                           ($work/err.N), its output left as it is; without
#                           it both go to $work/fly.log
#     --vmem KB             its address space limited (ulimit -v)
#     --via WORD... --      runs it under that wrapper command (none: nothing)
#     --wine                under Wine (wine/common.sh's wine_bg); no tag,
#                           no config folder
#
# Set -e safe: a bench with `set -euo pipefail` may use all of it.

# How long a check waits for the fly to react (hide, show, come back on a
# work area) before calling it missing. No speed test: a loaded machine may
# take well over the usual tens of milliseconds, Wine over a second. The
# checks print the times; bench/reaction.sh gathers them over several runs.
REACT_MS=${WINGABOUT_REACT_MS:-5000}

suite_begin() {  # name
  passed=0
  failed=0
  label=
  problems=()
  work=$(mktemp -d "${TMPDIR:-/tmp}/wingabout-$1.XXXXXX")
  tag="$1$$"
  bg_pids=()
  exit_hooks=()
  trap suite_end EXIT
}

pass() { passed=$((passed + 1)); echo "PASS ${label:+[$label] }$1"; }
fail() { failed=$((failed + 1)); echo "FAIL ${label:+[$label] }$1: $2"; }
finish() { echo "$passed passed, $failed failed"; [ "$failed" = 0 ]; exit $?; }

check() {  # name detail command...
  local name=$1 detail=$2
  shift 2
  if "$@"; then pass "$name"; else fail "$name" "$detail"; fi
}

problem() { problems+=("$*"); }
check_fn() {  # name function args...
  local name=$1 start=$SECONDS
  shift
  problems=()
  "$@"
  if [ ${#problems[@]} = 0 ]; then
    pass "$name ($((SECONDS - start)) s)"
  else
    fail "$name ($((SECONDS - start)) s)" "$(printf '\n        %s' "${problems[@]}")"
  fi
}

# The tools of the list that are not on the PATH, on one line.
missing_tools() {
  local tool missing=()
  for tool in "$@"; do command -v "$tool" >/dev/null 2>&1 || missing+=("$tool"); done
  echo "${missing[*]}"
}

suite_needs() {
  local missing
  missing=$(missing_tools "$@")
  [ -z "$missing" ] || suite_skip "missing tools: $missing (scripts/install-deps.sh test installs them)"
}

suite_skip() {  # reason
  echo "$1"
  if [ "${CI:-}" = true ]; then failed=$((failed + 1)); finish; fi
  echo "skipping this suite outside CI"
  finish
}

require_tools() {
  local missing
  missing=$(missing_tools "$@")
  [ -z "$missing" ] && return 0
  echo "missing tools: $missing (scripts/install-deps.sh test installs them)" >&2
  exit 1
}

at_exit() { exit_hooks+=("$1"); }

stop_bg() {
  local p
  for p in "${bg_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${bg_pids[@]}"; do wait "$p" 2>/dev/null || true; done
  bg_pids=()
}

# A suite may leave read-only folders behind it on purpose: they go too.
suite_end() {
  local hook
  for hook in "${exit_hooks[@]}"; do eval "$hook" || true; done
  stop_bg
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}

# Not to be called in $(...): only this shell can wait for its own child (a
# subshell's wait for it answers at once).
wait_exit() {  # pid seconds
  local t0
  t0=$(date +%s%3N)
  RC=124
  for _ in $(seq $(($2 * 50))); do
    if ! kill -0 "$1" 2>/dev/null; then
      RC=0
      wait "$1" || RC=$?
      break
    fi
    sleep 0.02
  done
  MS=$(($(date +%s%3N) - t0))
}

# Milliseconds since a `date +%s%N` stamp.
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }
# Runs a check until it holds or the seconds are up (wall time: on a loaded
# machine one look may take a while).
wait_for() {  # seconds command...
  local until=$(($(date +%s%N) + $1 * 1000000000))
  shift
  while ! "$@"; do
    [ "$(date +%s%N)" -ge "$until" ] && return 1
    sleep 0.1
  done
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
wakeups() { awk '/^(non)?voluntary_ctxt_switches/ {n += $2} END {print n}' "/proc/$1/status"; }

# start_fly's child: becomes the fly, with start_fly's settings (vmem,
# config, via, bin) in its environment.
fly_exec() {  # argument...
  [ -z "$vmem" ] || ulimit -v "$vmem"
  [ -z "$config" ] || export XDG_CONFIG_HOME=$config
  WINGABOUT_E2E_TAG=$tag exec "${via[@]}" "${bin:-$BIN}" "$@"
}

# Each fly of a Linux run carries the run's tag in its environment
# (x11/flies.sh finds them by it). The background child execs the fly, so
# FLY is the fly itself (or its wrapper), which the suite may signal and wait
# for.
start_fly() {  # [option...] [argument...]
  local config= bin= wine= each= vmem= via=()
  while [ $# -gt 0 ]; do
    case $1 in
      --config) config=$2; shift 2 ;;
      --bin) bin=$2; shift 2 ;;
      --err-each) each=1; shift ;;
      --vmem) vmem=$2; shift 2 ;;
      --via)
        shift
        while [ $# -gt 0 ] && [ "$1" != -- ]; do via+=("$1"); shift; done
        shift ;;
      --wine) wine=1; shift ;;
      --) shift; break ;;
      *) break ;;
    esac
  done
  if [ -n "$wine" ]; then
    wine_bg "${bin:-$winexe}" "$@"
    FLY=$!
    return
  fi
  [ "$config" = new ] && config=$(mktemp -d "$work/config.XXXXXX")
  if [ -n "$each" ]; then
    nflies=$((${nflies:-0} + 1))
    ERR=$work/err.$nflies
    fly_exec "$@" 2>"$ERR" &
  else
    fly_exec "$@" >>"$work/fly.log" 2>&1 &
  fi
  FLY=$!
}
