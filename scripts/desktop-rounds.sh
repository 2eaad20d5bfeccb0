#!/usr/bin/env bash
# Runs the tests of real desktops (sway, cage, weston, Xwayland, openbox,
# bare X) ROUNDS times in a row on a busy two-core machine: every test
# pinned to cores 0 and 1 (taskset) while two busy loops keep those cores
# loaded. One line a
# test and round, then the counts; a failed run's output stays in
# BUILD_DIR/desktop-rounds/. Not part of ./test.sh: a long run, once.
# Usage: scripts/desktop-rounds.sh BUILD_DIR [ROUNDS]   (default 20)
#   PELKO_ROUNDS_TESTS="NAME ..." runs only those tests.
set -u
build=$(cd "${1:?usage: desktop-rounds.sh BUILD_DIR [ROUNDS]}" && pwd)
rounds=${2:-20}
tests=${PELKO_ROUNDS_TESTS:-"wayland wayland_loss wayland_hidpi wayland_keyboards xwayland cage weston openbox
    openbox_workarea bare_x_fullscreen"}
source=$(cd "$(dirname "$0")/.." && pwd)
logs=$build/desktop-rounds
mkdir -p "$logs"
export PELKO_X_WINDOW=$build/pelko-x-window
taskset -c 0 sh -c 'while :; do :; done' &
busy0=$!
taskset -c 1 sh -c 'while :; do :; done' &
busy1=$!
trap 'kill $busy0 $busy1 2>/dev/null' EXIT
passed=0
failed=0
for round in $(seq "$rounds"); do
    for name in $tests; do
        started=$SECONDS
        if taskset -c 0,1 timeout 300 bash "$source/tests/desktop/$name.sh" "$build/pelkodog" "$build" \
            >"$logs/$name-$round.log" 2>&1; then
            result=pass
            passed=$((passed + 1))
            rm -f "$logs/$name-$round.log"
        else
            result="FAIL (status $?)"
            failed=$((failed + 1))
        fi
        echo "round $round $name: $result in $((SECONDS - started)) s"
    done
done
echo "$passed passed, $failed failed of $((passed + failed)) runs ($rounds rounds of: $tests)"
[ "$failed" = 0 ]
