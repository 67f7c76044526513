#!/usr/bin/env bash
# The layer check must fail on each include that breaks a layer: copies the
# core into a scratch folder, adds one bad include at a time, and expects
# scripts/check-core-headers.sh to refuse it (and to accept the clean copy).
set -euo pipefail
src=${1:?source folder}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wingabout-layers.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$src"
cp -r --parents base app behaviour sprite toolkit settings platform scripts/check-core-headers.sh "$scratch/"
cd "$scratch"
scripts/check-core-headers.sh . >/dev/null || { echo "FAIL: the clean core is refused"; exit 1; }
bad=0
# file that gets the include | the include
while IFS='|' read -r file line; do
  cp "$file" "$file.orig"
  echo "$line" >>"$file"
  if scripts/check-core-headers.sh . >/dev/null; then
    echo "FAIL: $file may $line"
    bad=1
  else
    echo "ok: $file refused $line"
  fi
  mv "$file.orig" "$file"
done <<'CASES'
behaviour/movement.cpp|#include "app/Unit1.h"
behaviour/region.h|#include "platform/platform.h"
sprite/compose.cpp|#include "settings/settings.h"
sprite/frame_cache.cpp|#include "platform/platform.h"
settings/menu.cpp|#include "app/Unit1.h"
toolkit/menu.h|#include "settings/menu.h"
base/geometry.h|#include "behaviour/movement.h"
platform/platform.h|#include "app/Unit1.h"
app/Unit1.cpp|#include "platform/x11/x11_platform.h"
toolkit/timer.cpp|#include <windows.h>
app/Unit1.cpp|#include <X11/Xlib.h>
platform/events.h|#include "app/Unit1.h"
platform/x11/x11_menu.cpp|#include "app/Unit1.h"
platform/win32/win32_platform.h|#include "app/Unit1.h"
platform/null/null_platform.cpp|#include "app/Unit1.h"
platform/wayland/wl_platform.cpp|#include "app/Unit1.h"
platform/posix/process.cpp|#include "platform/x11/x11_connection.h"
platform/posix/xdg_settings.h|#include "platform/wayland/wl_pure.h"
platform/draw/layout.cpp|#include "platform/x11/x11_text.h"
platform/draw/outline.h|#include "platform/wayland/wl_platform.h"
platform/draw/outline.cpp|#include <X11/Xlib.h>
platform/draw/layout.h|#include "app/Unit1.h"
platform/embedded_frames.h|#include "platform/posix/process.h"
toolkit/form.h|#include "app/Unit1.h"
platform/x11/x11_menu.cpp|#include "behaviour/region.h"
platform/wayland/wl_fly.cpp|#include "toolkit/menu.h"
platform/win32/win32_menu.cpp|#include "settings/settings.h"
platform/null/null_dispatch.cpp|#include "sprite/frame_cache.h"
platform/posix/fly_queue.cpp|#include "behaviour/sight.h"
platform/draw/paint.cpp|#include "toolkit/menu.h"
platform/x11/x11_loop.cpp|#include "platform/wayland/wl_platform.h"
platform/wayland/wl_loop.cpp|#include "platform/x11/x11_platform.h"
platform/win32/win32_loop.cpp|#include "platform/null/null_platform.h"
CASES
exit $bad
