#!/bin/sh
# The run command's build progress: a build of 200 steps, the art generator
# among them and a warning after one, comes out as a few "build: N of M"
# lines, the art's line and the warning as it was; a build with nothing to do
# says so in the run command's words; and the build names the art step when it
# starts (ninja does so for a step of its console pool only).
#   $1: the repository, $2: a configured build folder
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

out=$(printf '%s\n' "[0/2] Re-checking globbed directories..." "ninja: no work to do." | bash "$1/tools/build-progress.sh")
[ "$out" = "build: up to date" ] || fail "a build with nothing to do said: $out"

awk '/^build [^:]*artgen\.stamp/ { art = 1; next } art && /^$/ { exit } art && /pool = console/ { found = 1 }
     END { exit !found }' "$2/build.ninja" || fail "the art step is not in ninja's console pool: it is named when it ends"
echo "ok"
