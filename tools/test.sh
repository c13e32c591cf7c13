#!/usr/bin/env bash
# The test command: installs what is missing, configures, builds and runs every
# test suite. Uses the asan preset (AddressSanitizer + UndefinedBehaviorSanitizer,
# warnings as errors) so one build catches both logic and memory faults.
# Usage: tools/test.sh [preset]   (default: asan; dev also works)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-asan}"

bash tools/setup-deps.sh
# Includes keep to their layers and every C++ file keeps the project's format.
bash tools/check-layers.sh
bash tools/check-format.sh
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)"
# Leaks fail a test; tests/lsan.supp lists what system libraries keep for the
# life of the process. The game the journeys start leaves the thread storage of
# libraries loaded at run time untracked, as the test programs do
# (tests/support/KeepGLDriverLoaded.cpp): the tracking's guesses for the GL
# driver's LLVM now and then crash the leak checker at exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}"
# llvmpipe draws on the calling thread: its helper threads can crash the leak
# checker's stop-the-world at exit, and frames are the same either way.
export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --preset "$preset" -j "$(nproc)"
# Each executable once whole, shuffled: tests must not lean on running alone.
bash tools/run-shuffled.sh "build/$preset"

# The code shared between threads (the transfer gate, the request list, the
# settings writer) also runs under ThreadSanitizer.
if [ "$preset" = asan ]; then
  cmake --preset tsan
  cmake --build --preset tsan -j "$(nproc)"
  ctest --preset tsan -j "$(nproc)"
fi
