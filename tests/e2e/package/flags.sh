#!/usr/bin/env bash
# The Linux program's hardening flags as configured (cmake/hardening.cmake),
# case by case: by default every feature is on; a feature a packager names in
# CXXFLAGS or LDFLAGS is left as they have it and the others stay on; a
# Debug build has no _FORTIFY_SOURCE (glibc would warn, an error here); with
# no working dpkg-buildflags the build's own flags give the same; and
# -DWINGABOUT_HARDEN=OFF leaves all of them out. Only configures (a few
# seconds a case); what the built program carries is checked with
# hardening-check in tests/e2e/package/run.sh.
#
#   tests/e2e/package/flags.sh
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$here/../lib/suite.sh"
suite_begin flags
suite_needs cmake ninja

# name | environment (KEY=VALUE, ';' between) | cmake options | flags wanted | flags not wanted
# (on the compile line of linux_main.cpp and the link line of the program)
cases=(
  "by default|||-fstack-protector-strong -D_FORTIFY_SOURCE=2 -fstack-clash-protection -Wl,-z,relro -Wl,-z,now -fPIE -pie|"
  "a packager's -fno-stack-protector|CXXFLAGS=-O2 -fno-stack-protector||-fno-stack-protector -D_FORTIFY_SOURCE=2 -Wl,-z,now|-fstack-protector-strong"
  "a packager's -D_FORTIFY_SOURCE=3|CXXFLAGS=-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3||-D_FORTIFY_SOURCE=3 -fstack-protector-strong|-D_FORTIFY_SOURCE=2"
  "a packager's lazy binding and no PIE|LDFLAGS=-Wl,-z,lazy -no-pie;CXXFLAGS=-fno-pie||-Wl,-z,lazy -Wl,-z,relro -fstack-protector-strong|-Wl,-z,now -fPIE -pie"
  "a Debug build||-DCMAKE_BUILD_TYPE=Debug|-fstack-protector-strong -Wl,-z,now|-D_FORTIFY_SOURCE=2"
  "no working dpkg-buildflags||-DDPKG_BUILDFLAGS=/bin/false|-fstack-protector-strong -D_FORTIFY_SOURCE=2 -Wl,-z,relro -Wl,-z,now -fPIE -pie|"
  "-DWINGABOUT_HARDEN=OFF||-DWINGABOUT_HARDEN=OFF||-fstack-protector-strong -D_FORTIFY_SOURCE=2 -Wl,-z,now -fPIE -pie"
)

i=0
for c in "${cases[@]}"; do
  IFS='|' read -r name envs opts want unwanted <<<"$c"
  dir=$work/case$i
  i=$((i + 1))
  env_args=()
  IFS=';' read -ra pairs <<<"$envs"
  for p in "${pairs[@]}"; do [ -n "$p" ] && env_args+=("$p"); done
  # shellcheck disable=SC2086
  if ! env -u CFLAGS -u CXXFLAGS -u LDFLAGS -u DEB_BUILD_MAINT_OPTIONS ${env_args[@]+"${env_args[@]}"} \
       cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWINGABOUT_TESTS=OFF \
       -DWINGABOUT_BENCH=OFF $opts >"$dir.log" 2>&1; then
    fail "$name: configures" "$(tail -5 "$dir.log")"
    continue
  fi
  compile=$(grep -F '/linux_main.cpp' "$dir/compile_commands.json" | grep -F '"command"' | head -1)
  link=$(awk '/^build wingabout:/ {on = 1; next} on && /^build / {exit} on && /LINK_FLAGS|FLAGS =/ {print}' "$dir/build.ninja")
  lines=" $compile $link "
  bad=()
  for f in $want; do grep -qF -- " $f " <<<"${lines//\"/ }" || bad+=("$f missing"); done
  for f in $unwanted; do grep -qF -- " $f " <<<"${lines//\"/ }" && bad+=("$f there"); done
  check "$name: $(grep -o 'Hardening flags: .*' "$dir.log" || echo 'no hardening')" "${bad[*]}" [ ${#bad[@]} = 0 ]
done
finish
