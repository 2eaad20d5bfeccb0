#!/usr/bin/env bash
# What the window shows is the frame the game presented, every pixel of it:
# a recorded game with its spiders under way is replayed in the real window
# under Xvfb (the window's own image, sent a changed rectangle at a time),
# stopped (SIGSTOP) at a few moments, and each time the window equals the
# headless runner's frame, scaled by 3, with the hash the game last
# logged (or the one after it: the stop may fall between the presentation
# and its log line). A rectangle short by a row or a column leaves trails
# of stale pixels behind the spiders.
# Usage: redraw.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
BUILD_DIR=$2
. "$(dirname "$0")/desktop_lib.bash"
command -v import >/dev/null 2>&1 && command -v compare >/dev/null 2>&1 ||
    DesktopSkip "ImageMagick is not installed (Debian package imagemagick)"
RUNNER=$BUILD_DIR/pelkodog-headless
[ -x "$RUNNER" ] || DesktopSkip "no headless runner in $BUILD_DIR"
RECORDING=$(dirname "$0")/../recordings/new-high-score.rec
DesktopStart
export SDL_AUDIODRIVER=dummy
LOG=$WORK/pump.log
: >"$LOG"

# Every frame of the replay as the runner draws it: frame number and hash.
"$RUNNER" --data "$BUILD_DIR" --keys "$RECORDING" --trace "$WORK/trace.jsonl" >/dev/null ||
    DesktopFail "the runner could not replay $RECORDING"
sed 's/^{"frame":\([0-9]*\),.*"frameHash":\([0-9]*\),.*/\1 \2/' "$WORK/trace.jsonl" >"$WORK/hashes"

PELKODOG_PUMP_LOG=$LOG "$GAME" --scale 3 --replay "$RECORDING" 2>"$WORK/game.err" &
GAME_PID=$!
DESKTOP_PIDS="$GAME_PID $DESKTOP_PIDS"
"$X_WINDOW" wait "Pelko-Dog replay" 20 || DesktopFail "no window"
geometry=$("$X_WINDOW" geometry "Pelko-Dog replay")
case $geometry in 528x660+*) ;; *) DesktopFail "window geometry $geometry, not 528x660" ;; esac

# The spiders run from frame 36 on; the game ends near frame 2100.
checked=0
for lines in 100 250 400; do
    DesktopWaitLines "$LOG" "$lines" 30
    kill -STOP "$GAME_PID"
    import -window root -crop "$geometry" +repage "$WORK/window.png" || DesktopFail "no screenshot"
    hash=$(tail -n 1 "$LOG" | awk '{ print $4 }')
    frame=$(awk -v h="$hash" '$2 == h { print $1; exit }' "$WORK/hashes")
    [ -n "$frame" ] || DesktopFail "the game logged hash $hash, which no frame of the runner's has"
    matched=""
    for candidate in "$frame" $((frame + 1)); do
        "$RUNNER" --data "$BUILD_DIR" --keys "$RECORDING" --frames $((candidate + 1)) \
            --shot "$candidate:$WORK/frame.png" >/dev/null && convert "$WORK/frame.png" -scale 300% "$WORK/frame3.png" ||
            DesktopFail "the runner failed"
        differing=$(compare -metric AE "$WORK/window.png" "$WORK/frame3.png" null: 2>&1)
        if [ "${differing%%.*}" = 0 ]; then matched=$candidate; break; fi
        echo "pump line $(wc -l <"$LOG"): frame $candidate differs from the window in $differing pixels"
    done
    kill -CONT "$GAME_PID"
    [ -n "$matched" ] || { cp "$WORK/window.png" "$BUILD_DIR/desktop-redraw-failed.png"
        DesktopFail "the window shows no frame the game presented (kept as desktop-redraw-failed.png)"; }
    checked=$((checked + 1))
    echo "stopped at pump line $lines: the window shows frame $matched exactly"
done
"$X_WINDOW" close "Pelko-Dog replay" || DesktopFail "could not close the window"
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE: $(cat "$WORK/game.err")"
echo "redraw: $checked moments, each the presented frame; ok"
