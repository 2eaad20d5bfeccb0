#!/usr/bin/env bash
# The display going away under the game ends it at once, rather than leaving
# a process that waits on the dead display for ever: the X server ends alone
# (exit code 1, the X library's), and together with a SIGTERM to the game
# paused by P (exit code 0 or 1, whichever comes first), five times over,
# because the two race.
# Usage: paused_display_loss.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
DESKTOP_NEEDS_XDOTOOL=1
. "$(dirname "$0")/desktop_lib.bash"

# Starts a private X server and the game on it; ends the server, and the
# game too when $1 is "both"; EXIT_CODE is the game's.
RunAndLoseDisplay() {
    DesktopStart
    export PELKODOG_PUMP_LOG=$WORK/pump.log
    DesktopStartGame "$WORK/game.err"
    "$X_WINDOW" wait Pelko-Dog 10 || DesktopFail "no window: $(cat "$WORK/game.err")"
    local xvfb=${DESKTOP_PIDS##* }  # started first, so listed last
    if [ "$1" = both ]; then
        DesktopWaitLines "$WORK/pump.log" 5 10  # frames run: the window is the final one
        DesktopFocusGame
        xdotool key p
        DesktopWaitTitle "Pelko-Dog (paused)" 5
        kill "$GAME_PID" "$xvfb"
    else
        kill "$xvfb"
    fi
    DesktopWaitExit "$GAME_PID" 10
    DesktopCleanup
    DESKTOP_PIDS=
}

RunAndLoseDisplay alone
echo "the X server ended: exit code $EXIT_CODE"
[ "$EXIT_CODE" = 1 ] || DesktopFail "exit code $EXIT_CODE when the display went away"
for try in 1 2 3 4 5; do
    RunAndLoseDisplay both
    echo "the X server and the game ended together ($try): exit code $EXIT_CODE"
    [ "$EXIT_CODE" = 0 ] || [ "$EXIT_CODE" = 1 ] || DesktopFail "exit code $EXIT_CODE (try $try)"
done
echo "paused_display_loss: ok"
