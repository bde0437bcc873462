#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one, first over its
# seed corpus and then for a bounded time, or for a number of executions.
# usage: scripts/fuzz.sh [--seconds N] [target...]       (default 5 s each, all targets)
#        scripts/fuzz.sh --runs N [--parallel P] [target...]
# With --runs, each target runs at least N executions in all, split into
# pieces of at most 5 million that run side by side, P at a time (default:
# the number of processors), the slowest targets' pieces first; the pieces of
# one target share a corpus, the same one the timed runs grow. It stops at
# the first finding and ends with a table of executions and worker seconds
# per target. The pack fuzzers write to TMPDIR on every execution, so a
# memory-backed TMPDIR (TMPDIR=/dev/shm) runs them faster.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds=5
runs=0
parallel="$(nproc)"
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --parallel) parallel="$2"; shift 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
"$root/scripts/deps.sh"
"$root/scripts/build.sh" build-fuzz -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DPENDULA_BUILD_FUZZERS=ON -DPENDULA_BUILD_TESTS=OFF -DPENDULA_BUILD_BENCHMARKS=OFF

if [ ${#targets[@]} -eq 0 ]; then
  # Slowest first, so that the long pieces start early and the run ends together.
  targets=(hosted_zip pack_loader processor_inputs bank_reply controller_inputs editor_inputs pack_document
           midi_file document_round_trip cc_map_json pad_overrides_json state_json wav_decoder)
  for dir in "$root"/fuzz/*/; do
    name="$(basename "$dir")"
    [ -f "$dir/CMakeLists.txt" ] && [[ " ${targets[*]} " != *" $name "* ]] && targets+=("$name")
  done
fi

# A target's extra libFuzzer flags, from fuzz/<target>/libfuzzer-flags.
target_flags() {
  local file="$root/fuzz/$1/libfuzzer-flags"
  [ -f "$file" ] && grep -v '^#' "$file" | tr '\n' ' '
  return 0
}
export -f target_flags

if [ "$runs" -eq 0 ]; then
  for target in "${targets[@]}"; do
    binary="$root/build-fuzz/fuzz/$target/fuzz_$target"
    corpus="$root/fuzz/$target/corpus"
    work="$root/build-fuzz/fuzz/$target/work"
    mkdir -p "$work"
    log="$work.log"
    echo "-- fuzz_$target: ${seconds}s"
    # A crashing, leaking or slow input is written into the build folder,
    # never into the folder the script was started from.
    # shellcheck disable=SC2046
    if ! "$binary" $(target_flags "$target") -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$root/build-fuzz/fuzz/$target/" "$work" "$corpus" >"$log" 2>&1; then
      tail -n 60 "$log"
      echo "fuzz_$target failed (reproducer in $root/build-fuzz/fuzz/$target)"
      exit 1
    fi
    grep -E "^stat::number_of_executed_units" "$log" || true
  done
  exit 0
fi

piece_limit=5000000
pieces="$root/build-fuzz/long-runs"
rm -rf "$pieces"
mkdir -p "$pieces"
queue="$pieces/queue"
: >"$queue"
for target in "${targets[@]}"; do
  count=$(( (runs + piece_limit - 1) / piece_limit ))
  each=$(( (runs + count - 1) / count ))
  mkdir -p "$pieces/$target" "$root/build-fuzz/fuzz/$target/work"
  for piece in $(seq 1 "$count"); do echo "$target $piece $each" >>"$queue"; done
done
echo "-- $(wc -l <"$queue") pieces, $parallel at a time"
started=$(date +%s)
export root pieces
# A piece runs in its own folder, so that a crashing input is written there.
if ! xargs -P "$parallel" -L 1 bash -c '
    target="$0" piece="$1" each="$2"
    folder="$pieces/$target/$piece"
    mkdir -p "$folder" && cd "$folder"
    if ! "$root/build-fuzz/fuzz/$target/fuzz_$target" $(target_flags "$target") -runs="$each" -print_final_stats=1 \
        "$root/build-fuzz/fuzz/$target/work" "$root/fuzz/$target/corpus" >log 2>&1; then
      echo "fuzz_$target piece $piece failed: see $folder/log"
      exit 255
    fi' <"$queue"; then
  exit 1
fi
echo "-- all pieces done in $(( $(date +%s) - started )) s"
printf '%-22s %14s %15s\n' target executions 'worker seconds'
for target in "${targets[@]}"; do
  executions=$(cat "$pieces/$target"/*/log | awk '/^stat::number_of_executed_units/ {sum += $2} END {print sum}')
  busy=$(cat "$pieces/$target"/*/log | awk '/^Done [0-9]+ runs in/ {sum += $5} END {print sum}')
  printf '%-22s %14s %15s\n' "$target" "$executions" "$busy"
done
