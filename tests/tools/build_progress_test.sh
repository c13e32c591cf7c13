#!/bin/sh
# The run command's build progress: a build of 200 steps, the art generator
# among them and a warning after one, comes out as a few "build: N of M"
# lines, the art's line and the warning as it was.
#   $1: the repository
set -u
fail() { echo "FAIL: $*"; exit 1; }

out=$(
  i=1
  while [ "$i" -le 200 ]; do
    if [ "$i" -eq 40 ]; then
      echo "[40/200] Generating the game's art and sounds into build/release/app/resources"
    else
      echo "[$i/200] Building CXX object engine/CMakeFiles/engine.dir/f$i.cpp.o"
    fi
    [ "$i" -eq 77 ] && echo "engine/f77.cpp:3:1: warning: unused variable 'x'"
    i=$((i + 1))
  done | bash "$1/tools/build-progress.sh"
)
echo "$out"
[ "$(echo "$out" | grep -c '^build: ')" -le 21 ] || fail "more than one progress line every 5 percent"
echo "$out" | grep -q '^build: 10 of 200$' || fail "no progress line at 5 percent"
[ "$(echo "$out" | tail -n 1)" = "build: 200 of 200" ] || fail "the last step is not reported last"
[ "$(echo "$out" | grep -c '^art: generating')" -eq 1 ] || fail "the art generator's start is not said once"
echo "$out" | grep -qx "engine/f77.cpp:3:1: warning: unused variable 'x'" || fail "the warning did not pass through"
echo "$out" | grep -q 'Building CXX' && fail "ninja's own lines passed through"
echo "ok"
