#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/debian-packages.txt (or in
# the list given) that are not installed yet: with apt-get as root, through
# sudo otherwise. On macOS, the Homebrew formulae of
# scripts/homebrew-packages.txt instead, once Xcode's command-line tools are
# there.
# usage: scripts/deps.sh [package list]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
list="${1:-$here/debian-packages.txt}"

# The names in a package list: comments and blank lines dropped.
list_names() {
  sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "$1"
}

if [ "$(uname -s)" = Darwin ]; then
  if ! xcode-select -p >/dev/null 2>&1; then
    echo "error: Xcode's command-line tools are missing: run xcode-select --install" >&2
    exit 1
  fi
  formulae=()
  while read -r formula; do formulae+=("$formula"); done < <(list_names "$here/homebrew-packages.txt")
  if ! command -v brew >/dev/null 2>&1; then
    echo "error: Homebrew is missing; install it, or install these by other means: ${formulae[*]}" >&2
    exit 1
  fi
  missing=()
  for formula in "${formulae[@]}"; do
    brew list --formula "$formula" >/dev/null 2>&1 || missing+=("$formula")
  done
  [ ${#missing[@]} -eq 0 ] && exit 0
  echo "Installing Homebrew formulae: ${missing[*]}"
  brew install "${missing[@]}"
  exit 0
fi

missing=()
while read -r package; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done < <(list_names "$list")

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing Debian packages: ${missing[*]}"
source "$here/as-root.sh"
find_as_root "installing ${missing[*]}" || exit 1
export DEBIAN_FRONTEND=noninteractive
if ! "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
  "${as_root[@]}" apt-get update
  "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
