#!/usr/bin/env bash
# The run command: installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

# A first run installs, configures and builds everything (many minutes): each
# step says what it does, the build how far it is.
bash tools/setup-deps.sh
echo "configure: the release build in build/release"
cmake --preset release >/dev/null
echo "build: the game and the local game server"
cmake --build --preset release -j "$(nproc)" --target quilmora fixture-server | bash tools/build-progress.sh

# The local game server (game mode: the player's own world, kept in the game's
# data folder) stands in for the game server and the notice server; the game is
# pointed at it through its settings. QM_GAME_SERVER_ARGS adds options, e.g.
# "--reset" to start the world afresh.
server_log="$(mktemp)"
# shellcheck disable=SC2086
build/release/tools/fixture-server/fixture-server --game ${QM_GAME_SERVER_ARGS:-} >"$server_log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; rm -f "$server_log"' EXIT
host=""
for _ in $(seq 50); do
  host="$(sed -n 's/^game-server listening on //p' "$server_log")"
  [ -n "$host" ] && break
  sleep 0.1
done
if [ -z "$host" ]; then
  echo "run: the local game server did not start" >&2
  cat "$server_log" >&2
  exit 1
fi
export QM_CONFIG_GAME_SERVER_HOST="$host" QM_CONFIG_NOTICE_SERVER_HOST="$host"
# A window when a display exists, else the same frames headless for a few seconds.
if [ $# -eq 0 ]; then
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    set -- --window
  else
    set -- --headless --seconds 3
  fi
fi
build/release/app/quilmora "$@"
