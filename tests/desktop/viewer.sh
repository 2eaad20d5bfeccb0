#!/usr/bin/env bash
# The replay viewer in the real window under Xvfb: the speed and a pause
# show in the title, a paused replay shows its overlay over the frame, B
# moves exactly one frame on, Left goes 5 seconds (161 frames) back and
# Right 5 seconds on, each to the very frame the headless runner draws
# there (the window's game frame, by the hash the game logs at each pump);
# a burst of 290 quick presses loses none, Home, End, Page Up and Page Down
# jump, a held Right seeks on, and at the end of the run the last frame stays
# with "end of run" over it until A, exit status 0.
# Usage: viewer.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
BUILD_DIR=$2
DESKTOP_NEEDS_XDOTOOL=1
. "$(dirname "$0")/desktop_lib.bash"
command -v import >/dev/null 2>&1 && command -v compare >/dev/null 2>&1 ||
    DesktopSkip "ImageMagick is not installed (Debian package imagemagick)"
RUNNER=$BUILD_DIR/pelkodog-headless
RECORDING=$(dirname "$0")/../recordings/new-high-score.rec
DesktopStart
export SDL_AUDIODRIVER=dummy XDG_DATA_HOME=$WORK/data XDG_STATE_HOME=$WORK/state XDG_CONFIG_HOME=$WORK/config
LOG=$WORK/pump.log
: >"$LOG"

# Every frame of the replay as the runner draws it: its hash, then its number.
"$RUNNER" --data "$BUILD_DIR" --keys "$RECORDING" --trace "$WORK/trace.jsonl" >/dev/null ||
    DesktopFail "the runner could not replay $RECORDING"
sed 's/^{"frame":\([0-9]*\),.*"frameHash":\([0-9]*\),.*/\2 \1/' "$WORK/trace.jsonl" >"$WORK/hashes"
# The frame the window shows now.
Shown() {
    local hash
    hash=$(tail -n 1 "$LOG" | awk '{ print $4 }')
    awk -v h="$hash" '$1 == h { print $2; exit }' "$WORK/hashes"
}
Key() {
    xdotool key --window "$WINDOW" "$1" || DesktopFail "could not send $1"
    sleep 0.4
}
# Waits up to 10 s for the window to show frame $1: a seek replays the game
# from its start, which takes its time on a busy machine or a sanitized build.
# (By the frame's hash: a still screen shows the same picture in many frames.)
WaitShown() {
    local waited=0 want
    want=$(awk -v f="$1" '$2 == f { print $1; exit }' "$WORK/hashes")
    until [ "$(tail -n 1 "$LOG" | awk '{ print $4 }')" = "$want" ]; do
        waited=$((waited + 1))
        [ $waited -lt 100 ] || return 1
        sleep 0.1
    done
}

PELKODOG_PUMP_LOG=$LOG "$GAME" --scale 2 --replay "$RECORDING" 2>"$WORK/game.err" &
GAME_PID=$!
DESKTOP_PIDS="$GAME_PID $DESKTOP_PIDS"
"$X_WINDOW" wait "Pelko-Dog replay" 20 || DesktopFail "no window"
DesktopWaitLines "$LOG" 5 30
WINDOW=$(xdotool search --name '^Pelko-Dog replay$' | head -n 1)
Key Up
DesktopWaitTitle "Pelko-Dog replay (2x)" 5
Key Up
Key Up
DesktopWaitTitle "Pelko-Dog replay (8x)" 5
# At 8x past frame 400, then back to the game's own pace, and paused.
waited=0
until [ "$(Shown)" -gt 400 ] 2>/dev/null; do
    waited=$((waited + 1))
    [ $waited -lt 100 ] || DesktopFail "the replay did not reach frame 400 at 8x"
    sleep 0.1
done
for key in Down Down Down Down; do Key "$key"; done
DesktopWaitTitle "Pelko-Dog replay (1/2x)" 5
Key Up
DesktopWaitTitle "Pelko-Dog replay" 5
Key Return
DesktopWaitTitle "Pelko-Dog replay (paused)" 5
paused=$(Shown)
[ -n "$paused" ] || DesktopFail "the window shows no frame of the replay"
sleep 0.5
[ "$(Shown)" = "$paused" ] || DesktopFail "the paused replay went on from frame $paused to $(Shown)"
# The overlay: the frame dimmed, the band with its words.
import -window "$WINDOW" "$WORK/paused.png" || DesktopFail "no screenshot"
"$RUNNER" --data "$BUILD_DIR" --keys "$RECORDING" --frames $((paused + 1)) --shot "$paused:$WORK/frame.png" >/dev/null
convert "$WORK/frame.png" -scale 200% "$WORK/frame2.png"
differing=$(compare -metric AE "$WORK/paused.png" "$WORK/frame2.png" null: 2>&1)
[ "${differing%%.*}" -gt 20000 ] || DesktopFail "no overlay over the paused frame ($differing pixels differ)"
cp "$WORK/paused.png" "$BUILD_DIR/desktop-viewer-paused.png" 2>/dev/null
echo "paused at frame $paused; the overlay changes $differing pixels"

Key z
WaitShown $((paused + 1)) || DesktopFail "B went from frame $paused to $(Shown), not one on"
Key Left
WaitShown $((paused + 1 - 161)) || DesktopFail "Left went from frame $((paused + 1)) to $(Shown)"
Key Right
WaitShown $((paused + 1)) || DesktopFail "Right went from frame $((paused + 1 - 161)) to $(Shown)"
DesktopWaitTitle "Pelko-Dog replay (paused)" 5
echo "B, Left and Right: frames $((paused + 1)), $((paused + 1 - 161)), $((paused + 1))"

# A burst of quick presses: every one counts (B: one frame each). 4 ms
# between a release and the next press, quicker than any hand (SDL takes a
# press within 2 ms of a release for the key's repeat, which counts too).
xdotool key --window "$WINDOW" --delay 8 --repeat 290 z || DesktopFail "could not send the burst"
WaitShown $((paused + 1 + 290)) || DesktopFail "290 quick presses of B went from frame $((paused + 1)) to $(Shown)"
# Home, End, Page Down and Page Up, then a held Right seeks on and on.
LAST=$(($(wc -l <"$WORK/hashes") - 1))
Key Home
WaitShown 0 || DesktopFail "Home went to frame $(Shown), not the first"
Key Next
WaitShown 1935 || DesktopFail "Page Down went from frame 0 to $(Shown), not a minute on"
Key Prior
WaitShown 0 || DesktopFail "Page Up went to frame $(Shown), not back to 0"
xdotool keydown --window "$WINDOW" Right || DesktopFail "could not hold Right"
sleep 1.5
xdotool keyup --window "$WINDOW" Right
sleep 0.5
held=$(Shown)
[ "${held:-0}" -ge $((3 * 161)) ] || DesktopFail "Right held for 1.5 s went from frame 0 to $held only"
echo "290 quick presses all counted; Home, Page Down, Page Up: 0, 1935, 0; Right held 1.5 s: frame $held"
Key End
WaitShown "$LAST" || DesktopFail "End went to frame $(Shown), not the last ($LAST)"
DesktopWaitTitle "Pelko-Dog replay (end of run)" 5
import -window "$WINDOW" "$WORK/end.png" || DesktopFail "no screenshot"
cp "$WORK/end.png" "$BUILD_DIR/desktop-viewer-end.png" 2>/dev/null
# Back from the end, played on at 1x (Start): the run ends by itself and
# its last frame stays, "end of run" over it, until A.
Key Left
WaitShown $((LAST - 161)) || DesktopFail "Left from the end went to frame $(Shown)"
Key Return
DesktopWaitTitle "Pelko-Dog replay" 5
DesktopWaitTitle "Pelko-Dog replay (end of run)" 20
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || DesktopFail "the viewer closed at the end of the run"
WaitShown "$LAST" || DesktopFail "the end of the run shows frame $(Shown), not the last ($LAST)"
echo "the end of the run stays on frame $LAST until A"
xdotool keydown --window "$WINDOW" x || DesktopFail "could not send x"
xdotool keyup --window "$WINDOW" x 2>/dev/null  # the window may be gone already
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE: $(cat "$WORK/game.err")"
grep -q "frames replayed" "$WORK/game.err" || DesktopFail "no summary: $(cat "$WORK/game.err")"
echo "viewer: ok"
