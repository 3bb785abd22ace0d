#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a while, all at once, each on
# its own corpus (kept in the build tree between runs) seeded from the
# shipped files. Fails when any target finds a crash, a leak, a timeout or
# an out-of-memory; the input that did it is left in BUILD/fuzz/artifacts.
#
#   tests/fuzz/run.sh BUILD_DIR SECONDS
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR SECONDS}
seconds=${2:?usage: run.sh BUILD_DIR SECONDS}
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS="suppressions=$here/../lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$build/fuzz/artifacts"
pids=()
names=()
for target in prefs input_script settings scene_file grid_file web_answer; do
  corpus="$build/fuzz/corpus/$target"
  mkdir -p "$corpus"
  "$build/fuzz/fuzz_$target" "$corpus" "$build/tests/fuzz/seeds/$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$build/fuzz/artifacts/${target}-" -print_final_stats=1 \
    > "$build/fuzz/$target.log" 2>&1 &
  pids+=($!)
  names+=("$target")
done
status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz/${names[$i]}.log" | grep -o '[0-9]*$') runs, no failure"
  else
    echo "fuzz ${names[$i]}: FAILED (see $build/fuzz/${names[$i]}.log)"
    tail -n 40 "$build/fuzz/${names[$i]}.log"
    status=1
  fi
done
exit $status
