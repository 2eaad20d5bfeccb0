#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Release build
# with the real-window tests, then the unit and runner tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/setup.sh

EnsurePackages "${PELKO_BUILD_PACKAGES[@]}" "${PELKO_TEST_PACKAGES[@]}"
jobs=$(nproc)

echo "== Release build and tests"
BuildInto build Release -DPELKO_BUILD_TESTS=ON
(cd build && ctest --output-on-failure --parallel "$jobs")

echo "== Sanitizer build and tests (ASan + UBSan)"
BuildInto build-sanitize Debug -DPELKO_SANITIZE=ON -DPELKO_BUILD_GAME=OFF -DPELKO_BUILD_TESTS=ON
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure --parallel "$jobs")

echo "== Web build and browser test (headless Chromium)"
PELKO_WEB_ASSETS=build ./web.sh --build
tests/web/run.sh build/pelkodog-headless build
