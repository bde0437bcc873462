#!/usr/bin/env bash
# Cross-builds the main build for 64-bit Arm Linux into build-aarch64/ (or
# the folder given), warnings as errors, without the web view helper, and
# makes its programs runnable here under qemu-user: it enables Debian's arm64
# architecture, installs the packages of debian-packages-arm64.txt and
# registers the emulator with binfmt_misc (which needs root or sudo).
# usage: scripts/build-aarch64.sh [folder] [cmake options...]
#   then: ctest --test-dir build-aarch64   (every test runs emulated)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
folder="${1:-build-aarch64}"
shift || true

source "$root/scripts/as-root.sh"

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "Enabling the arm64 architecture for Debian packages"
  find_as_root "enabling the arm64 architecture" || exit 1
  "${as_root[@]}" dpkg --add-architecture arm64
  "${as_root[@]}" apt-get update
fi
"$root/scripts/deps.sh" "$root/scripts/debian-packages-arm64.txt"

# Death tests and the tests that start programs of ours exec arm64 binaries:
# the kernel hands those to qemu through binfmt_misc.
binfmt=/proc/sys/fs/binfmt_misc
if [ ! -e "$binfmt/register" ]; then
  find_as_root "mounting binfmt_misc" || exit 1
  "${as_root[@]}" mount -t binfmt_misc binfmt_misc "$binfmt"
fi
if ! grep -qx enabled "$binfmt/qemu-aarch64" 2>/dev/null; then
  find_as_root "registering qemu-aarch64 with binfmt_misc" || exit 1
  "${as_root[@]}" update-binfmts --enable qemu-aarch64
fi

"$root/scripts/build.sh" "$folder" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-aarch64-linux-gnu.cmake" \
  -DPENDULA_WERROR=ON -DPENDULA_WEB_VIEW_HELPER=OFF "$@"
