#!/usr/bin/env bash
# Builds the packages a user installs, into out/:
#   wingabout_<version>_<arch>.deb        the Debian package (CPack)
#   wingabout-<version>-setup.exe         the Windows installer, per user (NSIS)
#   wingabout-<version>-portable.zip      Wingabout.exe, README.txt, LICENSE.txt
#
#   scripts/package.sh            all three
#   scripts/package.sh deb        the .deb only
#   scripts/package.sh win        the installer and the zip only
#
# Installs the Debian packages the build needs first. WINGABOUT_OUT names
# another folder for the results.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
what=${1:-all}
case $what in deb | win | all) ;; *) echo "usage: $0 [deb | win | all]" >&2; exit 2 ;; esac
out=${WINGABOUT_OUT:-$root/out}
mkdir -p "$out"

scripts/install-deps.sh package

if [ "$what" != win ]; then
  cmake --preset linux >/dev/null
  cmake --build --preset linux --target wingabout wingabout_docs
  rm -rf build/linux/cpack
  cpack --config build/linux/CPackConfig.cmake
  cp build/linux/cpack/wingabout_*.deb "$out"/
fi
if [ "$what" != deb ]; then
  cmake --preset win32 >/dev/null
  cmake --build --preset win32 --target wingabout_installer wingabout_zip
  cp build/win32/packaging/wingabout-*-setup.exe build/win32/packaging/wingabout-*-portable.zip "$out"/
fi
echo "packages in $out:"
ls -l "$out" | grep -E '\.(deb|exe|zip)$'
