#!/usr/bin/env bash
# Fetches the public VST 3 SDK at a pinned release with git: the SDK's own
# repository and the submodules a plug-in and the SDK's validator build from
# (base, pluginterfaces, public.sdk, cmake), without VSTGUI, the tutorials or
# the documentation. Needs the network the first time; a folder that already
# holds the pinned release is left as it is.
#
# usage: scripts/fetch-vst3sdk.sh [folder]      (default: build-vst3sdk/)
# Then configure with -DPENDULA_VST3_SDK_DIR=<folder>.
#
# PENDULA_VST3_SDK_TAG and PENDULA_VST3_SDK_URL override the release tag and
# the repository (a mirror, for instance; the submodules are found beside it
# under their own names, as on the SDK's home).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tag="${PENDULA_VST3_SDK_TAG:-v3.8.0_build_66}"
url="${PENDULA_VST3_SDK_URL:-https://github.com/steinbergmedia/vst3sdk.git}"
dest="${1:-$root/build-vst3sdk}"
submodules=(base pluginterfaces public.sdk cmake)

release_of() {
  git -C "$1" describe --tags --exact-match HEAD 2>/dev/null || true
}

if [ -d "$dest/.git" ] || [ -f "$dest/.git" ]; then
  if [ "$(release_of "$dest")" != "$tag" ]; then
    echo "error: $dest holds another checkout ($(release_of "$dest")), not $tag; remove it or name another folder" >&2
    exit 1
  fi
  echo "VST 3 SDK $tag already in $dest"
else
  if [ -e "$dest" ]; then
    echo "error: $dest exists and is not an SDK checkout" >&2
    exit 1
  fi
  echo "Fetching VST 3 SDK $tag from $url"
  git -c advice.detachedHead=false clone --quiet --depth 1 --branch "$tag" "$url" "$dest"
fi

# The release records each submodule's commit; check exactly those out.
git -C "$dest" submodule --quiet update --init --depth 1 -- "${submodules[@]}"

for required in pluginterfaces/base/funknown.h public.sdk/source/vst/vstaudioeffect.cpp \
                public.sdk/samples/vst-hosting/validator cmake/modules; do
  if [ ! -e "$dest/$required" ]; then
    echo "error: $dest/$required is missing after the fetch" >&2
    exit 1
  fi
done
echo "VST 3 SDK ready: configure with -DPENDULA_VST3_SDK_DIR=$dest"
