#!/usr/bin/env bash
# The run command: installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

# A first run installs, configures and builds everything (many minutes): each
# step says what it does, the build how far it is.
# QM_RUN_BUILD_DIR names a build already made (the tests' own): its game and
# server are started, nothing installed or built.
build="${QM_RUN_BUILD_DIR:-}"
if [ -z "$build" ]; then
  bash tools/setup-deps.sh
  echo "configure: the release build in build/release"
  cmake --preset release >/dev/null
  echo "build: the game and the local game server"
  cmake --build --preset release -j "$(nproc)" --target quilmora fixture-server | bash tools/build-progress.sh
  build=build/release
fi

# What the game's options ask for: the documents folder (the world is kept
# there too, so it moves with them) and the caches folder (whose download
# folders the server, as the game, never takes for the documents), a window
# or none, how long it runs.
documents=""
caches=""
mode=""
ends=""
takes_value=""
for arg in "$@"; do
  case "$takes_value" in
    documents) documents="$arg" ;;
    caches) caches="$arg" ;;
  esac
  takes_value=""
  case "$arg" in
    --documents-dir) takes_value=documents ;;
    --documents-dir=*) documents="${arg#--documents-dir=}" ;;
    --caches-dir) takes_value=caches ;;
    --caches-dir=*) caches="${arg#--caches-dir=}" ;;
    --window | --headless) mode="$arg" ;;
    --seconds | --script | --help | -h | --version) ends=yes ;;
  esac
done
server_args=()
if [ -n "$documents" ]; then
  server_args+=(--documents-dir "$documents")
fi
if [ -n "$caches" ]; then
  server_args+=(--caches-dir "$caches")
fi

# The local game server (game mode: the player's own world, kept in the game's
# documents folder, QM_DOCUMENTS_DIR or the option's) stands in for the game
# server and the notice server; the game is pointed at it through its
# settings. QM_GAME_SERVER_ARGS adds options, e.g. "--reset" to start the
# world afresh, or "--db FILE" to keep it elsewhere.
server_log="$(mktemp)"
# shellcheck disable=SC2086
"$build/tools/fixture-server/fixture-server" --game "${server_args[@]}" ${QM_GAME_SERVER_ARGS:-} >"$server_log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; rm -f "$server_log"' EXIT
host=""
# Up to half a minute on a busy machine, unless it stops first.
for _ in $(seq 300); do
  host="$(sed -n 's/^game-server listening on //p' "$server_log")"
  [ -n "$host" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$host" ]; then
  # A server that refused what it was given (status 2: an option, or a
  # documents folder the game refuses too) has said why in its own line.
  server_status=0
  if ! kill -0 "$server_pid" 2>/dev/null; then
    wait "$server_pid" || server_status=$?
  fi
  if [ "$server_status" -eq 2 ]; then
    cat "$server_log" >&2
    exit 2
  fi
  echo "run: the local game server did not start" >&2
  cat "$server_log" >&2
  exit 1
fi
export QM_CONFIG_GAME_SERVER_HOST="$host" QM_CONFIG_NOTICE_SERVER_HOST="$host"
# A window when a display exists, else the same frames headless, for a few
# seconds unless the options say how long. A window asked for without a
# display is the game's to refuse, with its own message.
if [ -z "$mode" ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  if [ -z "$ends" ]; then
    set -- --headless --seconds 3 "$@"
  else
    set -- --headless "$@"
  fi
fi
"$build/app/quilmora" "$@"
