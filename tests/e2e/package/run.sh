#!/usr/bin/env bash
# End-to-end test of the Debian package: builds it (scripts/package.sh deb),
# lints it, checks its menu entries, its AppStream metainfo (validated, and
# composed into a catalog) and the program's hardening, installs it with
# dpkg, runs the X11 end-to-end suite against the installed
# /usr/bin/wingabout, checks --version, --help and the autostart
# entry of the installed program, then purges the package and checks that it
# is gone while the user's own files stay.
#
#   tests/e2e/package/run.sh        (as root: it installs and removes a package)
#
# The package is installed only for the length of the run and purged on any
# exit. Prints one line per check and ends with "N passed, M failed". With
# CI=true missing tools or a missing root are failures, not skips.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$here/../lib/suite.sh"
. "$here/../lib/display.sh"
. "$here/../lib/windows.sh"
suite_begin package
installed=

# dpkg with its lock waited for: other suites may be installing packages.
dpkg_locked() {
  local out
  for _ in $(seq 600); do
    out=$(dpkg "$@" 2>&1) && { [ -n "$out" ] && echo "$out"; return 0; }
    # (a here-string: with pipefail, echo | grep -q can fail on SIGPIPE)
    grep -q 'lock' <<<"$out" || { echo "$out"; return 1; }
    sleep 1
  done
  echo "$out"
  return 1
}

# The package goes at any exit once it was installed, after the processes.
purge() { if [ -n "$installed" ]; then dpkg_locked --purge wingabout >/dev/null; fi; }
at_exit 'stop_bg; purge'

# --- tools ---------------------------------------------------------------
suite_needs cmake cpack dpkg dpkg-deb dpkg-shlibdeps file lintian desktop-file-validate hardening-check appstreamcli Xvfb xdotool xdpyinfo
[ "$(id -u)" = 0 ] || suite_skip "installing a package needs root"
if dpkg-query -W -f='${Status}' wingabout 2>/dev/null | grep -q 'installed'; then
  fail "setup" "a wingabout package is installed already; this suite would replace and purge it"
  finish
fi

# --- build and lint --------------------------------------------------------------
if ! WINGABOUT_OUT=$work/out "$root/scripts/package.sh" deb >"$work/build.log" 2>&1; then
  tail -30 "$work/build.log"
  fail "the package builds" "scripts/package.sh deb failed"
  finish
fi
deb=$(ls "$work"/out/wingabout_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { fail "the package builds" "no .deb in $work/out"; finish; }
pass "the package builds: $(basename "$deb")"
version=$(dpkg-deb -f "$deb" Version)
cmake_version=$(sed -n 's/^project(Wingabout VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
check "the package's version is the project's ($cmake_version)" "Version: $version" \
  [ "$version" = "$cmake_version" ]

lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>/dev/null
sed 's/^/  lintian: /' "$work/lintian.log"
check "lintian reports no error" "$(grep -c '^E:' "$work/lintian.log") errors" \
  bash -c "! grep -q '^E:' '$work/lintian.log'"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libxft2 libc6 libx11-6 libxext6 libspng0; do
  check "it depends on $lib" "Depends: $depends" grep -qE "(^|, )$lib( |,|$)" <<<"$depends"
done

recommends=$(dpkg-deb -f "$deb" Recommends)
check "it recommends xdg-utils (\"About...\" runs xdg-open)" "Recommends: $recommends" \
  grep -qE "(^|, )xdg-utils( |,|$)" <<<"$recommends"
check "its description names Wayland as well as X11" "$(dpkg-deb -f "$deb" Description)" \
  bash -c 'grep -q Wayland <<<"$1" && grep -q X11 <<<"$1"' _ "$(dpkg-deb -f "$deb" Description)"

dpkg-deb -x "$deb" "$work/tree"
apps=$work/tree/usr/share/applications
app_id=app.wingabout.Wingabout
# The entry under the component's id, and its old name kept out of the menus.
for entry in "$app_id.desktop|shown" "wingabout.desktop|NoDisplay"; do
  file=$apps/${entry%%|*} kind=${entry#*|}
  check "the menu entry ${entry%%|*} passes desktop-file-validate --warn-kde" "$(desktop-file-validate --warn-kde "$file" 2>&1)" \
    desktop-file-validate --warn-kde "$file"
  check "${entry%%|*} says StartupNotify=false (the fly maps no ordinary window)" "$(cat "$file" 2>&1)" \
    grep -qx 'StartupNotify=false' "$file"
  if [ "$kind" = NoDisplay ]; then
    check "${entry%%|*} stays out of the menus" "$(cat "$file" 2>&1)" grep -qx 'NoDisplay=true' "$file"
  else
    check "${entry%%|*} is in the menus" "$(cat "$file" 2>&1)" bash -c '! grep -q "^NoDisplay=true" "$1"' _ "$file"
  fi
done

# What software centres read: the metainfo, valid, and composed into a
# catalog from the unpacked package as a distribution's generator does it.
metainfo=$work/tree/usr/share/metainfo/$app_id.metainfo.xml
validate=$(appstreamcli validate --no-net "$metainfo" 2>&1); rc=$?
sed 's/^/  appstreamcli: /' <<<"$validate"
check "appstreamcli validate --no-net passes on the metainfo" "exit $rc: $validate" [ "$rc" = 0 ]
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" 2>/dev/null | head -1)
check "the metainfo's release is the project's version" "release '$release'" [ "$release" = "$cmake_version" ]
appstreamcli compose --no-net --origin wingabout --result-root="$work/catalog" --prefix=/usr "$work/tree" \
  >"$work/compose.log" 2>&1
catalog=$(zcat "$work"/catalog/usr/share/swcatalog/xml/wingabout.xml.gz 2>/dev/null)
check "appstreamcli compose on the package yields the component" "$(tail -5 "$work/compose.log")" \
  bash -c 'grep -qF "<id>$2</id>" <<<"$1" && grep -qF "<launchable type=\"desktop-id\">$2.desktop</launchable>" <<<"$1" \
    && grep -qF "<binary>wingabout</binary>" <<<"$1" && grep -q "<icon type=\"cached\"" <<<"$1" && grep -q "<screenshot" <<<"$1"' \
  _ "$catalog" "$app_id"
# Built as Debian builds its programs (cmake/hardening.cmake). Control-flow
# protection is not asked for: Debian 12's own start files carry no mark.
hardening=$(hardening-check --nocfprotection "$work/tree/usr/bin/wingabout" 2>&1)
sed 's/^/  /' <<<"$hardening"
check "hardening-check finds no \"no\" in the program" "$hardening" \
  bash -c '! grep -v "(ignored)" <<<"$1" | grep -q ": no" && grep -q "Immediate binding: yes" <<<"$1"' _ "$hardening"
for size in 16 24 32 48 64 128 256; do
  icon=$work/tree/usr/share/icons/hicolor/${size}x${size}/apps/wingabout.png
  check "the icon at $size px" "$(file -b "$icon" 2>&1)" \
    grep -q "PNG image data, $size x $size," <<<"$(file -b "$icon" 2>/dev/null)"
done
for f in usr/share/man/man1/wingabout.1.gz usr/share/doc/wingabout/copyright usr/share/doc/wingabout/README.md; do
  check "it carries /$f" "missing" [ -s "$work/tree/$f" ]
done
check "the man page names the version" "$(zcat "$work/tree/usr/share/man/man1/wingabout.1.gz" | sed -n 2p)" \
  grep -q "\"Wingabout $version\"" <<<"$(zcat "$work/tree/usr/share/man/man1/wingabout.1.gz")"

# --- installed -------------------------------------------------------------------
installed=1
if ! dpkg_locked -i "$deb" >"$work/dpkg-i.log"; then
  cat "$work/dpkg-i.log"
  fail "dpkg -i installs it" "dpkg failed"
  finish
fi
pass "dpkg -i installs it"
check "/usr/bin/wingabout is the packaged program" "$(ls -l /usr/bin/wingabout 2>&1)" \
  cmp -s /usr/bin/wingabout "$work/tree/usr/bin/wingabout"
check "--version answers the package's version" "$(/usr/bin/wingabout --version 2>&1)" \
  [ "$(DISPLAY= /usr/bin/wingabout --version 2>&1)" = "wingabout $version" ]
help=$(DISPLAY= /usr/bin/wingabout --help 2>&1); rc=$?
check "--help exits 0 with the usage" "exit $rc: $help" \
  bash -c '[ "$1" = 0 ] && grep -qxF "Usage: wingabout [add]" <<<"$2" && grep -q "wingabout.conf" <<<"$2" && grep -q "autostart/wingabout.desktop" <<<"$2"' _ "$rc" "$help"

# The installed fly writes an autostart entry that runs the installed
# program, also when the package is upgraded under it while it runs.
xvfb_start 1280x720 70 || fail "a display for the installed fly" "no Xvfb answered"
user=$work/user
mkdir -p "$user"
XDG_CONFIG_HOME=$user wingabout >"$work/fly.log" 2>&1 &
fly=$!
bg_pids+=("$fly")
win=$(find_window "$fly" fly) || win=
dpkg_locked -i "$deb" >"$work/dpkg-again.log" || cat "$work/dpkg-again.log"
exe_link=$(readlink "/proc/$fly/exe" 2>&1)
check "reinstalled under the running fly, its program file is replaced" "$exe_link" \
  grep -q ' (deleted)$' <<<"$exe_link"
kill -TERM "$fly"
wait_exit "$fly" 10
check "the installed fly (found by PATH) ran and closed with 0" "window '${win}', exit $RC (124: still running)" \
  bash -c '[ -n "$1" ] && [ "$2" = 0 ]' _ "$win" "$RC"
check "its autostart entry runs /usr/bin/wingabout" "$(cat "$user/autostart/wingabout.desktop" 2>&1)" \
  grep -qxF 'Exec="/usr/bin/wingabout"' "$user/autostart/wingabout.desktop"
stop_bg
unset DISPLAY

# On the bare desktop: the window manager's half runs on the build tree's
# program in the X11 suite itself, and the installed program is the same one.
echo "--- the X11 end-to-end suite against /usr/bin/wingabout"
if WINGABOUT_BIN=/usr/bin/wingabout WINGABOUT_E2E_DESKTOPS=bare "$root/tests/e2e/x11/run.sh" >"$work/x11.log" 2>&1; then
  pass "the X11 suite passes on the installed program: $(tail -1 "$work/x11.log")"
else
  grep -E '^FAIL|passed,' "$work/x11.log" | sed 's/^/  /'
  fail "the X11 suite passes on the installed program" "$(tail -1 "$work/x11.log")"
fi

# --- removed ---------------------------------------------------------------------
if dpkg_locked --purge wingabout >"$work/dpkg-p.log"; then
  installed=
  pass "dpkg --purge removes it"
else
  cat "$work/dpkg-p.log"
  fail "dpkg --purge removes it" "dpkg failed"
fi
check "/usr/bin/wingabout is gone" "still there" [ ! -e /usr/bin/wingabout ]
check "the menu entries are gone" "still there" \
  bash -c '[ ! -e /usr/share/applications/$1.desktop ] && [ ! -e /usr/share/applications/wingabout.desktop ]' _ "$app_id"
left=$(dpkg-deb -c "$deb" | awk '{print substr($6, 2)}' | grep -v '/$' | while read -r f; do [ -e "$f" ] && echo "$f"; done)
check "no packaged file is left" "$left" [ -z "$left" ]
check "dpkg knows it no more" "$(dpkg-query -W -f='${Status}' wingabout 2>&1)" \
  bash -c '! dpkg-query -W -f="\${Status}" wingabout 2>/dev/null | grep -q installed'
check "the user's settings and autostart entry stay" "$(ls -R "$user" 2>&1)" \
  bash -c '[ -s "$1/wingabout/wingabout.conf" ] && [ -s "$1/autostart/wingabout.desktop" ]' _ "$user"
finish
