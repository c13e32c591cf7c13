#!/usr/bin/env bash
# Runs every test executable of a build once whole, in a shuffled order, so a
# test that leans on what an earlier one left behind (or on running alone)
# fails here. The seed is printed; repeat a run with QM_SHUFFLE_SEED=N.
# Usage: tools/run-shuffled.sh BUILD_DIR
set -euo pipefail
build="$1"
seed="${QM_SHUFFLE_SEED:-$(( (RANDOM << 15 | RANDOM) % 99999 + 1 ))}"
echo "run-shuffled: every test executable whole, --gtest_shuffle --gtest_random_seed=$seed"
logs="$build/test-output/shuffled"
mkdir -p "$logs"

run_one() {
  local exe="$1" seed="$2" logs="$3" log
  log="$logs/$(basename "$exe").log"
  local runner=()
  # Window programs run under a private X server. Their leaks are checked by
  # ctest; here the leak checker stays off, as a crash of its stop-the-world at
  # exit (see ASAN_OPTIONS in tools/test.sh) would say nothing about the order
  # of the tests.
  case "$exe" in
    *_window) runner=(env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" xvfb-run -a -s "-screen 0 1280x1024x24") ;;
  esac
  # A test that waits for ever in some order fails here instead of holding CI.
  if timeout 900 "${runner[@]}" "$exe" --gtest_shuffle --gtest_random_seed="$seed" > "$log" 2>&1; then
    echo "ok     $(basename "$exe")"
  else
    echo "FAILED $(basename "$exe") (seed $seed), log:"
    grep -E '^\[  FAILED|Failure|ERROR|SUMMARY|script: line [0-9]+:' "$log" | head -40 || tail -40 "$log"
    return 1
  fi
}
export -f run_one

# Window tests share the X server lock: they run one after another at the end.
mapfile -t plain < <(find "$build/tests" -maxdepth 1 -type f -name 'test_*' -perm -u+x ! -name '*_window' | sort)
mapfile -t windows < <(find "$build/tests" -maxdepth 1 -type f -name 'test_*_window' -perm -u+x | sort)
status=0
printf '%s\n' "${plain[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_one "$@"' _ {} "$seed" "$logs" || status=1
for exe in "${windows[@]}"; do
  run_one "$exe" "$seed" "$logs" || status=1
done
total=$(( ${#plain[@]} + ${#windows[@]} ))
if [ "$status" -ne 0 ]; then
  echo "run-shuffled: some executables failed with seed $seed"
  exit 1
fi
echo "run-shuffled: $total executables passed whole with seed $seed"
