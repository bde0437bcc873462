#!/usr/bin/env bash
# Renders the seven demo phrases and a chord for every pair of oscillator
# waves with an x86_64 build and with the aarch64 build (under qemu-user),
# and fails unless every pair of WAV files is byte-identical. The two builds
# take different oscillator routes (paired SSE2 lanes on x86_64, one lane at
# a time on arm64), which must give the same sound to the last bit.
# usage: scripts/compare-aarch64-renders.sh [x86_64 build] [aarch64 build]
#   (defaults build and build-aarch64; writes <aarch64 build>/render-comparison)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
native="$(cd "${1:-$root/build}" && pwd)"
cross="$(cd "${2:-$root/build-aarch64}" && pwd)"
for build in "$native" "$cross"; do
  [ -x "$build/tools/render/pendula-render" ] || { echo "error: no render tool in $build; build first" >&2; exit 1; }
done
command -v qemu-aarch64 >/dev/null || { echo "error: qemu-aarch64 is missing (scripts/build-aarch64.sh installs it)" >&2; exit 1; }
work="$cross/render-comparison"
rm -rf "$work"
mkdir -p "$work/x86_64" "$work/aarch64"

source "$root/scripts/demo-phrases.sh"
# name|arguments of the render (words split on spaces)
renders=()
for entry in "${phrases[@]}"; do
  IFS='|' read -r preset name _ notes <<<"$entry"
  renders+=("$name|-p|$preset|--notes|$notes")
done
# Voices start and end apart, so that the lanes of each wave's group come
# both in pairs and alone.
chord="C3:0:1.2:80 G3:0.1:1.1:70 E4:0.2:1:75 C6:0.3:0.6:90"
waves=(sine triangle saw square)
for first in "${waves[@]}"; do
  for second in "${waves[@]}"; do
    renders+=("$first-$second|-P|osc1.wave=$first|-P|osc2.wave=$second|--notes|$chord")
  done
done

render() {
  local folder="$1" entry="$2" name
  shift 2
  IFS='|' read -r -a fields <<<"$entry"
  name="${fields[0]}"
  # The plug-in's notices (no run loop in a command-line host) go to a log,
  # shown only when the render fails.
  "$@" -q -o "$folder/$name.wav" "${fields[@]:1}" 2>"$folder/$name.log" || {
    cat "$folder/$name.log" >&2
    echo "error: rendering $name failed: $*" >&2
    exit 1
  }
}

different=()
for entry in "${renders[@]}"; do
  name="${entry%%|*}"
  render "$work/x86_64" "$entry" "$native/tools/render/pendula-render" "$native/Pendula.vst3"
  render "$work/aarch64" "$entry" qemu-aarch64 "$cross/tools/render/pendula-render" "$cross/Pendula.vst3"
  cmp -s "$work/x86_64/$name.wav" "$work/aarch64/$name.wav" || different+=("$name")
done

if [ ${#different[@]} -gt 0 ]; then
  echo "error: the aarch64 renders differ from the x86_64 ones: ${different[*]} (in $work)" >&2
  exit 1
fi
echo "${#renders[@]} renders byte-identical on aarch64 and x86_64"
