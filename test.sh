#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Release build
# with the real-window tests, the install and package checks, then the unit
# and runner tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# the real-window tests included (against the sanitized game).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/setup.sh

EnsurePackages "${PELKO_BUILD_PACKAGES[@]}" "${PELKO_TEST_PACKAGES[@]}"
jobs=$(nproc)

# Every test but the real-window ones, on all cores; then the real-window
# tests as one group side by side (each has its own X server, runtime folder
# and home, but keeps to the game's pace, which the CPU-bound tests would
# disturb).
desktopJobs=16
RunTests() {
    ctest --output-on-failure --parallel "$jobs" --label-exclude desktop &&
        PELKO_DESKTOP_TOGETHER=1 ctest --output-on-failure --parallel "$desktopJobs" --label-regex desktop
}

echo "== Formatting (clang-format 14, the project's .clang-format)"
status=0
scripts/check-format.sh || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 77 ] || exit 1

echo "== Release build and tests"
BuildInto build Release -DPELKO_BUILD_TESTS=ON
(cd build && RunTests)

echo "== Install and package checks"
if command -v dpkg >/dev/null 2>&1; then
    packaging/check-package.sh build
else
    echo "skipped: the install and package checks need a Debian-like system (dpkg, dpkg-dev, lintian," \
        "desktop-file-utils, appstream, man-db)"
fi

echo "== Sanitizer build and tests (ASan + UBSan)"
BuildInto build-sanitize Debug -DPELKO_SANITIZE=ON -DPELKO_BUILD_GAME=ON -DPELKO_BUILD_TESTS=ON
(cd build-sanitize && export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 && RunTests)

echo "== Fuzz build (clang, libFuzzer + ASan + UBSan): every seed corpus replayed, each target fuzzed 4 s"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DPELKO_FUZZ=ON -DPELKO_BUILD_TESTS=OFF -DPELKO_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz --target fuzz-all --parallel "$jobs"
fuzz/run-fuzz.sh build-fuzz 4

echo "== Web build and browser test (headless Chromium)"
PELKO_WEB_ASSETS=build ./web.sh --build
tests/web/run.sh build/pelkodog-headless build
