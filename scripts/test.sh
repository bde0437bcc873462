#!/usr/bin/env bash
# Runs every test: the macOS build configured here and checked and the macOS
# sources type-checked (no Mac needed); the kernel and the engine built alone
# with their unit tests; the main build (warnings as errors) with all unit,
# integration and real-time tests and the real-host test in Debian's Ardour
# (headless), and its portable sources compiled once more with libc++; the
# aarch64 cross build with all its tests under qemu-user and its renders
# compared byte for byte with the main build's; the main build again under
# AddressSanitizer and UndefinedBehaviorSanitizer; the concurrency tests under
# ThreadSanitizer; and each fuzzer for a short bounded time.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
"$root/scripts/deps.sh"

jobs="$(nproc)"
run_tests() {
  ctest --test-dir "$root/$1" --output-on-failure -j "$jobs" "${@:2}"
}

echo "== macOS sources type-checked against our interface stubs"
scripts/check-macos-sources.sh

echo "== macOS bundle: the build configured for arm64 macOS, its Info.plist, layout, link and signing steps"
scripts/check-macos-bundle.sh

echo "== kernel and engine alone (an upward dependency of either breaks this build)"
scripts/build.sh build-engine-only -DPENDULA_ENGINE_ONLY=ON -DPENDULA_WERROR=ON
run_tests build-engine-only

echo "== main build"
scripts/build.sh build -DPENDULA_WERROR=ON
run_tests build

echo "== portable sources with clang and libc++ (the standard library of macOS)"
scripts/check-libcxx.sh build

echo "== aarch64 cross build: its tests under qemu-user, its renders against the main build's"
scripts/build-aarch64.sh build-aarch64
run_tests build-aarch64
scripts/compare-aarch64-renders.sh build build-aarch64

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DPENDULA_SANITIZE=address -DPENDULA_BUILD_BENCHMARKS=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-asan

echo "== ThreadSanitizer (concurrency tests)"
scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPENDULA_SANITIZE=thread -DPENDULA_BUILD_BENCHMARKS=OFF
TSAN_OPTIONS=halt_on_error=1 run_tests build-tsan

echo "== fuzzers (short runs)"
scripts/fuzz.sh --seconds "${PENDULA_FUZZ_SECONDS:-5}"

echo "All tests passed."
