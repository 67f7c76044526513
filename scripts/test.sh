#!/usr/bin/env bash
# Builds everything and runs every test: unit tests natively, under
# AddressSanitizer + UndefinedBehaviorSanitizer and built with clang, the Windows build's unit
# tests under Wine, and the end-to-end suites on virtual X displays (the
# Linux program bare and with openbox + picom, the Windows program under
# Wine, the Linux program under i3, under Xwayland on four Wayland
# compositors and natively on the two that offer the layer shell, and a
# desktop whose files and root properties are hostile), each
# fuzz target for 60 s, and the packages: the Windows installer under Wine,
# the Debian package installed with dpkg (as root), and all three built twice
# in two folders and compared. Installs whatever Debian
# packages are missing first.
#
#   scripts/test.sh            everything
#   scripts/test.sh unit       native unit tests only (fast)
set -euo pipefail
cd "$(dirname "$0")/.."

what=${1:-all}
start=$(date +%s)
failed=()
step() { printf '\n=== %s (%ss)\n' "$*" "$(( $(date +%s) - start ))"; }
# No suite may hang the run: each gets $limit seconds (10 minutes unless
# said otherwise), then it is ended (its clean-up runs) and counts as failed.
limit=600
# Each suite's output is kept too: the summary at the end repeats what failed.
logs=$(mktemp -d "${TMPDIR:-/tmp}/wingabout-test.XXXXXX")
trap 'rm -rf "$logs"' EXIT
run() {  # run NAME CMD...: records a failure, goes on with the next suite
  local name=$1 rc=0; shift
  step "$name"
  # NOTE: tee is not waited for: a daemon a suite left holding its output
  # must not hold up the run.
  timeout --kill-after=30 "$limit" "$@" > >(tee "$logs/${#failed[@]}-now.log") 2>&1 || rc=$?
  [ "$rc" = 124 ] && echo "TIMEOUT: $name did not end within $limit s" | tee -a "$logs/${#failed[@]}-now.log"
  if [ "$rc" != 0 ]; then
    mv "$logs/${#failed[@]}-now.log" "$logs/${#failed[@]}.log"
    failed+=("$name")
  fi
}
suite() {  # suite NAME SCRIPT ARGS...: a suite that is missing or cannot run fails the run
  local name=$1 script=$2
  if [ ! -f "$script" ] || [ ! -x "$script" ]; then
    step "$name"
    echo "FAIL $name: $script is missing or not executable" | tee "$logs/${#failed[@]}.log"
    failed+=("$name")
    return
  fi
  shift
  run "$name" "$@"
}

step "installing packages"
scripts/install-deps.sh "$([ "$what" = unit ] && echo build || echo all)"

step "core header check"
scripts/check-core-headers.sh .

step "test script modes (suites executable, sourced helpers not)"
tests/e2e/check-modes.sh .

step "linux build"
cmake --preset linux >/dev/null
cmake --build --preset linux
run "unit tests (linux)" ctest --preset linux --output-on-failure -j2

[ "$what" = unit ] && { [ ${#failed[@]} = 0 ] || { echo "FAILED: ${failed[*]}"; exit 1; }; exit 0; }

step "sanitizer build"
cmake --preset linux-sanitize >/dev/null
cmake --build --preset linux-sanitize
run "unit tests (ASan + UBSan)" env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --preset linux-sanitize -j2

# Debian's own clang (14) builds the same code with every warning an error:
# distributions that build with clang, and clangd in an editor, meet it.
step "clang build"
cmake --preset linux-clang >/dev/null
cmake --build --preset linux-clang
run "unit tests (clang)" ctest --preset linux-clang -j2

step "win32 build"
cmake --preset win32 >/dev/null
cmake --build --preset win32
# Some virtual machines cannot run 32-bit x86 code at all (every i386 binary,
# even the 32-bit loader, fails with "Exec format error"). There the Wine
# suites run the 64-bit build of the same sources under wine64, and say so;
# the 32-bit wingabout.exe is still built above, with every warning an error.
if [ -z "${WINGABOUT_WINEARCH:-}" ] && ! /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
  echo "NOTE: this machine cannot run 32-bit code: the Wine suites run the 64-bit build (build/win64) under wine64"
  scripts/install-deps.sh win64check
  export WINGABOUT_WIN_BUILD=$PWD/build/win64 WINGABOUT_WINEARCH=win64
fi
if [ "${WINGABOUT_WINEARCH:-win32}" = win64 ]; then
  cmake --preset win64-check >/dev/null
  cmake --build --preset win64-check
  cmake --build --preset win64-check --target wingabout_installer wingabout_zip
fi
suite "unit tests (win32 under Wine)" tests/e2e/wine/unit.sh
suite "e2e: Linux program on X11" tests/e2e/x11/run.sh
suite "e2e: Linux program beside full-screen windows" tests/e2e/x11/fullscreen.sh
suite "e2e: Linux program asleep while nobody can see the screen (saver, locker, bus)" tests/e2e/x11/sleep.sh
suite "e2e: Linux program on a hostile desktop" tests/e2e/x11/robust.sh
suite "e2e: Linux program as a good neighbour (odd settings files, the desktop's start-up switch)" \
  tests/e2e/x11/neighbour.sh
suite "e2e: Linux program at high DPI (Xft.dpi)" tests/e2e/x11/dpi.sh
suite "e2e: Linux program on several monitors" tests/e2e/x11/monitors.sh
suite "e2e: X11 session end and flies sharing settings" tests/e2e/x11/session.sh
suite "e2e: Linux program under i3" tests/e2e/x11/i3.sh
suite "e2e: Linux program on a bare X server, blended with the wallpaper" tests/e2e/x11/wallpaper.sh
suite "e2e: 64 flies on one display: the limit, --close-all, a report under the menu" tests/e2e/x11/limit.sh
suite "e2e: what the desktop and other users hand over (planted entries, PID namespaces, silent displays, a burst of starts)" \
  tests/e2e/x11/trust.sh
suite "e2e: Linux program under Xwayland (sway, weston, KWin, mutter)" \
  tests/e2e/wayland/run.sh sway weston kwin mutter
suite "e2e: Linux program natively on Wayland beside native windows (sway, KWin)" tests/e2e/wayland/native.sh sway kwin
suite "e2e: Linux program through Xwayland beside native windows (mutter, weston)" \
  tests/e2e/wayland/xwayland-native.sh mutter weston
suite "e2e: Linux program natively on Wayland beside native windows (phoc)" tests/e2e/wayland/native.sh phoc
suite "e2e: Linux program through Xwayland beside native windows on GNOME Shell" \
  tests/e2e/wayland/xwayland-native.sh gnome-shell
suite "e2e: Windows program under Wine" tests/e2e/wine/run.sh
suite "e2e: Windows program on two monitors under Wine" tests/e2e/wine/monitors.sh
suite "e2e: Windows program beside full-screen windows" tests/e2e/wine/fullscreen.sh
suite "e2e: Windows program asleep while the session is locked or disconnected" tests/e2e/wine/sleep.sh
suite "e2e: Windows log-off and flies sharing settings under Wine" tests/e2e/wine/session.sh
run "windows installer and zip" cmake --build --preset win32 --target wingabout_installer wingabout_zip
suite "e2e: Windows installer under Wine" tests/e2e/wine/installer.sh
suite "the Linux program's hardening flags, and a packager's own" tests/e2e/package/flags.sh
suite "e2e: Debian package" tests/e2e/package/run.sh
suite "packages built twice from the last commit, in two folders, are the same" tests/e2e/package/reproducible.sh

limit=900 suite "fuzzing (60 s a target)" scripts/fuzz.sh 60

step "done"
if [ ${#failed[@]} != 0 ]; then
  sleep 1  # the last tee writes out
  for i in "${!failed[@]}"; do
    echo "--- ${failed[$i]}: what failed"
    grep -E -A8 '^ *(FAIL|TIMEOUT|not ok)|Failed|FAILED|[0-9]+% tests passed' "$logs/$i.log" | head -n 40
  done
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all suites passed"
