#!/usr/bin/env bash
# Runs the editor page's browser tests: installs the test packages with npm ci
# when the lock file changed, then node's test runner over the test files.
# Environment: PENDULA_UI_ROOT (the page to test: a built bundle's
# Contents/Resources/ui, which holds the generated js/plugin_facts.js),
# PENDULA_UI_ARTEFACTS (where screenshots go), PENDULA_PAGE_RELAY and
# PENDULA_BUNDLE (the end-to-end test; skipped without them).
# Exits 77 (skipped) when node or Chromium is missing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"
chromium="${PENDULA_CHROMIUM:-/usr/bin/chromium}"
if ! command -v node >/dev/null || ! command -v npm >/dev/null || [ ! -x "$chromium" ]; then
  echo "ui tests skipped: node, npm or $chromium is missing" >&2
  exit 77
fi
# npm ci rewrites node_modules/.package-lock.json: a lock file newer than it
# means the packages changed.
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
exec node --test "$@" page.test.mjs relay.test.mjs
