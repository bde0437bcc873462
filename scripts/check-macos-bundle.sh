#!/usr/bin/env bash
# Configures the macOS build here, without a Mac, and checks what it would
# produce: the generated Info.plist and PkgInfo, the bundle layout, the link
# (exported-symbols list, frameworks, no GNU linker options), the steps that
# complete and sign the bundle, the sources chosen for macOS, the install
# folder, the universal option, a bundle identifier that follows
# PENDULA_MODULE_ID and the refusal of one macOS does not accept. Nothing is
# compiled: clang only identifies itself for the arm64 macOS target, and
# try-compiles stop at a static library, so no Apple linker or SDK is
# needed. Needs no network.
#
# usage: scripts/check-macos-bundle.sh [build folder]   (default: build-macos-bundle/)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-macos-bundle}"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

clang_c="$(command -v clang-14 || command -v clang)"
clang_cxx="$(command -v clang++-14 || command -v clang++)"
sdk="$(dpkg -L juce-modules-source-data | grep '/VST3_SDK$' | head -n 1)"
target=arm64-apple-macos11

# What a Mac would find for itself: the threads in its C library, no glibc
# vector maths, Apple silicon. The libraries the tests look for are this
# machine's (configure only looks at them); install_name_tool is never run,
# and there is no Apple SDK to pick a sysroot per architecture from.
# The folder is made afresh; only a build folder (or nothing) is removed.
if [ -e "$build" ] && [ ! -f "$build/CMakeCache.txt" ]; then
  echo "error: $build exists and is no build folder; name another" >&2
  exit 1
fi
rm -rf "$build"
configure=(cmake -S "$root" -B "$build" -G Ninja
  -DCMAKE_SYSTEM_NAME=Darwin -DCMAKE_SYSTEM_PROCESSOR=arm64
  -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY
  -DCMAKE_C_COMPILER="$clang_c" -DCMAKE_CXX_COMPILER="$clang_cxx" -DCMAKE_OBJCXX_COMPILER="$clang_cxx"
  -DCMAKE_C_COMPILER_TARGET=$target -DCMAKE_CXX_COMPILER_TARGET=$target -DCMAKE_OBJCXX_COMPILER_TARGET=$target
  -DCMAKE_INSTALL_NAME_TOOL="$(command -v true)"
  -DCMAKE_LIBRARY_ARCHITECTURE="$(gcc -print-multiarch)"
  -DCMAKE_HAVE_LIBC_PTHREAD=1 -DPENDULA_HAVE_LIBMVEC=0 -DCMAKE_OSX_SYSROOT=macosx
  -DPENDULA_VST3_SDK_DIR="$sdk")

echo "== macOS build configured for arm64 (default settings)"
"${configure[@]}" >"$log" 2>&1 || { cat "$log"; exit 1; }
python3 "$root/scripts/macos_bundle_check.py" default "$build"

echo "== the same with PENDULA_UNIVERSAL=ON"
"${configure[@]}" -DPENDULA_UNIVERSAL=ON >"$log" 2>&1 \
  || { cat "$log"; exit 1; }
python3 "$root/scripts/macos_bundle_check.py" universal "$build"

echo "== another module identifier"
cmake -B "$build" -DPENDULA_MODULE_ID=com.example.synth >"$log" 2>&1 || { cat "$log"; exit 1; }
python3 "$root/scripts/macos_bundle_check.py" renamed "$build"

echo "== a module identifier macOS refuses as a bundle identifier"
if cmake -B "$build" -DPENDULA_MODULE_ID=com.lirex_music.pendula >"$log" 2>&1; then
  echo "error: the configure accepted com.lirex_music.pendula as a bundle identifier" >&2
  exit 1
fi
grep -q "no valid bundle identifier" "$log" || { cat "$log"; exit 1; }
echo "macOS bundle checks passed."
