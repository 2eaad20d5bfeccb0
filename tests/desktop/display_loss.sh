#!/usr/bin/env bash
# Losing the display: the real game under Xvfb, its window killed from
# outside (xdotool windowkill) and, separately, its X server killed. Each
# time the game must be gone within seconds (8 at most, for a busy machine),
# having touched the dead connection no more (no hang at 100% of a core),
# with the lock released so that a new copy starts at once, and with the
# game's one line on stderr and nothing else. PELKO_DISPLAY_ROUNDS rounds
# of each (default 3).
# Usage: display_loss.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
. "$(dirname "$0")/desktop_lib.bash"
command -v xdotool >/dev/null 2>&1 || DesktopSkip "xdotool is not installed"
DesktopStart
rounds=${PELKO_DISPLAY_ROUNDS:-3}

# Starts an Xvfb of its own: XVFB_PID, and its display in XVFB_DISPLAY.
StartOwnXvfb() {
    rm -f "$WORK/own-display"
    Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$WORK/own-display" 2>>"$WORK/own-xvfb.log" &
    XVFB_PID=$!
    DESKTOP_PIDS="$XVFB_PID $DESKTOP_PIDS"
    local waited=0
    while [ ! -s "$WORK/own-display" ]; do
        sleep 0.05
        waited=$((waited + 1))
        [ $waited -lt 200 ] || DesktopFail "an Xvfb of our own did not start"
    done
    XVFB_DISPLAY=":$(head -n 1 "$WORK/own-display")"
}

# Waits up to $2 seconds for process $1 to end; the milliseconds it took in
# GONE_MS, or "timeout" (and the process is killed).
WaitGone() {
    local pid=$1 limit=$2 started
    started=$(date +%s%N)
    DesktopWaitExit "$pid" "$limit"
    GONE_MS=$((($(date +%s%N) - started) / 1000000))
    [ "$EXIT_CODE" = timeout ] && GONE_MS=timeout
}

# SDL may make its window anew while it sets up its renderer: once frames
# are presented the window is the final one (a request to it is still
# repeated until it lands).
WaitSettled() {
    "$X_WINDOW" wait Pelko-Dog 20 || return 1
    DesktopWaitFrames "$GAME_FRAMES" 4 30
    "$X_WINDOW" wait Pelko-Dog 10
}

# A new copy starts at once (the lock was released): its window appears.
CheckNextCopyStarts() {
    DesktopStartGame "$WORK/next.err"
    local next=$GAME_PID
    WaitSettled || DesktopFail "$1: the next copy opened no window: $(cat "$WORK/next.err")"
    grep -q "another copy" "$WORK/next.err" && DesktopFail "$1: the next copy found the lock still held"
    for _ in $(seq 50); do
        "$X_WINDOW" close Pelko-Dog 2>/dev/null && break
        sleep 0.1
    done
    DesktopWaitExit "$next" 10
    [ "$EXIT_CODE" = 0 ] || DesktopFail "$1: the next copy ended with $EXIT_CODE"
}

# The game's own handler of a lost display says so in its one line and
# ends at once; the X library's handler would print its own line first and
# end through exit(), where the at-exit fallback says the same line.
OnlyTheLostDisplayLine() {
    [ "$(cat "$WORK/game.err")" = "pelkodog: lost the connection to the display; ending" ] ||
        DesktopFail "$1: stderr is not the one line of a lost display: $(cat "$WORK/game.err")"
}

worstKill=0
for round in $(seq "$rounds"); do
    DesktopStartGame "$WORK/game.err"
    game=$GAME_PID
    WaitSettled || DesktopFail "window kill $round: no window"
    killed=no
    for _ in $(seq 50); do
        xdotool search --name '^Pelko-Dog$' windowkill >/dev/null 2>&1 && killed=yes && break
        sleep 0.1
    done
    [ $killed = yes ] || DesktopFail "window kill $round: xdotool found no window"
    WaitGone "$game" 8
    [ "$GONE_MS" = timeout ] && DesktopFail "window kill $round: still running 8 s after its window was killed"
    [ "$EXIT_CODE" != 0 ] || DesktopFail "window kill $round: exit code 0 after losing the display"
    OnlyTheLostDisplayLine "window kill $round"
    [ "$GONE_MS" -gt "$worstKill" ] && worstKill=$GONE_MS
    CheckNextCopyStarts "window kill $round"
done
echo "window killed: $rounds rounds, gone within $worstKill ms at worst"

worstServer=0
mainDisplay=$DISPLAY
for round in $(seq "$rounds"); do
    StartOwnXvfb
    DISPLAY=$XVFB_DISPLAY DesktopStartGame "$WORK/game.err"
    game=$GAME_PID
    DISPLAY=$XVFB_DISPLAY WaitSettled || DesktopFail "server kill $round: no window"
    kill -9 "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null
    WaitGone "$game" 8
    [ "$GONE_MS" = timeout ] && DesktopFail "server kill $round: still running 8 s after its X server died"
    [ "$EXIT_CODE" != 0 ] || DesktopFail "server kill $round: exit code 0 after losing the display"
    OnlyTheLostDisplayLine "server kill $round"
    [ "$GONE_MS" -gt "$worstServer" ] && worstServer=$GONE_MS
    DISPLAY=$mainDisplay CheckNextCopyStarts "server kill $round"
done
echo "X server killed: $rounds rounds, gone within $worstServer ms at worst"
echo "display_loss: ok"
