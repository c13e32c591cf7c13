#!/usr/bin/env bash
# Fails when a tracked C++ file differs from the project's .clang-format (the
# tree was reformatted once; every change keeps it so). Fix with:
#   clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format > /dev/null; then
  echo "check-format: clang-format is missing (tools/setup-deps.sh installs it)"
  exit 1
fi
if git ls-files -z -- '*.h' '*.hpp' '*.cpp' '*.cc' '*.c' | xargs -0 -n 50 -P "$(nproc)" clang-format --dry-run -Werror; then
  echo "check-format: every C++ file is formatted"
else
  echo "check-format: the files above differ from .clang-format; run clang-format -i on them"
  exit 1
fi
