#!/usr/bin/env bash
# Fails when a file of the portable core includes windows.h or an X11 header.
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"
hits=$(grep -rnE '^\s*#\s*include\s*[<"](windows\.h|windef\.h|winuser\.h|X11/[^>"]*)[>"]' \
         app behaviour sprite settings platform/platform.h platform/png_decode.h 2>/dev/null || true)
if [ -n "$hits" ]; then
  echo "the core includes an OS header:"
  echo "$hits"
  exit 1
fi
echo "core is free of windows.h and X11 headers"
