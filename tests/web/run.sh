#!/usr/bin/env bash
# The browser test of the web build (build-web/site, made by ./web.sh):
# installs puppeteer-core as pinned in package-lock.json when it is missing
# or out of date (it drives the system's Chromium, never a downloaded one),
# then runs tests/web/browser_test.js (the game in the page),
# tests/web/page_test.js (the page around it), tests/web/runs_test.js
# (the runs it keeps and shares) and tests/web/controls_test.js (the keys the
# player moves, and Watch steered).
#
#   tests/web/run.sh RUNNER DATA   (the headless runner, and the native build
#                                   folder whose Graph/ and Sound/ were packed)
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/setup.sh

if ! command -v npm >/dev/null 2>&1; then
    EnsurePackages npm  # Debian's node comes without it; NodeSource's brings its own
fi
if ! cmp -s package-lock.json node_modules/.pelkodog-lock 2>/dev/null; then
    npm ci --no-audit --no-fund --ignore-scripts
    cp package-lock.json node_modules/.pelkodog-lock
fi
status=0
node tests/web/browser_test.js build-web/site "$1" "$2" tests/web/replays tests/recordings || status=1
node tests/web/page_test.js build-web/site "$1" "$2" || status=1
node tests/web/runs_test.js build-web/site "$1" "$2" || status=1
node tests/web/controls_test.js build-web/site "$1" "$2" || status=1
exit $status
