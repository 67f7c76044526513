#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent: packages already present are left alone. Needs root (or sudo).
set -euo pipefail

what=${1:-all}   # build | run | package | test | all | win64check

SUDO=
[ "$(id -u)" = 0 ] || SUDO=sudo

build_pkgs=(cmake ninja-build g++ pkg-config zlib1g-dev libspng-dev
            libx11-dev libxext-dev libxfixes-dev libxrender-dev libxft-dev libfontconfig-dev fonts-dejavu-core
            googletest libgtest-dev libbenchmark-dev
            g++-mingw-w64-i686 binutils-mingw-w64-i686 libcairo2-dev libxrandr-dev
            # the native Wayland front-end (fontconfig and FreeType: their headers)
            libwayland-dev wayland-protocols libfreetype-dev
            # the screen saver's notify and the desktop's lock on the buses
            libxss-dev libdbus-1-dev)
test_pkgs=(xvfb xdotool x11-utils x11-xserver-utils imagemagick openbox picom
           procps psmisc python3 wine wine32:i386 oneko xpenguins valgrind
           # The 32-bit Wine sees several monitors, mode changes and Xinerama
           # only through its own X libraries.
           libxrandr2:i386 libxinerama1:i386 libxrender1:i386 libxcomposite1:i386
           libxcursor1:i386 libxfixes3:i386 libxi6:i386 libxxf86vm1:i386
           # several monitors, DPI, tiling, full-screen windows
           xserver-xorg-core xserver-xorg-video-dummy i3-wm wmctrl
           # Wayland sessions through Xwayland
           sway weston kwin-wayland mutter xwayland grim dbus dbus-x11
           # GNOME Shell as a session runs it (gsd-xsettings), and phoc
           gnome-shell gnome-settings-daemon phoc
           # a locker, and a stand-in screen saver service on a private bus
           i3lock python3-dbus python3-gi
           # packages and installers
           dpkg-dev fakeroot lintian desktop-file-utils nsis zip unzip
           # hardening-check; AppStream's validator and composer
           devscripts appstream appstream-compose
           # fuzzing
           clang libfuzzer-14-dev libclang-rt-14-dev
           # users of its own, PID namespaces and held locks (tests/e2e/x11/trust.sh)
           util-linux passwd)

# Running the fly, and filming it on a virtual display when there is no
# display (scripts/run.sh): no Wine, no i386.
run_pkgs=(xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick)
# The .deb, the installer and the zip (scripts/package.sh).
# CPack reads the program with file(1) before dpkg-shlibdeps; zip writes the
# portable zip.
package_pkgs=(dpkg-dev file nsis zip)

pkgs=("${build_pkgs[@]}")
case $what in
  build) ;;
  run) pkgs+=("${run_pkgs[@]}") ;;
  package) pkgs+=("${package_pkgs[@]}") ;;
  test | all) pkgs+=("${run_pkgs[@]}" "${package_pkgs[@]}" "${test_pkgs[@]}") ;;
  # The 64-bit stand-in for the Wine suites, where 32-bit code cannot run.
  win64check) pkgs+=("${run_pkgs[@]}" "${package_pkgs[@]}" "${test_pkgs[@]}" wine64 g++-mingw-w64-x86-64) ;;
  *) echo "usage: $0 [build | run | package | test | all | win64check]" >&2; exit 2 ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} = 0 ] && exit 0

# Wine for 32-bit programs lives in the i386 architecture.
if [ "$what" != build ] && [ "$what" != run ] && [ "$what" != package ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq -o DPkg::Lock::Timeout=900
# Several installs may run at once (parallel suites): wait for dpkg's lock.
$SUDO apt-get install -y -qq -o DPkg::Lock::Timeout=900 --no-install-recommends "${missing[@]}"
