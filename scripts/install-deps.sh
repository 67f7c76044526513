#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent: packages already present are left alone. Needs root (or sudo).
set -euo pipefail

what=${1:-all}   # build | test | all

SUDO=
[ "$(id -u)" = 0 ] || SUDO=sudo

build_pkgs=(cmake ninja-build g++ pkg-config zlib1g-dev libspng-dev
            libx11-dev libxext-dev libxfixes-dev libxft-dev libfontconfig-dev fonts-dejavu-core
            googletest libgtest-dev libbenchmark-dev
            g++-mingw-w64-i686 binutils-mingw-w64-i686 libcairo2-dev)
test_pkgs=(xvfb xdotool x11-utils x11-xserver-utils imagemagick openbox picom
           procps psmisc python3 wine wine32:i386 oneko xpenguins valgrind)

pkgs=("${build_pkgs[@]}")
[ "$what" = build ] || pkgs+=("${test_pkgs[@]}")

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} = 0 ] && exit 0

# Wine for 32-bit programs lives in the i386 architecture.
if [ "$what" != build ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
