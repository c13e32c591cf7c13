#!/bin/sh
# The game executable's window and headless modes.
#   $1: the game executable   $2: a folder for its output
set -u
game="$1"
out="$2"
mkdir -p "$out"
fail() { echo "FAIL: $*"; exit 1; }

# Asked for a window where there is no display: a message that points to the
# headless mode and a failing exit status.
text=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$game" --window 2>&1)
status=$?
echo "$text"
[ "$status" -ne 0 ] || fail "--window without a display exited 0"
echo "$text" | grep -q -- "--headless" || fail "the message does not mention --headless"

# Headless: frames for half a second, the last one written out.
rm -f "$out/headless.png"
env -u DISPLAY "$game" --headless --seconds 0.5 --screenshot "$out/headless.png" || fail "--headless failed"
[ -s "$out/headless.png" ] || fail "no headless screenshot"
echo "ok"
