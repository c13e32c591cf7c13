#!/usr/bin/env bash
# Fails on an include that crosses the layers the wrong way. Each layer may
# include itself and the layers below it:
#   engine < net < services < common < game < screens < app
#   services  the platform services the screens call (services/)
#   game      the game's core: the tutorial's step machine, the mission
#             records, the saved battle, the seams between screens (game/)
#   screens   missions/, battle/, cards/, screens/, social/: siblings that
#             never include each other; one asks another through the seams
#             in game/ScreenSeams.h and common/GameLayerHooks.h, which app/
#             fills at launch
#   app       the shell, the desktop's implementations and the wiring (app/)
# Named seams between screen folders, allowed one way: none.
# Only engine/platform/ includes SDL, EGL, cairo, pango and litehtml (app/platform/
# may use SDL for the desktop's side: window events, display, clipboard, URLs),
# only net/ includes curl. Tests, benchmarks, fuzz targets and tools may
# include anything.
#
# Usage: check-layers.sh [ROOT] (default: this repository; a folder that is
# not the top of a git checkout, such as a copy under the build folder, has
# every source below it checked).
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# "FILE INCLUDE" pairs a named seam allows (none today).
seams=""

list_sources() {
  if [ "$(git rev-parse --show-toplevel 2> /dev/null)" = "$(pwd -P)" ]; then
    git ls-files -z -- '*.h' '*.hpp' '*.cpp' '*.cc' '*.c'
  else
    find . -path ./build -prune -o -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.c' \) -printf '%P\0'
  fi
}

list_sources | xargs -0 awk -v seamList="$seams" '
function rank(path) {
  if (path ~ /^engine\//) return 0
  if (path ~ /^net\//) return 1
  if (path ~ /^services\//) return 2
  if (path ~ /^common\//) return 3
  if (path ~ /^game\//) return 4
  if (path ~ /^(missions|battle|cards|screens|social)\//) return 5
  if (path ~ /^app\//) return 6
  return -1
}
function folder(path) { return substr(path, 1, index(path, "/") - 1) }
BEGIN {
  n = split(seamList, entry, /\n/)
  for (i = 1; i <= n; i++) if (entry[i] != "") seam[entry[i]] = 1
}
FNR == 1 { from = rank(FILENAME) }
from >= 0 && /^[ \t]*#[ \t]*include/ {
  line = $0
  if (match(line, /"[^"]+"/)) {
    target = substr(line, RSTART + 1, RLENGTH - 2)
    to = rank(target)
    if (to > from) {
      print FILENAME ": includes " target " from a higher layer"; failures++
    } else if (to == 5 && from == 5 && folder(target) != folder(FILENAME) && !((FILENAME " " target) in seam)) {
      print FILENAME ": includes " target " from the sibling screen folder " folder(target) "/ (go through a seam in game/)"; failures++
    }
  } else if (match(line, /<[^>]+>/)) {
    target = substr(line, RSTART + 1, RLENGTH - 2)
    if (target ~ /^(SDL2\/|SDL\.h|SDL_|EGL\/|cairo|pango|litehtml|gumbo)/ && FILENAME !~ /^engine\/platform\// &&
        !(target ~ /^(SDL2\/|SDL)/ && FILENAME ~ /^app\/platform\//)) {
      print FILENAME ": includes the platform header <" target "> outside engine/platform/"; failures++
    }
    if (target ~ /^curl\// && FILENAME !~ /^net\//) {
      print FILENAME ": includes <" target "> outside net/"; failures++
    }
  }
}
END {
  if (failures > 0) { print "check-layers: " failures " include(s) cross the layers the wrong way"; exit 1 }
  print "check-layers: every include keeps to its layer"
}'
