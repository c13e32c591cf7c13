#!/usr/bin/env bash
# The test command: installs what is missing, configures, builds and runs every
# test suite. Uses the asan preset (AddressSanitizer + UndefinedBehaviorSanitizer,
# warnings as errors) so one build catches both logic and memory faults.
# Usage: tools/test.sh [preset]   (default: asan; dev also works)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-asan}"

bash tools/setup-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)"
# Mesa keeps a few bytes at eglTerminate that are not ours to free.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --preset "$preset" -j "$(nproc)"

# The code shared between threads (the transfer gate, the request list) also
# runs under ThreadSanitizer.
if [ "$preset" = asan ]; then
  cmake --preset tsan
  cmake --build --preset tsan -j "$(nproc)"
  ctest --preset tsan -j "$(nproc)"
fi
