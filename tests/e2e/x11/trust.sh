#!/usr/bin/env bash
# End-to-end tests of what the Linux program takes from the desktop and from
# other users: `--close-all` signals only this user's flies (entries another
# user planted, a fly in another PID namespace, a runtime folder swapped
# under it); SIGTERM ends a fly, saved, even when its X server is stopped or
# its compositor never answers; a server that accepts and never answers makes
# the start give up with a reason; a fly whose display went away leaves no
# registry file; a burst of 70 starts runs 64 flies, the rest say so.
#
#   tests/e2e/x11/trust.sh      WINGABOUT_BIN defaults to build/linux/wingabout
#
# Runs as root: it makes two users of its own (removed at its end) and starts
# every process it signals or that may be signalled. Prints one line per
# check and ends with "N passed, M failed"; exits non-zero on any failure.
# With CI=true missing tools are a failure.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
BIN=${WINGABOUT_BIN:-$root/build/linux/wingabout}
LIMIT=64  # MaxFlies in settings/settings.h

. "$here/../lib/suite.sh"
. "$here/../lib/display.sh"
. "$here/../lib/windows.sh"
. "$here/flies.sh"
suite_begin trust
at_exit 'kill_flies KILL'
suite_needs Xvfb xdotool xdpyinfo flock unshare runuser useradd userdel python3
[ "$(id -u)" = 0 ] || suite_skip "needs root (users of its own, PID namespaces)"
[ -x "$BIN" ] || { fail "binary" "$BIN is not built"; finish; }
chmod 755 "$work"

alive() { kill -0 "$1" 2>/dev/null; }

# --- two users of the run's own: the victim who closes, the one who plants ------
victim=wgv$$
planter=wgp$$
useradd -M -N -s /bin/bash -d /nonexistent "$victim" && useradd -M -N -s /bin/bash -d /nonexistent "$planter" ||
  { fail "users" "useradd failed"; finish; }
# Their processes are all the test's own: they go with the users.
at_exit "pkill -KILL -u $victim; pkill -KILL -u $planter; sleep 0.3; userdel $victim; userdel $planter"
vuid=$(id -u "$victim")
as() { local who=$1; shift; runuser -u "$who" -- env -i PATH=/usr/bin:/bin "$@"; }

# A process of `who` that waits, as a possible victim: its pid in $VICTIM
# (the sleep's own, not runuser's: every process of the user is the test's).
start_victim() {  # who
  as "$1" sleep 300 &
  bg_pids+=($!)
  VICTIM=
  for _ in $(seq 50); do
    VICTIM=$(pgrep -u "$1" -x -n sleep) && [ "$(ps -o user= -p "$VICTIM")" = "$1" ] && return
    sleep 0.1
  done
}

# An entry `name` with `text`, held by a process of `who` (its pid in HOLDER).
plant_entry() {  # who folder name text
  as "$1" bash -c 'printf "%s\n" "$3" >"$1/$2" && exec flock -x "$1/$2" sleep 300' _ "$2" "$3" "$4" &
  HOLDER=$!
  bg_pids+=($!)
  wait_for 5 test -s "$2/$3"
  sleep 0.3  # the lock taken
}

# --- entries planted by another user --------------------------------------------
# The victim's registry without XDG_RUNTIME_DIR, left open to all for a while.
planted_entries() {
  local base=/tmp/wingabout-$vuid folder rc
  folder=$base/4711
  rm -rf "$base"
  as "$victim" mkdir -p "$folder"
  chmod 777 "$base" "$folder"
  start_victim "$victim"
  plant_entry "$planter" "$folder" "$VICTIM" "$VICTIM"
  plant_entry "$planter" "$folder" 0 0
  as "$victim" DISPLAY=:4711 "$BIN" --close-all >"$work/planted.log" 2>&1
  rc=$?
  sleep 0.3
  alive "$VICTIM" || problem "the victim's process named by the planted entry was signalled"
  [ "$rc" = 0 ] || problem "--close-all ended with $rc (143: it signalled its own group): $(cat "$work/planted.log")"
  kill "$VICTIM" "$HOLDER" 2>/dev/null
  rm -rf "$base"
}
check_fn "--close-all ignores entries another user planted (a victim's pid, pid 0)" planted_entries

# --- a runtime folder another user may write, swapped while --close-all waits ----
swapped_folder() {
  local rt=$work/rt-swap stubborn key=wl-swap cpid rc
  mkdir "$rt" && chown "$victim" "$rt" && chmod 777 "$rt"
  as "$victim" mkdir -p "$rt/wingabout/$key"
  as "$victim" chmod 700 "$rt/wingabout" "$rt/wingabout/$key"
  # A fly of the victim's that stays: --close-all waits for it, looking again.
  as "$victim" bash -c 'trap "" TERM; printf "%s\n" $$ >"$1/$$"; exec flock -x "$1/$$" sleep 300' _ \
    "$rt/wingabout/$key" &
  stubborn=$!
  bg_pids+=($!)
  start_victim "$victim"
  wait_for 5 bash -c "ls '$rt/wingabout/$key' | grep -q ." || problem "the stubborn fly did not register"
  sleep 0.3  # its lock taken
  as "$victim" XDG_RUNTIME_DIR="$rt" WAYLAND_DISPLAY=swap "$BIN" --close-all >"$work/swap.log" 2>&1 &
  cpid=$!
  # The other user moves the folder away and puts one of theirs, made ready
  # beforehand, in its place.
  as "$planter" mkdir -p "$rt/theirs/$key"
  plant_entry "$planter" "$rt/theirs/$key" "$VICTIM" "$VICTIM"
  as "$planter" bash -c 'mv "$1/wingabout" "$1/moved" && mv "$1/theirs" "$1/wingabout"' _ "$rt"
  sleep 1
  alive "$VICTIM" || problem "the process the swapped-in entry names was signalled"
  kill "$cpid" "$stubborn" "$VICTIM" "$HOLDER" 2>/dev/null
  wait "$cpid" 2>/dev/null
  pkill -P "$stubborn" 2>/dev/null
}
check_fn "--close-all never takes a runtime folder others may write" swapped_folder

# --- a bare Xvfb for the flies ----------------------------------------------------
xvfb_start 1024x600 180 || { fail "display" "no Xvfb answered"; finish; }
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
registry=$XDG_RUNTIME_DIR/wingabout/$n

start_fly() {  # config-home [env...]
  local cfg=$1
  shift
  mkdir -p "$cfg"
  env XDG_CONFIG_HOME="$cfg" WINGABOUT_E2E_TAG=$tag "$@" "$BIN" >>"$work/fly.log" 2>&1 &
  FLY=$!
}

# --- a fly in another PID namespace ---------------------------------------------
# Inside a namespace of the test's own (its /proc its own too), a victim gets
# pid 2 and a fly in a nested namespace gets pid 2 there: --close-all in the
# outer one must not take the fly's entry for the victim.
other_namespace() {
  cat >"$work/ns.sh" <<EOF
sleep 300 &
victim=\$!
unshare --pid --fork bash -c 'XDG_CONFIG_HOME=$work/ns-cfg WINGABOUT_E2E_TAG=$tag "$BIN"; :' >"$work/ns-fly.log" 2>&1 &
for _ in \$(seq 100); do ls "$registry"/2 >/dev/null 2>&1 && break; sleep 0.1; done
ls "$registry" >"$work/ns-entries"
"$BIN" --close-all >"$work/ns-close.log" 2>&1
echo "close-all=\$?" >"$work/ns-result"
sleep 0.3
kill -0 \$victim 2>/dev/null && echo victim=alive >>"$work/ns-result" || echo victim=signalled >>"$work/ns-result"
kill \$victim
EOF
  mkdir -p "$work/ns-cfg"
  timeout 60 unshare --pid --fork --mount-proc bash "$work/ns.sh"
  grep -qx 2 "$work/ns-entries" 2>/dev/null || problem "the fly in the nested namespace did not register as 2: $(cat "$work/ns-entries" "$work/ns-fly.log" 2>&1)"
  grep -qx victim=alive "$work/ns-result" 2>/dev/null ||
    problem "the process of that pid in the outer namespace was signalled: $(cat "$work/ns-result" "$work/ns-close.log" 2>&1)"
  kill_flies KILL
}
check_fn "--close-all leaves a fly of another PID namespace (and the pid it names here) alone" other_namespace

# --- SIGTERM with a display that does not answer -------------------------------
# A fly on an X server of its own, which is stopped before the fly is told to
# close: it has to end within about a second, its settings saved.
stopped_server() {
  local cfg=$work/stopped n xpid DISPLAY=$DISPLAY t0
  xvfb_start 800x600 200 || { problem "no second Xvfb"; return; }
  start_fly "$cfg"
  find_window "$FLY" fly >/dev/null || { problem "no window"; return; }
  sleep 0.5
  kill -STOP "$xpid"
  sleep 1.5  # the fly waits on the server by now
  rm -f "$cfg/wingabout/wingabout.conf"
  t0=$(date +%s%N)
  kill -TERM "$FLY"
  wait_exit "$FLY" 5
  kill -CONT "$xpid"
  echo "  stopped X server: exit $RC after $(ms_since "$t0") ms"
  [ "$RC" = 0 ] || problem "exit code $RC (124: still running 5 s after SIGTERM)"
  [ "$(ms_since "$t0")" -lt 2000 ] || problem "took $(ms_since "$t0") ms to end"
  grep -qx 'Startup=1' "$cfg/wingabout/wingabout.conf" 2>/dev/null || problem "the settings were not saved"
  [ -z "$(ls "$XDG_RUNTIME_DIR/wingabout/$n" 2>/dev/null)" ] || problem "registry file left: $(ls "$XDG_RUNTIME_DIR/wingabout/$n")"
  kill -KILL "$FLY" 2>/dev/null
  kill "$xpid"
}
check_fn "SIGTERM ends a fly whose X server is stopped, saved" stopped_server

# A socket that takes the connection and never says a word: an X display
# number of our own, or a Wayland socket.
silent_socket() {  # path
  python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1]); s.listen(8)
held = []
while True:
    c, _ = s.accept(); held.append(c)
' "$1" &
  bg_pids+=($!)
  SILENT=$!
  wait_for 5 test -S "$1"
}

# A start on the silent socket gives up with the reason; one told to close
# while it waits ends at once.
silent_start() {  # what env...
  local what=$1
  shift
  start_fly "$work/silent" "$@"
  wait_exit "$FLY" 15
  echo "  $what: exit $RC after $MS ms: $(tail -1 "$work/fly.log")"
  [ "$RC" = 1 ] || problem "exit code $RC (124: still waiting after 15 s)"
  tail -1 "$work/fly.log" | grep -q "does not answer" || problem "no reason given: $(tail -1 "$work/fly.log")"
  kill -KILL "$FLY" 2>/dev/null
  start_fly "$work/silent" "$@"
  sleep 1
  kill -TERM "$FLY"
  wait_exit "$FLY" 3
  [ "$RC" = 0 ] || problem "SIGTERM while connecting: exit code $RC"
  kill -KILL "$FLY" 2>/dev/null
  kill "$SILENT" 2>/dev/null
  wait "$SILENT" 2>/dev/null
}

silent_x() {
  local d=190
  while [ -e "/tmp/.X$d-lock" ] || [ -e "/tmp/.X11-unix/X$d" ]; do d=$((d + 1)); done
  silent_socket "/tmp/.X11-unix/X$d" || { problem "no silent socket"; return; }
  at_exit "rm -f /tmp/.X11-unix/X$d"
  silent_start "silent X server" DISPLAY=":$d" WAYLAND_DISPLAY=
  rm -f "/tmp/.X11-unix/X$d"
}
check_fn "a silent X server: the start gives up with a reason; SIGTERM ends it" silent_x

silent_wayland() {
  silent_socket "$XDG_RUNTIME_DIR/wl-silent" || { problem "no silent socket"; return; }
  silent_start "silent compositor" WAYLAND_DISPLAY=wl-silent WINGABOUT_BACKEND=wayland
}
check_fn "a silent Wayland socket: the start gives up with a reason; SIGTERM ends it" silent_wayland

# --- no pipe for the signals -----------------------------------------------------
few_descriptors() {
  start_fly "$work/nofile" prlimit --nofile=4
  sleep 2
  kill -TERM "$FLY"
  wait_exit "$FLY" 3
  [ "$RC" = 0 ] || problem "exit code $RC after SIGTERM (143: killed by it, unsaved and silent)"
  kill -KILL "$FLY" 2>/dev/null
}
check_fn "with 4 descriptors SIGTERM still goes through the close" few_descriptors

# --- the display goes away: no registry file left -------------------------------
display_gone() {
  local n xpid DISPLAY=$DISPLAY pids=() p
  xvfb_start 800x600 210 || { problem "no second Xvfb"; return; }
  for i in 1 2 3; do
    start_fly "$work/gone"
    pids+=("$FLY")
  done
  for p in "${pids[@]}"; do find_window "$p" fly >/dev/null || problem "fly $p: no window"; done
  kill -KILL "$xpid"
  for p in "${pids[@]}"; do
    wait_exit "$p" 5
    [ "$RC" = 0 ] || problem "fly $p: exit code $RC"
  done
  left=$(ls "$XDG_RUNTIME_DIR/wingabout/$n" 2>/dev/null | wc -l)
  [ "$left" = 0 ] || problem "$left of 3 registry files left"
  # A killed server leaves its lock and socket: gone with it.
  wait "$xpid" 2>/dev/null
  rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
}
check_fn "a fly whose display went away leaves no registry file" display_gone

# --- a burst of starts -----------------------------------------------------------
burst() {
  local i boxes flies
  for i in $(seq 70); do
    XDG_CONFIG_HOME=$work/burst WINGABOUT_E2E_TAG=$tag "$BIN" add >>"$work/burst.log" 2>&1 &
  done
  wait_for 60 bash -c "[ \$(ls '$registry' | wc -l) -ge $LIMIT ] && [ \$(xdotool search --all --classname '^message\$' 2>/dev/null | wc -l) -ge 6 ]"
  sleep 1
  flies=$(ls "$registry" | wc -l)
  boxes=$(xdotool search --all --classname '^message$' 2>/dev/null | wc -l)
  echo "  70 starts: $flies flies registered, $boxes boxes"
  [ "$flies" = "$LIMIT" ] || problem "$flies flies run (at most $LIMIT)"
  [ "$boxes" = 6 ] || problem "$boxes boxes say the display is full (6 expected)"
  local box pid boxed=()
  for box in $(xdotool search --all --classname '^message$' 2>/dev/null); do
    boxed+=("$(xdotool getwindowpid "$box" 2>/dev/null)")
  done
  # The flies that run go first: walking over the boxes they could take the click.
  for pid in $(our_flies); do
    [[ " ${boxed[*]} " == *" $pid "* ]] || kill -TERM "$pid"
  done
  wait_for 20 bash -c "[ -z \"\$(ls '$registry')\" ]" || problem "the flies did not close"
  # The boxes lie on one another: OK on the top one each time.
  for _ in $(seq 20); do
    box=$(xdotool search --all --classname '^message$' 2>/dev/null | tail -1)
    [ -z "$box" ] && break
    click_ok "$box"
    sleep 0.3
  done
  for pid in "${boxed[@]}"; do
    wait_exit "$pid" 5
    [ "$RC" = 0 ] || problem "the fly $pid with the box: exit code $RC after its OK (124: still running)"
  done
  kill_flies
}
check_fn "70 flies started at once: $LIMIT run, the rest say so and end" burst

finish
