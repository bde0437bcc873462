#!/usr/bin/env bash
# Type-checks the macOS sources here, without a Mac: every *_mac.mm,
# *_mac.cpp and *_mac.h, and every other product source with a macOS branch
# (tests aside: they would need GoogleTest's macOS side). clang compiles them
# for arm64 macOS 11 (-fsyntax-only; .mm and .h as Objective-C++ with ARC and
# blocks) against our own declarations of the Apple interfaces in
# tests/macos_stubs/, with libc++ as on macOS. Warnings are errors,
# nullability ones included. Then a self-test: each file in
# tests/macos_source_faults/ holds one mistake this check must catch, and must
# fail with the message its "expect:" line names.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

clang=clang++-14
libcxx=/usr/lib/llvm-14/include/c++/v1
# Debian's aarch64 C library headers: the same type sizes as arm64 macOS.
libc=/usr/aarch64-linux-gnu/include
sdk="${PENDULA_VST3_SDK_DIR:-$(dpkg -L juce-modules-source-data | grep '/VST3_SDK$' | head -n 1)}"
for needed in "$libcxx/string" "$libc/stdio.h" "$sdk/pluginterfaces/base/funknown.h"; do
  [[ -e "$needed" ]] || { echo "check-macos-sources: missing $needed (scripts/deps.sh installs it)" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The build settings header as CMake would generate it, with stand-in values.
mkdir -p "$work/generated/pendula"
sed -e 's/@PENDULA_KERNEL_PREFIX@/quarc_check_000000000000_/g' -e 's/@[A-Z_]*@/check/g' \
  cmake/build_settings.h.in >"$work/generated/pendula/build_settings.h"

common=(
  -target arm64-apple-macos11 -fsyntax-only -std=c++20 -ffp-contract=off
  # On Apple targets clang predefines __nonnull as a nullability keyword;
  # glibc's headers want the name for their own attribute macro.
  -U__nonnull -D_GNU_SOURCE
  -nostdinc -nostdinc++
  -I tests/macos_stubs -I "$work/generated" -I .
  -isystem "$sdk" -isystem "$libcxx" -isystem "$("$clang" -print-resource-dir)/include" -isystem "$libc"
  -Wall -Wextra -Wno-unused-parameter -Werror
  -Wnullable-to-nonnull-conversion -Werror=nullability -Werror=nullability-completeness
  -Werror=nullable-to-nonnull-conversion
)
objcxx=(-x objective-c++ -fobjc-arc -fblocks -fobjc-runtime=macosx-11.0)

# Compiles one file as the macOS build would: .cpp as C++, .mm as
# Objective-C++ with ARC, and a header on its own as an Objective-C++ one.
type_check() {
  local language=("${objcxx[@]}")
  case "$1" in
    *.cpp) language=(-x c++) ;;
    *.h) language=(-x objective-c++-header "${objcxx[@]:2}") ;;
  esac
  "$clang" "${common[@]}" "${language[@]}" "$1"
}

mapfile -t sources < <(
  { git ls-files '*_mac.mm' '*_mac.cpp' '*_mac.h'
    git grep -l -E '__APPLE__|SMTG_OS_MACOS' -- '*.cpp' '*.h' '*.mm' ':!tests'
    echo sdk/hosting/module_loader.cpp; } | sort -u)

echo "check-macos-sources: ${#sources[@]} files"
failed=0
pids=()
for source in "${sources[@]}"; do
  log="$work/$(echo "$source" | tr / _).log"
  type_check "$source" >"$log" 2>&1 &
  pids+=("$!:$source:$log")
done
for entry in "${pids[@]}"; do
  IFS=: read -r pid source log <<<"$entry"
  if ! wait "$pid"; then
    echo "FAILED: $source" >&2
    cat "$log" >&2
    failed=1
  fi
done

for fault in tests/macos_source_faults/*.mm; do
  expected="$(sed -n 's|^// expect: ||p' "$fault")"
  if [[ -z "$expected" ]]; then
    echo "FAILED: $fault names no expected message" >&2
    failed=1
  elif type_check "$fault" >"$work/fault.log" 2>&1; then
    echo "FAILED: $fault type-checks, but must not" >&2
    failed=1
  elif ! grep -qF -- "$expected" "$work/fault.log"; then
    echo "FAILED: $fault fails, but not with \"$expected\":" >&2
    cat "$work/fault.log" >&2
    failed=1
  fi
done

if ((failed)); then exit 1; fi
echo "check-macos-sources: all macOS sources type-check; every seeded mistake is caught"
