#!/usr/bin/env bash
# Builds the plug-in and runs the main job: loads the built bundle the way a
# VST 3 host does and prints what the host sees.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
"$root/scripts/deps.sh"
scripts/build.sh build
build/tools/probe/pendula-probe build/Pendula.vst3
echo "Bundle: build/Pendula.vst3 (install it for your user with: cmake --install build)"
