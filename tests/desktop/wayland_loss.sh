#!/usr/bin/env bash
# Losing the Wayland compositor: the real game natively under a headless
# sway (run as an unprivileged user), the compositor killed (SIGKILL) while
# the game plays and, in another round, while it is paused. Each time the
# game must be gone within 2 s with a non-zero status and its line on
# stderr ("lost the connection to the display"), not pass for a closed
# window, and the lock must be free: a new copy under a new compositor
# starts and maps its window at once. PELKO_DISPLAY_ROUNDS rounds of each
# (default 2).
# Usage: wayland_loss.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
BUILD_DIR=$2
. "$(dirname "$0")/sway_lib.bash"
SwayPrepare
rounds=${PELKO_DISPLAY_ROUNDS:-2}

worst=0
for round in $(seq "$rounds"); do
    for state in playing paused; do
        what="$state, round $round"
        SwayStartCompositor 1
        SwayStartGame "game-$round-$state"
        game=$GAME_PID
        SwayWaitView Pelko-Dog 20
        DesktopWaitFrames "$GAME_FRAMES" 8 30
        if [ $state = paused ]; then
            SwayKeys p
            SwayWaitView "Pelko-Dog (paused)" 10
        fi
        kill -9 "$SWAY_PID"
        wait "$SWAY_PID" 2>/dev/null
        started=$(date +%s%N)
        DesktopWaitExit "$game" 2
        gone=$((($(date +%s%N) - started) / 1000000))
        [ "$EXIT_CODE" = timeout ] && DesktopFail "$what: still running 2 s after the compositor died"
        [ "$EXIT_CODE" != 0 ] || DesktopFail "$what: exit code 0 after losing the display"
        grep -q "^pelkodog: lost the connection to the display" "$SWAY_LOGS/game-$round-$state.err" ||
            DesktopFail "$what: no line on stderr: $(cat "$SWAY_LOGS/game-$round-$state.err")"
        [ "$gone" -gt "$worst" ] && worst=$gone
        echo "$what: gone in $gone ms with status $EXIT_CODE"

        # The lock went with it: a new copy under a new compositor plays.
        SwayStartCompositor 1
        SwayStartGame "next-$round-$state"
        next=$GAME_PID
        SwayWaitView Pelko-Dog 20
        DesktopWaitFrames "$GAME_FRAMES" 4 30
        AsUser swaymsg '[app_id="pelkodog"] kill' >/dev/null
        DesktopWaitExit "$next" 10
        [ "$EXIT_CODE" = 0 ] || DesktopFail "$what: the next copy ended with $EXIT_CODE"
        grep -q "another copy" "$SWAY_LOGS/next-$round-$state.err" && DesktopFail "$what: the lock was still held"
        kill "$SWAY_PID" 2>/dev/null
        wait "$SWAY_PID" 2>/dev/null
    done
done
echo "compositor killed: $rounds rounds playing and paused, gone within $worst ms at worst"
echo "wayland_loss: ok"
