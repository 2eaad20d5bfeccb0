#!/usr/bin/env bash
# The X server dying while the game starts: a fresh Xvfb for each round,
# killed 5 to 300 ms after the game was started (while SDL connects, makes
# the window, opens the sound). Every time the game must end within 5 s,
# and an exit status other than 0 must come with its "pelkodog: " line on
# stderr, even when start-up had stderr pointed away from the terminal, and
# never by a signal (each round's status and first line are printed).
# PELKO_EARLY_DISPLAY_ROUNDS rounds (default 12).
# Usage: early_display_loss.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
. "$(dirname "$0")/desktop_lib.bash"
DesktopStart
rounds=${PELKO_EARLY_DISPLAY_ROUNDS:-12}
export SDL_AUDIODRIVER=dummy

silent=0
for round in $(seq "$rounds"); do
    rm -f "$WORK/own-display"
    Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$WORK/own-display" 2>>"$WORK/own-xvfb.log" &
    xvfb=$!
    DESKTOP_PIDS="$xvfb $DESKTOP_PIDS"
    waited=0
    while [ ! -s "$WORK/own-display" ]; do
        sleep 0.05
        waited=$((waited + 1))
        [ $waited -lt 200 ] || DesktopFail "an Xvfb of our own did not start"
    done
    DISPLAY=":$(head -n 1 "$WORK/own-display")" "$GAME" 2>"$WORK/game.err" &
    game=$!
    DESKTOP_PIDS="$game $DESKTOP_PIDS"
    # The first rounds within the first 30 ms (while Xlib connects, where a
    # death used to end the game without a word), the rest spread over the
    # first 300 ms: 5, 10, ... 30, then 259, 296, 33, 70, ... ms.
    delay=$((round <= 6 ? round * 5 : (round * 37) % 300))
    sleep "0.$(printf '%03d' "$delay")"
    kill -KILL "$xvfb"
    wait "$xvfb" 2>/dev/null
    DesktopWaitExit "$game" 5
    [ "$EXIT_CODE" = timeout ] && DesktopFail "round $round: still running 5 s after the X server died"
    said=$(grep -c '^pelkodog: ' "$WORK/game.err")
    # A status past 128 is a signal's: the game ended without a say of its
    # own (SIGPIPE from a write to the dead server's socket, for one).
    how="exit $EXIT_CODE"
    [ "$EXIT_CODE" -gt 128 ] 2>/dev/null && how="killed by SIG$(kill -l $((EXIT_CODE - 128)))"
    echo "round $round: killed after $delay ms, $how, $said line(s): $(head -n 1 "$WORK/game.err")"
    if [ "$EXIT_CODE" != 0 ] && { [ "$said" = 0 ] || [ "$how" != "exit $EXIT_CODE" ]; }; then
        silent=$((silent + 1))
        echo "  stderr: $(cat "$WORK/game.err")"
    fi
done
[ "$silent" = 0 ] || DesktopFail "$silent of $rounds exits gave a status other than 0 and no line, or came from a signal"
echo "early display loss: ok"
