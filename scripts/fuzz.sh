#!/usr/bin/env bash
# Builds every fuzz target (fuzz/*.cpp: archives, pictures, scripts, the
# interpreter, sounds and the music player, Ogg files, movies, bitmaps, configuration,
# input events) with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, in a build folder of their own, and runs each on
# its corpus for a while, as many at once as there are cores. New inputs go to a work folder, never into
# fuzz/corpus; a crash leaves its input in the work folder and fails the run
# (add it to fuzz/regressions/<target>/, which ctest replays with the corpus).
#
#   scripts/fuzz.sh [SECONDS]      default 60 seconds per target
#
# Environment: QUOR_FUZZ_BUILD (build folder, default build-fuzz).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUOR_FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-60}
targets=()
for source in "$root"/fuzz/*.cpp; do
  name=$(basename "$source" .cpp)
  targets+=("$name")
done

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQUOR_SANITIZE=ON -DQUOR_FUZZ=ON -DQUOR_TESTS=OFF -DQUOR_BENCH=OFF >/dev/null
ninja -C "$build" "${targets[@]/#/fuzz_}"

work=$build/fuzz-work
# One target per core at a time; each writes its lines to its own summary,
# printed in order once all have run.
fuzz_one() {
  local target=$1
  mkdir -p "$work/$target/corpus" "$work/$target/artifacts"
  echo "fuzz_$target: ${seconds} s"
  local seeds=()
  [ -d "$root/fuzz/corpus/$target" ] && seeds=("$root/fuzz/corpus/$target")
  # The compiler also starts from the test corpus of sources.
  [ "$target" = script_compiler ] && seeds+=("$root/tests/fixtures/scripts")
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$work/$target/artifacts/" \
       "$work/$target/corpus" "${seeds[@]}" 2>"$work/$target/log.txt"; then
    echo "fuzz_$target failed; the input is in $work/$target/artifacts/, the log in $work/$target/log.txt"
    tail -n 30 "$work/$target/log.txt"
    touch "$work/$target/failed"
    return 1
  fi
  grep -E "^stat::(number_of_executed_units|new_units_added)" "$work/$target/log.txt" || true
}

cores=$(nproc)
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$cores" ]; do wait -n || true; done
  mkdir -p "$work/$target"
  rm -f "$work/$target/failed"
  fuzz_one "$target" >"$work/$target/summary.txt" 2>&1 &
done
wait
status=0
for target in "${targets[@]}"; do
  cat "$work/$target/summary.txt"
  if [ -e "$work/$target/failed" ]; then status=1; fi
done
exit $status
