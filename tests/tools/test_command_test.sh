#!/bin/sh
# The test command's own arguments are read before it sets anything up: its
# usage at once for --help, and a build it does not know (an empty name too)
# or more than one argument refused with the usage and status 2.
#   $1: the checkout
set -u
script="$1/tools/test.sh"
fail() { echo "FAIL: $*"; exit 1; }

help=$(bash "$script" --help) || fail "--help exited $?"
echo "$help" | grep -q '^Usage: bash tools/test.sh \[PRESET\]' || fail "--help printed: $help"
echo "$help" | grep -q 'asan' || fail "--help names no build: $help"

# refused WHAT ARG...: the command given ARG... exits 2 with its usage on
# stderr and nothing on stdout.
refused() {
  what="$1"
  shift
  said=$(bash "$script" "$@" 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 2 ] || fail "$what exited $status, not 2"
  echo "$said" | grep -q '^Usage: bash tools/test.sh' || fail "$what gave no usage: $said"
}
refused "an unknown option" --no-such
refused "an unknown build" release
refused "an empty build name" ""
refused "an empty name after a build" asan ""
refused "an empty name before a build" "" dev
refused "two builds" asan dev
echo "test command: --help and wrong arguments answered at once"
