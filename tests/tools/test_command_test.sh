#!/bin/sh
# The test command's own arguments are read before it sets anything up: its
# usage at once for --help, and a build it does not know refused with the usage.
#   $1: the checkout
set -u
script="$1/tools/test.sh"
fail() { echo "FAIL: $*"; exit 1; }

help=$(bash "$script" --help) || fail "--help exited $?"
echo "$help" | grep -q '^Usage: bash tools/test.sh \[PRESET\]' || fail "--help printed: $help"
echo "$help" | grep -q 'asan' || fail "--help names no build: $help"
for wrong in --no-such release "asan dev"; do
  # (the words of "asan dev" are two arguments)
  # shellcheck disable=SC2086
  bash "$script" $wrong > /dev/null 2>&1
  status=$?
  [ "$status" -eq 2 ] || fail "'$wrong' exited $status, not 2"
done
echo "test command: --help and wrong arguments answered at once"
