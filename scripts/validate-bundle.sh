#!/usr/bin/env bash
# Runs the VST 3 SDK's own validator on a built bundle. The validator is built
# (once) from the SDK checkout that scripts/fetch-vst3sdk.sh made, with the
# SDK's CMake project and only what the validator needs (no VSTGUI, no
# example plug-ins or hosts), into build-vst3-validator/.
#
# usage: scripts/validate-bundle.sh [bundle]      (default: build/Pendula.vst3)
# PENDULA_VST3_SDK_DIR names the checkout when it is not build-vst3sdk/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bundle="${1:-$root/build/Pendula.vst3}"
sdk="${PENDULA_VST3_SDK_DIR:-$root/build-vst3sdk}"
build="$root/build-vst3-validator"

if [ ! -f "$sdk/public.sdk/samples/vst-hosting/validator/CMakeLists.txt" ]; then
  echo "error: no VST 3 SDK checkout in $sdk: run scripts/fetch-vst3sdk.sh first" >&2
  exit 1
fi
if [ ! -d "$bundle" ]; then
  echo "error: no bundle at $bundle" >&2
  exit 1
fi
cmake -S "$sdk" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=OFF \
  -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF -DSMTG_RUN_VST_VALIDATOR=OFF >/dev/null
cmake --build "$build" --target validator
"$build/bin/Release/validator" "$bundle"
