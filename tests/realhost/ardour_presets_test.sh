#!/usr/bin/env bash
# Plays the built bundle in Debian's Ardour, headless: Ardour's own scanner
# writes its plug-in cache, then ardour_presets.lua chooses every factory
# preset through Ardour's preset path, saves and reopens the project. All of
# it runs in a private home folder, so nothing of the user's Ardour is read or
# touched, and under a time limit, so a host that hangs fails the test.
# usage: ardour_presets_test.sh BUNDLE PRESET_TABLE_TOOL LUA_SCRIPT
# Exit 77 (skipped) only when Ardour is not installed.
set -euo pipefail
bundle="$1"
table_tool="$2"
script="$3"
ardour_lib=/usr/lib/ardour7
scanner="$ardour_lib/ardour-vst3-scanner"
time_limit="${PENDULA_ARDOUR_TIME_LIMIT:-30}"

if ! command -v ardour7-lua >/dev/null || [[ ! -x "$scanner" ]]; then
  echo "SKIPPED: Debian's Ardour 7 (ardour7-lua, $scanner) is not installed"
  exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
  XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$XDG_CONFIG_HOME/ardour7" "$work/plugins"
# A JACK server that happens to run on the machine is none of this test's
# business: Ardour plays on its Dummy backend, and must not meet it.
export JACK_DEFAULT_SERVER="pendula-ardour-test-$$" JACK_NO_START_SERVER=1

# Ardour's headless tools use a cache entry only when it is newer than every
# file of the bundle: scan a copy whose files are dated a minute back.
cp -R "$bundle" "$work/plugins/"
find "$work/plugins" -exec touch -h -d '-1 minute' {} +
cat >"$XDG_CONFIG_HOME/ardour7/config" <<CONFIG
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="plugin-path-vst3" value="$work/plugins"/>
  </Config>
</Ardour>
CONFIG
LD_LIBRARY_PATH="$ardour_lib" timeout --kill-after=5 "$time_limit" "$scanner" -q -f "$work/plugins/$(basename "$bundle")"

# Ardour's unique ID of the plug-in is its class ID as the cache records it.
cache="$(find "$XDG_CACHE_HOME/ardour7/vst" -name '*.v3i' | head -n 1)"
uid="$(sed -n 's/.*<VST3Info uid="\([0-9A-F]*\)".*/\1/p' "${cache:-/dev/null}")"
if [[ -z "$uid" ]]; then
  echo "FAILED: Ardour's scanner wrote no cache entry for $bundle" >&2
  exit 1
fi

"$table_tool" >"$work/presets.lua"
# run_step STEP: one ardour7-lua run of the script, under the time limit.
# ardour_step STEP LOG: one ardour7-lua run of the script, under the time
# limit; its exit status.
ardour_step() {
  local status=0
  PENDULA_ARDOUR_STEP="$1" PENDULA_ARDOUR_UID="$uid" PENDULA_ARDOUR_SESSION="$work/session" \
    PENDULA_PRESET_TABLE="$work/presets.lua" \
    timeout --kill-after=5 "$time_limit" ardour7-lua "$script" >"$2" 2>&1 </dev/null || status=$?
  return $status
}

# run_step STEP: the step, checked. Ardour 7.3 now and then refuses to
# register a new track's output port under load ("Port already exists")
# while it adds a track to a project it has just created; that fault is in
# Ardour's port registry, not in the plug-in, so the project-making step is
# run once more on a fresh project when it is what stopped it.
run_step() {
  local log="$work/ardour-$1.log" status=0
  ardour_step "$1" "$log" || status=$?
  if [[ $1 == presets && $status -eq 1 ]] && grep -q 'Port already exists' "$log"; then
    echo "== Ardour, step $1: Ardour could not register a track's port; once more on a fresh project"
    cat "$log"
    rm -rf "$work/session"
    status=0
    ardour_step "$1" "$log" || status=$?
  fi
  echo "== Ardour, step $1"
  cat "$log"
  if [[ $status -eq 124 || $status -eq 137 ]]; then
    echo "FAILED: Ardour did not finish step $1 within $time_limit s (hung after the last line above)" >&2
    exit 1
  fi
  if [[ $status -ne 0 ]] || ! grep -q '^PENDULA-ARDOUR-OK$' "$log"; then
    echo "FAILED: Ardour stopped in step $1 (exit status $status)" >&2
    exit 1
  fi
}
run_step presets
run_step reopen
