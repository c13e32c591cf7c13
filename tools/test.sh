#!/usr/bin/env bash
# The test command: installs what is missing, configures, builds and runs every
# test suite. Uses the asan preset (AddressSanitizer + UndefinedBehaviorSanitizer,
# warnings as errors) so one build catches both logic and memory faults; then
# the code shared between threads under ThreadSanitizer. Each phase says what
# it does and, when it ends, its wall and CPU time, so a slow CI shows where.
set -euo pipefail
usage() {
  cat << 'EOT'
Usage: bash tools/test.sh [PRESET]
Installs what is missing, builds and runs every test of the PRESET build:
  asan  (the default, and what CI runs) AddressSanitizer and
        UndefinedBehaviorSanitizer, then the thread tests under ThreadSanitizer
  dev   the plain debug build, warnings as errors
EOT
}
# No argument is the default build; an empty one names no build.
case "${1-asan}" in
  -h | --help)
    usage
    exit 0
    ;;
  asan | dev) preset="${1-asan}" ;;
  *)
    echo "test.sh: no such build: '$1'" >&2
    usage >&2
    exit 2
    ;;
esac
if [ $# -gt 1 ]; then
  echo "test.sh: one argument at most" >&2
  usage >&2
  exit 2
fi
cd "$(dirname "$0")/.."

phase_name="" phase_start=0 phase_cpu=0 cpu=0
times_file="$(mktemp)"
trap 'rm -f "$times_file"' EXIT
# cpu_now: sets cpu to the whole seconds of CPU (user + system) that every
# finished child process took so far: bash's `times`, run in this shell (a
# subshell would count only its own).
cpu_now() {
  local user sys
  times > "$times_file"
  { read -r _ _; read -r user sys; } < "$times_file"
  cpu=0
  for t in "$user" "$sys"; do
    local minutes=${t%%m*} seconds=${t#*m}
    cpu=$((cpu + 10#$minutes * 60 + 10#${seconds%%.*}))
  done
}
phase() {
  end_phase
  phase_name="$1"
  phase_start=$SECONDS
  cpu_now
  phase_cpu=$cpu
  echo "== $1"
}
end_phase() {
  if [ -n "$phase_name" ]; then
    cpu_now
    echo "== $phase_name: $((SECONDS - phase_start)) s, $((cpu - phase_cpu)) CPU s"
  fi
  phase_name=""
}

# configure PRESET: cmake's many lines only when it fails.
configure() {
  local log
  log="$(mktemp)"
  if ! cmake --preset "$1" > "$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
}

phase "setup: the packages the project needs"
bash tools/setup-deps.sh
# Includes keep to their layers and every C++ file keeps the project's format.
phase "checks: layers and format"
bash tools/check-layers.sh
bash tools/check-format.sh

phase "configure: the $preset build in build/$preset"
configure "$preset"
# The build compiles each target's files in batches; the files that differ
# from main (on main, those changed since its last merge, that merge
# included), and the files that include a changed header, must also compile
# alone.
phase "checks: the C++ files changed since main, and their headers' users, compile alone"
python3 tools/check-includes.py "build/$preset"
phase "build: the $preset build, $(nproc) jobs"
cmake --build --preset "$preset" -j "$(nproc)" | bash tools/build-progress.sh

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
# A race ends its program at once, so that the runner names the test it was in.
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1}"
# One shuffle seed for the whole run, printed so that an order can be repeated.
export QM_SHUFFLE_SEED="${QM_SHUFFLE_SEED:-$(((RANDOM << 15 | RANDOM) % 99999 + 1))}"

# tests PRESET: ctest's entries (each test program whole, shuffled; see
# tools/run-test-program.sh), then every failed test by name.
run_tests() {
  local logs="build/$1/test-output/logs" status=0
  rm -rf "$logs"
  ctest --preset "$1" -j "$(nproc)" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "failed tests (repeat the order with QM_SHUFFLE_SEED=$QM_SHUFFLE_SEED):"
    cat "$logs"/*.failed 2> /dev/null | sed 's/^/  /' || true
  fi
  return "$status"
}
# The GoogleTest tests the logs of a run show passed and failed.
count_tests() {
  cat "build/$1/test-output/logs"/*.log 2> /dev/null |
    awk '/^\[  PASSED  \] [0-9]+ test/ { p += $4 } /^\[  FAILED  \] [0-9]+ test/ { f += $4 } END { print p + 0, f + 0 }'
}

phase "tests: every $preset test program whole, shuffled with seed $QM_SHUFFLE_SEED, $(nproc) at once"
run_tests "$preset"
read -r passed failed < <(count_tests "$preset")

# The code shared between threads (the transfer gate, the request list, the
# settings writer) also runs under ThreadSanitizer.
if [ "$preset" = asan ]; then
  phase "configure: the tsan build in build/tsan"
  configure tsan
  phase "build: the tsan build's thread tests, $(nproc) jobs"
  cmake --build --preset tsan -j "$(nproc)" | bash tools/build-progress.sh
  phase "tests: the thread tests under ThreadSanitizer"
  run_tests tsan
  read -r tsan_passed tsan_failed < <(count_tests tsan)
  passed=$((passed + tsan_passed))
  failed=$((failed + tsan_failed))
fi
end_phase
echo "tests: $passed passed, $failed failed"
