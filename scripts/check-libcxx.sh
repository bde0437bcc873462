#!/usr/bin/env bash
# Compiles the portable sources with clang and LLVM's libc++, the standard
# library of macOS (-fsyntax-only, in parallel), so that code only libstdc++
# accepts fails here rather than on a Mac. The files and their flags come
# from a configured build's compile_commands.json (default: build/); the
# VST 3 SDK and the Linux-only platform code are left out.
# usage: scripts/check-libcxx.sh [build folder]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/${1:-build}"
[[ -f "$build/compile_commands.json" ]] || {
  echo "check-libcxx: no $build/compile_commands.json (configure the build first)" >&2
  exit 1
}
exec python3 - "$root" "$build/compile_commands.json" clang++-14 <<'PYTHON'
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

root, database, clang = sys.argv[1], sys.argv[2], sys.argv[3]

# Linux-only platform code: the GTK/WebKitGTK helper, the hosted-bank helper
# (libcurl, libarchive), X11, the dynamic-loader and OpenSSL back ends, and
# the tests that drive them.
LINUX_ONLY = re.compile(r"(_linux|_x11|_openssl)\.cpp$|/web_view_helper/|/hosted_bank_helper/|/helper_process\.cpp$|"
                        r"/tests/integration/editor/")

def wanted(file):
    path = os.path.realpath(file)
    return path.startswith(root + os.sep) and not LINUX_ONLY.search(path) and "_mac" not in os.path.basename(path)

def arguments(entry):
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept = [clang, "-stdlib=libc++", "-fsyntax-only"]
    skip = False
    for word in words[1:]:
        if skip:
            skip = False
            continue
        if word in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        # GCC's own spelling of a warning option, unknown to clang.
        if word.startswith("-Wshadow="):
            continue
        kept.append(word)
    return kept

def check(entry):
    run = subprocess.run(arguments(entry), cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], run.returncode, run.stdout + run.stderr

with open(database) as stream:
    entries = [entry for entry in json.load(stream) if wanted(entry["file"])]
seen = set()
entries = [e for e in entries if not (e["file"] in seen or seen.add(e["file"]))]

failed = 0
with concurrent.futures.ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0))) as pool:
    for file, status, output in pool.map(check, entries):
        if status != 0:
            failed += 1
            print(f"FAILED: {os.path.relpath(file, root)}\n{output}", file=sys.stderr)
print(f"check-libcxx: {len(entries)} files, {failed} failed")
sys.exit(1 if failed else 0)
PYTHON
