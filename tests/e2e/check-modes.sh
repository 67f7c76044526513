#!/usr/bin/env bash
# The file modes of the test and bench scripts: each suite scripts/test.sh
# runs is a program (a #! line, executable: test.sh refuses to run one that
# is not), and each file a script sources is a helper, not executable (run on
# its own, a helper would do nothing at all, or half a suite). Fails, naming
# the file, on each one the wrong way round, and on a source line it cannot
# follow.
#
#   tests/e2e/check-modes.sh [checkout]
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"
status=0
bad() { echo "$1"; status=1; }

# The suites: the script of each `suite NAME SCRIPT ...` line of
# scripts/test.sh (a line that ends in \ goes on in the next).
suites=$(sed -e ':a' -e '/\\$/{N;s/\\\n//;ba}' scripts/test.sh |
  sed -nE 's/^[[:space:]]*([A-Za-z_]+=[^ ]+[[:space:]]+)*suite[[:space:]]+"[^"]*"[[:space:]]+([^[:space:]]+).*/\2/p')
[ -n "$suites" ] || bad "scripts/test.sh: no suite lines"
for s in $suites; do
  if [ ! -f "$s" ]; then
    bad "$s: scripts/test.sh runs it, and it is missing"
  elif [ ! -x "$s" ]; then
    bad "$s: a suite, not executable"
  elif [ "$(head -c2 "$s")" != '#!' ]; then
    bad "$s: a suite without a #! line"
  fi
done

# The helpers: what a shell script under tests/, bench/ or scripts/ sources,
# by a path from $here (the script's folder), from $root (the checkout) or
# from the folder of the sourcing file itself.
own='"$(dirname "${BASH_SOURCE[0]}")/'
# The path without its . and .. parts, into REPLY.
normal() {
  local part out=()
  IFS=/ read -ra parts <<<"$1"
  for part in "${parts[@]}"; do
    case $part in '' | .) ;; ..) unset 'out[-1]' ;; *) out+=("$part") ;; esac
  done
  local IFS=/
  REPLY="${out[*]}"
}
while IFS=: read -r file line text; do
  [[ $text =~ ^[[:space:]]*(\.|source)[[:space:]]+(.*)$ ]]
  arg=${BASH_REMATCH[2]%%[[:space:]]#*}
  arg=${arg%"${arg##*[![:space:]]}"}
  case $arg in
    "$own"*) helper=${file%/*}/${arg#"$own"} ;;
    '"$here/'*) helper=${file%/*}/${arg#'"$here/'} ;;
    '"$root/'*) helper=${arg#'"$root/'} ;;
    *) bad "$file:$line: cannot follow: $text"; continue ;;
  esac
  normal "${helper%\"}"
  helper=$REPLY
  if [ ! -f "$helper" ]; then
    bad "$file:$line: sources $helper, which is missing"
  elif [ -x "$helper" ]; then
    bad "$helper: sourced by $file, and executable"
  fi
done < <(find tests bench scripts -name '*.sh' -type f -print0 | sort -z |
  xargs -0 grep -nE '^[[:space:]]*(\.|source)[[:space:]]' /dev/null)
exit $status
