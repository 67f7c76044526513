# Shared by the Wine runners: tool checks and a Wine prefix of the run's own.
# Sourced, not run.

# Fails (under CI) or skips (elsewhere) when a tool is missing.
wine_require() {
  local missing=()
  for tool in "$@"; do command -v "$tool" >/dev/null 2>&1 || missing+=("$tool"); done
  [ ${#missing[@]} = 0 ] && return 0
  if [ "${CI:-}" = true ]; then
    echo "FAIL: missing tools: ${missing[*]} (scripts/install-deps.sh test installs them)" >&2
    exit 1
  fi
  echo "SKIP: missing tools: ${missing[*]} (scripts/install-deps.sh test installs them)" >&2
  exit 0
}

# Makes a fresh 32-bit prefix under $1 and exports what every wine call needs.
wine_prefix() {
  export WINEPREFIX="$1/prefix" WINEARCH=win32 WINEDEBUG=-all
  # No Mono or Gecko installer prompts: the fly needs neither.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # Non-ASCII file names pass through Wine as UTF-8.
  export LC_ALL=C.UTF-8
  wineboot -i >/dev/null 2>&1
  wineserver -w
}
