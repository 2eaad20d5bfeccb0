#!/usr/bin/env bash
# The real game under Xvfb outlives a late X protocol error: a drag moved over
# its window on behalf of a source window that is already gone makes the
# game's answer fail with BadWindow. The game ignores it (with PELKODOG_DEBUG=1
# it says so in one line), goes on drawing frames, and ends with exit code 0
# when its window is asked to close, printing no X error.
# Usage: gone_window.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
. "$(dirname "$0")/desktop_lib.bash"
DesktopStart

export PELKODOG_DEBUG=1
DesktopStartGame "$WORK/game.err"
"$X_WINDOW" wait Pelko-Dog 20 || DesktopFail "no window titled Pelko-Dog within 20 s"
DesktopWaitFrames "$GAME_FRAMES" 8 30
for round in 1 2 3; do
    "$X_WINDOW" drag-from-gone Pelko-Dog || DesktopFail "could not send the drag"
    DesktopWaitMoreFrames "$GAME_FRAMES" 10 10
done
ignored=$(grep -c "ignored an X error about a window that is gone" "$WORK/game.err")
[ "$ignored" -ge 3 ] || DesktopFail "the game saw $ignored of the 3 gone-window errors"
"$X_WINDOW" close Pelko-Dog || DesktopFail "could not ask the window to close"
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE after a gone window's X error"
! grep -q "X Error" "$WORK/game.err" || DesktopFail "the game printed an X error"
echo "gone window: $ignored errors ignored; ok"
