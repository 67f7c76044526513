#!/usr/bin/env bash
# Holds the layers of the code. The core includes no OS header, and every
# include points down:
#
#   base/                 plain types (Rect, Monitor, Error)
#   behaviour/  sprite/   pure rules and pictures, on base/
#   toolkit/              the form's window, timer and menu as intents, on the
#                         shell interface
#   settings/             names, messages, the menu as designed and the sync with
#                         the store, on toolkit/ and the shell interface
#   app/                  the fly and its form, on all of the above
#   platform/platform.h   the shell interface, on base/ and the decoded picture
#   platform/events.h     what happened, from a shell back to the fly
#   shells                platform/x11/, wayland/, win32/, null/ and what they share
#                         (posix/, draw/): on base/ and platform/ alone, and no display's
#                         shell on another's; only a program's entry (*_main.cpp, the
#                         Linux one in platform/linux/) composes the program and joins a
#                         shell to the fly
#   platform/posix/       what any Linux shell shares: on the shell and events
#                         interfaces alone, never on one display's shell
#   platform/draw/        what the Linux shells draw the same way (layouts, outlines):
#                         no display header, on base/ and the shell interface alone
#   platform/embedded_frames.h  the frames carried in the program, as a FrameSource
#
# Fails, naming the file and line, on an include that points up or sideways.
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"
status=0

hits=$(grep -rnE '^\s*#\s*include\s*[<"](windows\.h|windef\.h|winuser\.h|X11/[^>"]*|wayland-[^>"]*)[>"]' \
         base app behaviour sprite toolkit settings platform/platform.h platform/png_decode.h \
         platform/embedded_frames.h platform/draw 2>/dev/null || true)
if [ -n "$hits" ]; then
  echo "the core includes an OS header:"
  echo "$hits"
  status=1
fi

# layer (a folder or a file), then what it may include besides itself.
rules='
base/|
behaviour/|base/
sprite/|base/ behaviour/
toolkit/|base/ platform/platform.h
settings/|base/ toolkit/ platform/platform.h
app/|base/ behaviour/ sprite/ toolkit/ settings/ platform/platform.h platform/events.h
platform/platform.h|base/ sprite/decoded_png.h sprite/frame_source.h
platform/events.h|base/
platform/png_decode.h|base/ sprite/decoded_png.h
platform/posix/|base/ platform/platform.h platform/events.h
platform/draw/|base/ platform/platform.h
platform/embedded_frames.h|base/ sprite/decoded_png.h sprite/frame_source.h
'
layers=$(for l in base app behaviour sprite toolkit settings platform/platform.h platform/events.h platform/png_decode.h \
  platform/posix platform/draw platform/embedded_frames.h; do
  [ -e "$l" ] && echo "$l"; done)
# shellcheck disable=SC2086
bad=$(grep -rHnE '^\s*#\s*include\s*"' $layers 2>/dev/null | awk -v rules="$rules" '
  BEGIN {
    n = split(rules, lines, "\n")
    for (i = 1; i <= n; i++) if (lines[i] != "") { split(lines[i], r, "|"); layer[++k] = r[1]; allow[k] = r[1] " " r[2] }
  }
  {
    file = $0; sub(/:.*/, "", file)
    inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
    for (i = 1; i <= k; i++) {
      if (index(file, layer[i]) != 1) continue
      m = split(allow[i], a, " "); ok = 0
      for (j = 1; j <= m; j++) if (index(inc, a[j]) == 1) ok = 1
      if (!ok) print "layer " layer[i] " may not include " inc ": " $0
    }
  }')
if [ -n "$bad" ]; then
  echo "$bad"
  status=1
fi

shells=$(grep -rHnE '^\s*#\s*include\s*"app/' platform 2>/dev/null | grep -vE '^[^:]*_main\.cpp:' || true)
if [ -n "$shells" ]; then
  echo "a shell includes app/ (it hears of the fly through platform/events.h):"
  echo "$shells"
  status=1
fi

# A shell knows the fly only through the two interfaces: of our own folders
# it includes base/ and platform/ alone (behaviour/, sprite/, toolkit/ and
# settings/ reach it, where they must, as plain data through platform.h).
# A program's entry composes the program and may include more.
core=$(grep -rHnE '^\s*#\s*include\s*"(behaviour|sprite|toolkit|settings|app|resources|tools)/' \
         platform/x11 platform/wayland platform/win32 platform/null platform/posix platform/draw \
         platform/linux platform/spng 2>/dev/null | grep -vE '^[^:]*_main\.cpp:' || true)
if [ -n "$core" ]; then
  echo "a shell includes more of the program than base/ and platform/:"
  echo "$core"
  status=1
fi
# Nor does one display's shell include another's.
for shell in x11 wayland win32 null; do
  others=$(printf 'platform/%s/|' x11 wayland win32 null | sed "s#platform/$shell/|##; s/|\$//")
  side=$(grep -rHnE "^\\s*#\\s*include\\s*\"($others)" "platform/$shell" 2>/dev/null |
         grep -vE '^[^:]*_main\.cpp:' || true)
  if [ -n "$side" ]; then
    echo "the $shell shell includes another shell:"
    echo "$side"
    status=1
  fi
done

[ "$status" = 0 ] && echo "core is free of OS headers and every include points down"
exit "$status"
