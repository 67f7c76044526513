#!/usr/bin/env bash
# The packages are reproducible: the last commit, cloned into two folders of
# different names and depths, builds into the same .deb, portable zip and
# installer, byte for byte (scripts/package.sh in each, at the same time).
# Also looks into what was built: no build folder in the programs, the PE
# header's time is the commit's and not the link's, the Windows program
# keeps ASLR and DEP (DYNAMIC_BASE, NX_COMPAT), the .deb's files carry the
# commit's time.
#
#   tests/e2e/package/reproducible.sh
#
# Uncommitted changes are not in the clones. Prints one line per check, each
# package's sha256, and ends with "N passed, M failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$here/../lib/suite.sh"
suite_begin reproducible

suite_needs git cmake cpack dpkg-deb makensis zip unzip sha256sum objdump i686-w64-mingw32-g++

commit=$(git -C "$root" rev-parse HEAD)
epoch=$(git -C "$root" log -1 --format=%ct HEAD)
# Two folders that share nothing of their paths but $work.
dirs=("$work/a" "$work/second/clone-with-a-longer-name")
for d in "${dirs[@]}"; do
  mkdir -p "$(dirname "$d")"
  if ! git clone -q --no-checkout "$root" "$d" >"$work/clone.log" 2>&1 ||
     ! git -C "$d" -c advice.detachedHead=false checkout -q "$commit" >>"$work/clone.log" 2>&1; then
    cat "$work/clone.log"
    fail "cloning $commit" "git failed"
    finish
  fi
done
pass "cloned $commit twice"

# Both at once, each into its own out/: a build must not depend on the time
# it runs at (nor on the other's progress).
pids=()
for i in 0 1; do
  (cd "${dirs[$i]}" && env -u SOURCE_DATE_EPOCH WINGABOUT_OUT="${dirs[$i]}/out" scripts/package.sh \
     >"$work/build$i.log" 2>&1) &
  pids+=($!)
done
ok=1
for i in 0 1; do
  if ! wait "${pids[$i]}"; then
    tail -30 "$work/build$i.log"
    fail "the packages build in ${dirs[$i]}" "scripts/package.sh failed"
    ok=
  fi
done
[ -n "$ok" ] || finish
pass "the packages build in both folders"

for pattern in 'wingabout_*.deb' 'wingabout-*-portable.zip' 'wingabout-*-setup.exe'; do
  one=$(ls "${dirs[0]}"/out/$pattern 2>/dev/null | head -1)
  two=$(ls "${dirs[1]}"/out/$pattern 2>/dev/null | head -1)
  name=$(basename "${one:-$pattern}")
  if [ -z "$one" ] || [ -z "$two" ]; then
    fail "$name is the same from both folders" "not built in both"
    continue
  fi
  sums=$(sha256sum "$one" "$two" | sed "s|$work/||")
  sed 's/^/  /' <<<"$sums"
  check "$name is the same from both folders" "$sums" cmp -s "$one" "$two"
done

# What makes them the same.
out=${dirs[1]}/out
deb=$(ls "$out"/wingabout_*.deb 2>/dev/null | head -1)
zip=$(ls "$out"/wingabout-*-portable.zip 2>/dev/null | head -1)
dpkg-deb -x "$deb" "$work/deb"
unzip -q -d "$work/zip" "$zip"
exe=$(ls "$work"/zip/*.exe 2>/dev/null | head -1)
for bin in "$work/deb/usr/bin/wingabout" "$exe"; do
  check "no build folder in $(basename "$bin")" "$(strings -a "$bin" | grep -F "$work" | head -3)" \
    bash -c '! strings -a "$1" | grep -qF "$2"' _ "$bin" "$work"
done
pe=$(TZ=UTC objdump -p "$exe" 2>&1)
stamp=$(sed -n 's/^Time\/Date[[:space:]]*//p' <<<"$pe")
check "the PE header's time is the commit's, not the link's" "Time/Date '$stamp', the commit $(TZ=UTC date -d "@$epoch")" \
  bash -c '[ "$(TZ=UTC date -d "$1" +%s 2>/dev/null)" = "$2" ]' _ "$stamp" "$epoch"
for flag in DYNAMIC_BASE NX_COMPAT; do
  check "the Windows program keeps $flag" "$(grep -A4 DllCharacteristics <<<"$pe")" \
    grep -qw "$flag" <<<"$pe"
done
times=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time | awk '{print $4, $5}' | sort -u)
want=$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
check "every file in the .deb carries the commit's time ($want UTC)" "$times" [ "$times" = "$want" ]
finish
