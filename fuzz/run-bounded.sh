#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, all at once, each on a copy of
# its committed corpus (which is never grown here), and prints how many
# inputs they ran in all. A crash input is kept under BUILD_DIR/fuzz/crashes
# and printed in base64, to become a regression row.
#
#   fuzz/run-bounded.sh BUILD_DIR [SECONDS]   (default: $QUORVEL_FUZZ_SECONDS or 60)
#
# BUILD_DIR is a fuzz build (preset fuzz, whose test this is).
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-${QUORVEL_FUZZ_SECONDS:-60}}
here=$(cd "$(dirname "$0")" && pwd)
# The targets are the build's (fuzz/CMakeLists.txt writes their list).
[[ -f $build/fuzz/targets.txt ]] || { echo "no fuzz build in $build" >&2; exit 2; }
mapfile -t targets <"$build/fuzz/targets.txt"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in "${targets[@]}"; do
  cp -r "$here/corpus/$target" "$work/corpus-$target"
  mkdir "$work/crashes-$target"
  (
    rc=0
    "$build/fuzz/${target}_fuzzer" "$work/corpus-$target" -max_total_time="$seconds" \
      -timeout=10 -print_final_stats=1 -artifact_prefix="$work/crashes-$target/" \
      >"$work/$target.log" 2>&1 || rc=$?
    echo "$rc" >"$work/$target.rc"
  ) &
done
wait

total=0
failed=0
for target in "${targets[@]}"; do
  rc=$(cat "$work/$target.rc")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log" | tail -n 1)
  runs=${runs:-0}
  total=$((total + runs))
  echo "fuzz $target: $runs executions in ${seconds}s, exit status $rc"
  if [ "$rc" != 0 ]; then
    failed=1
    tail -n 60 "$work/$target.log"
    mkdir -p "$build/fuzz/crashes"
    for input in "$work/crashes-$target"/*; do
      [ -e "$input" ] || continue
      cp "$input" "$build/fuzz/crashes/$target-$(basename "$input")"
      echo "crash input of $target (base64): $(base64 -w0 "$input")"
    done
  fi
done
echo "fuzz executions in all: $total"
exit "$failed"
