#!/usr/bin/env bash
# The main job: installs what is missing, builds everything, then plays a
# short phrase through the built plug-in for each of the seven factory
# presets, loaded by our offline VST 3 host (pendula-render), and writes
# build/demo/<preset>.wav with a picture of it, <preset>.png, beside it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
"$root/scripts/deps.sh"
scripts/build.sh build
scripts/demo.sh build
echo "Bundle: build/Pendula.vst3 (install it for your user with: cmake --install build)"
