#!/bin/sh
# The layer check on a copy of the sources: the copy as it is passes, and each
# include planted against the order (one a case, taken back after it) fails
# naming the file, while one that keeps to it passes.
#   $1: the repository   $2: a folder for the copy
set -u
repo="$1"
work="$2/check-layers"
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work"
mkdir -p "$work"
(cd "$repo" && git ls-files -z -- '*.h' '*.hpp' '*.cpp' '*.cc' '*.c' 'tools/check-layers.sh' |
    xargs -0 tar -cf -) | (cd "$work" && tar -xf -) || fail "the sources could not be copied"
check() { bash "$work/tools/check-layers.sh" "$work" > "$work/out.txt" 2>&1; }

check || { cat "$work/out.txt"; fail "the unchanged copy does not pass"; }

# FILE | LINE planted at its end | fails (1) or passes (0)
cases='common/GameRandom.h|#include "app/shell/AppController.h"|1
common/SettingsSettings.cpp|#include "game/tutorial/Novice.h"|1
services/PlatformShell.cpp|#include "common/GameLayerHooks.h"|1
net/json/JSONNode.h|#include "services/PlatformServices.h"|1
game/tutorial/Novice.cpp|#include "battle/Dragon.h"|1
missions/pages/Tasklist.cpp|#include "battle/Dragon.h"|1
battle/pause/DMainView.cpp|#include "screens/SettingsLayer.h"|1
cards/Cardfull.cpp|#include "social/SomeDetailLayer.h"|1
common/GameRandom.cpp|#include <SDL.h>|1
battle/Dragon.cpp|#include <curl/curl.h>|1
app/shell/WebView.cpp|#include <litehtml/litehtml.h>|1
missions/pages/Tasklist.cpp|#include "game/tutorial/Novice.h"|0
battle/Dragon.cpp|#include "battle/board/MatchScan.h"|0
app/wiring/GameLayerHooksInstall.cpp|#include "screens/SettingsLayer.h"|0
app/platform/DesktopClipboard.cpp|#include <SDL.h>|0'

echo "$cases" | while IFS='|' read -r file line expect; do
    [ -f "$work/$file" ] || fail "no $file in the copy"
    cp "$work/$file" "$work/saved"
    printf '%s\n' "$line" >> "$work/$file"
    if check; then got=0; else got=1; fi
    mv "$work/saved" "$work/$file"
    [ "$got" = "$expect" ] || { cat "$work/out.txt"; fail "$file + $line: exit $got, expected $expect"; }
    if [ "$expect" = 1 ]; then
        grep -q "^$file: " "$work/out.txt" || { cat "$work/out.txt"; fail "$file + $line: the file is not named"; }
    fi
done || exit 1
echo "check-layers: every planted include judged as expected"
