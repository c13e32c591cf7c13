#!/usr/bin/env bash
# Runs one GoogleTest program (or one shard of it, GTEST_TOTAL_SHARDS and
# GTEST_SHARD_INDEX) whole, its tests in a shuffled order, as one ctest entry:
# a test that leans on running alone, first, or after another fails here. The
# program's whole output goes to the log; on failure this prints each failed
# test's own lines and, last, one "failed: PROGRAM: Suite.Test" line per failed
# test (also written to LOG.failed, which tools/test.sh gathers into its
# summary). A crash, a sanitizer report or a time-out names the test that was
# running. The seed is printed; QM_SHUFFLE_SEED=N repeats an order.
# Usage: tools/run-test-program.sh --log FILE [--timeout SECONDS]
#          [--xvfb "XVFB SERVER ARGS"] -- PROGRAM [ARGS...]
set -uo pipefail

log="" limit=1500 xvfb=""
while [ $# -gt 0 ]; do
  case "$1" in
    --log) log="$2"; shift 2 ;;
    --timeout) limit="$2"; shift 2 ;;
    --xvfb) xvfb="$2"; shift 2 ;;
    --) shift; break ;;
    *) echo "run-test-program: unknown option $1" >&2; exit 2 ;;
  esac
done
if [ -z "$log" ] || [ $# -eq 0 ]; then
  echo "usage: run-test-program.sh --log FILE [--timeout S] [--xvfb ARGS] -- PROGRAM [ARGS...]" >&2
  exit 2
fi
program="$1"
shift
name="$(basename "$program")"
shard=""
if [ -n "${GTEST_TOTAL_SHARDS:-}" ]; then
  shard=" shard $((GTEST_SHARD_INDEX + 1)) of $GTEST_TOTAL_SHARDS"
fi
seed="${QM_SHUFFLE_SEED:-$(((RANDOM << 15 | RANDOM) % 99999 + 1))}"
mkdir -p "$(dirname "$log")"
rm -f "$log.failed"

runner=()
if [ -n "$xvfb" ]; then
  runner=(xvfb-run -a -s "$xvfb")
fi
echo "$name$shard: whole, --gtest_shuffle --gtest_random_seed=$seed (log: $log)"
# A test that waits for ever in some order is stopped before ctest's own
# limit, so that the test it hung in can still be named.
timeout -k 20 "$limit" "${runner[@]}" "$program" --gtest_shuffle --gtest_random_seed="$seed" "$@" > "$log" 2>&1
rc=$?
if [ "$rc" -eq 0 ]; then
  grep -E '^\[  PASSED  \]|^\[  SKIPPED \] [0-9]+ test' "$log" || true
  exit 0
fi

# Failed tests by name: gtest's "[  FAILED  ] Suite.Test (N ms)" lines.
mapfile -t failed < <(sed -n -E 's/^\[  FAILED  \] ([^ ,]+\.[^ ,]+).*/\1/p' "$log" | awk '!seen[$0]++')
# The test that was running when the program stopped: begun, never ended.
running="$(awk '/^\[ RUN      \] /{t=$4} /^\[       OK \] |^\[  FAILED  \] |^\[  SKIPPED \] /{n=$4; sub(/,$/, "", n); if (n==t) t=""} END{print t}' "$log")"

for test in "${failed[@]}"; do
  echo "---- $test"
  awk -v t="$test" '$0=="[ RUN      ] " t {on=1} on {print; if (++n >= 150) {print "... (cut; the whole output is in the log)"; exit}} on && index($0, "[  FAILED  ] " t)==1 {exit}' "$log"
done
if [ -n "$running" ]; then
  echo "---- $running (the program stopped while it ran; the end of the log)"
  tail -n 80 "$log"
elif [ ${#failed[@]} -eq 0 ]; then
  # Every test passed but the process failed (a leak found at exit, an error
  # outside any test): the sanitizer's report, else the end of the log.
  echo "---- every test passed, but the program failed (exit $rc); the end of the log"
  tail -n 80 "$log"
fi

{
  for test in "${failed[@]}"; do
    echo "$name$shard: $test"
  done
  if [ -n "$running" ]; then
    if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
      echo "$name$shard: $running (timed out after $limit s)"
    else
      echo "$name$shard: $running (crashed, exit $rc)"
    fi
  elif [ ${#failed[@]} -eq 0 ]; then
    echo "$name$shard: (the program failed after its tests, exit $rc)"
  fi
} > "$log.failed"
sed 's/^/failed: /' "$log.failed"
repeat="QM_SHUFFLE_SEED=$seed"
if [ -n "$shard" ]; then
  repeat="$repeat GTEST_TOTAL_SHARDS=$GTEST_TOTAL_SHARDS GTEST_SHARD_INDEX=$GTEST_SHARD_INDEX"
fi
echo "repeat: $repeat ${runner[*]} $program --gtest_shuffle --gtest_random_seed=$seed $*"
exit 1
