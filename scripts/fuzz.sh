#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one, first over its
# seed corpus and then for a bounded time.
# usage: scripts/fuzz.sh [--seconds N] [target...]   (default 5 s each, all targets)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds=5
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
"$root/scripts/deps.sh"
"$root/scripts/build.sh" build-fuzz -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DPENDULA_BUILD_FUZZERS=ON -DPENDULA_BUILD_TESTS=OFF -DPENDULA_BUILD_BENCHMARKS=OFF

if [ ${#targets[@]} -eq 0 ]; then
  for dir in "$root"/fuzz/*/; do
    [ -f "$dir/CMakeLists.txt" ] && targets+=("$(basename "$dir")")
  done
fi
for target in "${targets[@]}"; do
  binary="$root/build-fuzz/fuzz/$target/fuzz_$target"
  corpus="$root/fuzz/$target/corpus"
  work="$root/build-fuzz/fuzz/$target/work"
  mkdir -p "$work"
  log="$work.log"
  echo "-- fuzz_$target: ${seconds}s"
  if ! "$binary" -max_total_time="$seconds" -print_final_stats=1 "$work" "$corpus" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz_$target failed (reproducer in $root/build-fuzz/fuzz/$target or the current folder)"
    exit 1
  fi
  grep -E "^stat::number_of_executed_units" "$log" || true
done
