#!/usr/bin/env bash
# The run command: installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target quilmora
exec build/release/app/quilmora "$@"
