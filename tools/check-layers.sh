#!/usr/bin/env bash
# Fails on an include that crosses the layers the wrong way. Each layer may
# include itself and the layers below it:
#   engine < net < services (app/platform) < common < game (missions, battle,
#   cards, screens, social) < app (the shell)
# Only engine/platform/ includes SDL, EGL, cairo and pango (app/platform/ may
# use SDL for the desktop's services: clipboard, URL opener), only net/
# includes curl. Tests, benchmarks, fuzz targets and tools may include anything.
#
# tools/layers-allowed.txt lists crossings known and waiting for their fix, one
# "FILE INCLUDE" a line: they are reported, not failed.
set -euo pipefail
cd "$(dirname "$0")/.."
allowed=tools/layers-allowed.txt
[ -f "$allowed" ] || allowed=/dev/null

git ls-files -z -- '*.h' '*.hpp' '*.cpp' '*.cc' '*.c' | xargs -0 awk -v allowedFile="$allowed" '
function rank(path) {
  if (path ~ /^engine\//) return 0
  if (path ~ /^net\//) return 1
  if (path ~ /^app\/platform\//) return 2
  if (path ~ /^common\//) return 3
  if (path ~ /^(missions|battle|cards|screens|social)\//) return 4
  if (path ~ /^app\//) return 5
  return -1
}
BEGIN {
  while ((getline entry < allowedFile) > 0)
    if (entry !~ /^[ \t]*(#|$)/) { split(entry, part, /[ \t]+/); allowed[part[1] " " part[2]] = 1 }
}
FNR == 1 { from = rank(FILENAME) }
from >= 0 && /^[ \t]*#[ \t]*include/ {
  line = $0
  if (match(line, /"[^"]+"/)) {
    target = substr(line, RSTART + 1, RLENGTH - 2)
    if (rank(target) > from) {
      if ((FILENAME " " target) in allowed)
        print FILENAME ": includes " target " from a higher layer (allowed for now: tools/layers-allowed.txt)"
      else { print FILENAME ": includes " target " from a higher layer"; failures++ }
    }
  } else if (match(line, /<[^>]+>/)) {
    target = substr(line, RSTART + 1, RLENGTH - 2)
    if (target ~ /^(SDL2\/|SDL\.h|SDL_|EGL\/|cairo|pango)/ && FILENAME !~ /^engine\/platform\// &&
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
