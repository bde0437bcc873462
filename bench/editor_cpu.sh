#!/usr/bin/env bash
# The editor's CPU cost: opens the editor in our X11 test host on a private
# Xvfb (software rendering) at several sizes and prints the share of one
# core taken by the web view helper and the web engine processes it starts
# (utime + stime from /proc, summed over the helper and its descendants),
# first with the host's window shown, then after the host unmapped it. The
# default sound's figure holds still; the "moving" rows choose equal
# temperament, whose tempered fifth turns the figure all the time; the
# preset rows choose each factory preset through the program-change
# parameter (an LFO on level or pan makes the figure breathe or sway, a
# detuned unison or a tempered interval turns it, vibrato holds it still).
#
# usage: bench/editor_cpu.sh [build folder] [seconds measured each way]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
measured="${2:-10}"
host="$build/tools/x11host/pendula-x11-host"
bundle="$build/Pendula.vst3"
warmup=4   # the page loads and settles
settle=2   # the hidden page stops its work
[[ -x "$host" && -d "$bundle" ]] || { echo "editor_cpu: build $build first (pendula-x11-host, Pendula.vst3)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "editor_cpu: needs Xvfb (package xvfb)" >&2; exit 1; }

ticks_per_second="$(getconf CLK_TCK)"
work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
[[ -s "$work/display" ]] || { echo "editor_cpu: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# CPU ticks of pid and all its descendants, from one pass over /proc (a
# name may hold spaces and parentheses: fields are read after its last ")").
# Printed as "pid ticks" lines, one for each process of the tree.
tree_ticks() {
  awk -v top="$1" '
    FNR == 1 {
      pid = FILENAME; sub("^/proc/", "", pid); sub("/stat$", "", pid)
      rest = substr($0, match($0, /\) [^)]*$/) + 2)
      split(rest, field, " ")
      parent[pid] = field[2]; ticks[pid] = field[12] + field[13]
    }
    END {
      for (p in ticks)
        for (q = p; q != "" && q > 1; q = parent[q]) if (q == top) { print p, ticks[p]; break }
    }' /proc/[0-9]*/stat 2>/dev/null || true
}

# Ticks spent between two listings: each process's growth, and the whole of
# one that started in between. One that ended in between took its ticks
# with it; it must not make the tree look as if it had given some back.
spent() {
  awk 'NR == FNR { before[$1] = $2; next } { grown = $2 - before[$1]; if (grown > 0) total += grown } END { print total + 0 }' \
    <(printf '%s\n' "$1") <(printf '%s\n' "$2")
}

share() {  # ticks over seconds -> percent of one core
  awk -v t="$1" -v s="$2" -v hz="$ticks_per_second" 'BEGIN { printf "%.1f", 100 * t / hz / s }'
}

tuning_system_equal=(--set 16=1)
program_change_id=1057030145   # the factory program list's selector
presets=("Pure Fifth" "Golden Third" "Octave Bloom" "Tritone Web" "Unison Drift" "Deep Siren" "Cathedral Fourth")

measure() {  # size [moving | preset index]
  local size="$1" sound="${2:-}" args=() label="${2:-still}"
  [[ "$size" != default ]] && args=(--size "$size")
  if [[ "$sound" == moving ]]; then
    args+=("${tuning_system_equal[@]}")
  elif [[ -n "$sound" ]]; then
    args+=(--set "$program_change_id=$(awk -v i="$sound" -v n="${#presets[@]}" 'BEGIN { print i / (n - 1) }')")
    label="${presets[$sound]}"
  fi
  local total=$((warmup + measured + settle + measured + 3))
  "$host" "$bundle" "$total" --hide-after "$((warmup + measured))" "${args[@]}" >"$work/host.log" 2>&1 &
  local host_pid=$! helper=""
  for _ in $(seq 100); do
    helper="$(pgrep -P "$host_pid" -f pendula-web-view || true)"
    [[ -n "$helper" ]] && break
    sleep 0.05
  done
  [[ -n "$helper" ]] || { echo "editor_cpu: no web view helper started" >&2; cat "$work/host.log" >&2; exit 1; }
  sleep "$warmup"
  local a b c d
  a="$(tree_ticks "$helper")"; sleep "$measured"; b="$(tree_ticks "$helper")"
  sleep "$settle"
  c="$(tree_ticks "$helper")"; sleep "$measured"; d="$(tree_ticks "$helper")"
  wait "$host_pid" || true
  local opened
  opened="$(sed -n 's/^size: //p' "$work/host.log")"
  printf '%-10s %-17s %-10s %8s %% %8s %%\n' "$size" "$label" "$opened" "$(share "$(spent "$a" "$b")" "$measured")" \
    "$(share "$(spent "$c" "$d")" "$measured")"
}

echo "editor_cpu: ${measured} s each way, $(nproc) cores; load at start:$(uptime | sed 's/.*load average//')"
printf '%-10s %-17s %-10s %10s %10s\n' asked figure opened shown hidden
for size in default 480x360 1400x1000; do measure "$size"; done
for size in default 1400x1000; do measure "$size" moving; done
for preset in "${!presets[@]}"; do
  for size in default 1400x1000; do measure "$size" "$preset"; done
done
echo "editor_cpu: load at end:$(uptime | sed 's/.*load average//')"
