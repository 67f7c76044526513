#!/bin/sh
# One command-line case: cli_test.sh BIN ARGUMENT EXIT-CODE LINE
# Passes when BIN ARGUMENT exits with EXIT-CODE and prints LINE (a basic
# regular expression matching a whole line) on stdout or stderr.
bin=$1 arg=$2 code=$3 line=$4
out=$("$bin" "$arg" 2>&1)
rc=$?
printf '%s\n' "$out"
[ "$rc" = "$code" ] || { echo "exit code $rc, wanted $code"; exit 1; }
printf '%s\n' "$out" | grep -qx -- "$line" || { echo "no line matching: $line"; exit 1; }
