# Sourced by the scripts that install packages or change the system.
# find_as_root WHAT sets as_root to what runs a command as root (nothing when
# root already, sudo otherwise), or fails naming WHAT when neither is there.
# usage: find_as_root "installing packages" && "${as_root[@]}" COMMAND...
find_as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    as_root=()
  elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "error: $1 needs root or sudo, and neither is available" >&2
    return 1
  fi
}
