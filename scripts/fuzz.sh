#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a given time,
# starting from its seed corpus in tests/fuzz/corpus/<target>/.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]    default: 60 s, every target
#
# Targets: settings (the settings file's parser), png (the PNG decoder and
# its chunk walk), xprops (the X property readers). New inputs go to
# build/fuzz/corpus/<target>/; a crashing input is copied into the seed
# corpus (so that every later run tries it first) and the script fails.
# Prints each target's execution count.
set -euo pipefail
cd "$(dirname "$0")/.."

secs=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} = 0 ] && targets=(settings png xprops)

out=build/fuzz
mkdir -p "$out"
CXX=${FUZZ_CXX:-clang++}
if ! command -v "$CXX" >/dev/null; then
  echo "fuzz: $CXX is missing (scripts/install-deps.sh build installs it)"
  exit 1
fi
flags=(-std=c++20 -g -O1 -I. -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)

build() {  # target sources... [-- libraries...]
  local name=$1; shift
  local src=() libs=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do src+=("$1"); shift; done
  [ $# -gt 0 ] && { shift; libs=("$@"); }
  # Rebuilt only when a source is newer than the binary.
  local f stale=0
  [ -x "$out/$name" ] || stale=1
  for f in "${src[@]}" platform/x11/*.h platform/png_decode.h sprite/decoded_png.h platform/platform.h; do
    [ "$f" -nt "$out/$name" ] && stale=1
  done
  [ $stale = 0 ] && return 0
  echo "fuzz: building $name"
  # shellcheck disable=SC2068
  "$CXX" "${flags[@]}" "${src[@]}" -o "$out/$name" ${libs[@]+"${libs[@]}"}
}

build_target() {
  case $1 in
    settings) build settings_fuzz tests/fuzz/settings_fuzz.cpp platform/posix/settings_text.cpp ;;
    png) build png_fuzz tests/fuzz/png_fuzz.cpp platform/spng/spng_decode.cpp -- $(pkg-config --cflags --libs spng) ;;
    xprops) build xprops_fuzz tests/fuzz/xprops_fuzz.cpp platform/x11/x11_props.cpp ;;
    *) echo "fuzz: no target '$1'"; return 1 ;;
  esac
}

status=0
for t in "${targets[@]}"; do
  build_target "$t"
  seeds=tests/fuzz/corpus/$t
  work=$out/corpus/$t
  crashes=$out/crashes/$t
  mkdir -p "$seeds" "$work" "$crashes"
  log=$out/$t.log
  rc=0
  # New inputs land in the first directory (the work corpus); the seeds are
  # only read. -timeout: an input that takes a minute is a hang; generous, since a run
  # starved on a shared machine is no hang.
  "$out/${t}_fuzz" "$work" "$seeds" -max_total_time="$secs" -timeout=60 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$crashes/" >"$log" 2>&1 || rc=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ $rc != 0 ]; then
    status=1
    tail -40 "$log"
    for c in "$crashes"/*; do
      [ -f "$c" ] || continue
      cp "$c" "$seeds/$(basename "$c")"
      echo "fuzz: $t: crashing input kept as $seeds/$(basename "$c")"
    done
    echo "fuzz: $t FAILED after ${execs:-?} executions (log: $log)"
  else
    echo "fuzz: $t ok, ${execs:-?} executions in ${secs}s"
  fi
done
exit $status
