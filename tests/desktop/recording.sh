#!/usr/bin/env bash
# Recorded games in the real window under Xvfb: files that cannot be
# written or are no recording are refused (exit 2), a game played with xdotool
# is recorded, the headless runner replays it with every hash line matching
# (and rejects a tampered copy, naming the frame), the window replays it too
# (keys sent meanwhile change nothing, A ends a replay early) without
# creating a high-score file, a second copy started with the same file
# leaves it alone, and a recording killed mid-game keeps what was flushed
# before.
# Usage: recording.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME_EXE=$1
BUILD_DIR=$2
. "$(dirname "$0")/desktop_lib.bash"
command -v xdotool >/dev/null 2>&1 || DesktopSkip "xdotool is not installed (Debian package xdotool)"
DesktopStart

# A copy of the game with fresh data, so the built-in table is the starting one.
mkdir "$WORK/game"
cp "$GAME_EXE" "$WORK/game/pelkodog"
cp -r "$BUILD_DIR/Graph" "$BUILD_DIR/Sound" "$WORK/game/"
rm -f "$WORK/game/Graph/highscore.dat"
export XDG_DATA_HOME=$WORK/data SDL_AUDIODRIVER=dummy
GAME=$WORK/game/pelkodog
RUNNER=$BUILD_DIR/pelkodog-headless

# Holds key $1 down for $2 seconds.
Hold() {
    xdotool keydown --window "$WINDOW" "$1" && sleep "$2" && xdotool keyup --window "$WINDOW" "$1" ||
        DesktopFail "could not send $1"
}
# Starts the game with arguments $@ and waits for its first frames: only
# then is its window the final one (SDL may make it anew while it sets up
# its renderer), whose id is WINDOW.
StartWindowed() {
    GAME_FRAMES=$WORK/game.frames
    : >"$GAME_FRAMES"
    PELKODOG_FRAME_LOG=$GAME_FRAMES "$GAME" "$@" 2>"$WORK/game.err" &
    GAME_PID=$!
    DESKTOP_PIDS="$GAME_PID $DESKTOP_PIDS"
    "$X_WINDOW" wait Pelko-Dog 20 || DesktopFail "no window"
    DesktopWaitFrames "$GAME_FRAMES" 4 30
    WINDOW=$(xdotool search --name '^Pelko-Dog$' | head -n 1)
}

# --- files that cannot be recorded to or replayed are refused before any window opens.
printf '0 down start\n' >"$WORK/plain.txt"
for arguments in "--record $WORK/no/such/folder/game.rec" "--replay $WORK/missing.rec" "--replay $WORK/plain.txt" \
    "--record $WORK/a.rec --replay $WORK/plain.txt" "--replay"; do
    # shellcheck disable=SC2086 # the words are meant to split
    "$GAME" $arguments 2>"$WORK/refused.err"
    code=$?
    # One line says why; a bad command line adds the hint to --help.
    [ "$code" = 2 ] && [ "$(head -c 10 "$WORK/refused.err")" = "pelkodog: " ] &&
        [ "$(grep -vc '^Try .pelkodog --help' "$WORK/refused.err")" = 1 ] ||
        DesktopFail "pelkodog $arguments: exit $code, $(cat "$WORK/refused.err")"
done
[ "$("$X_WINDOW" count Pelko-Dog)" = 0 ] || DesktopFail "a refused file opened a window"

# --- record: the menu, a game turned left and right, A back to the menu, close.
StartWindowed --record "$WORK/game.rec"
# A pause is no part of the game: its pictures are no frames of the
# recording (one early on, so that the hash lines after it would show it).
Hold p 0.15
DesktopWaitTitle "Pelko-Dog (paused)" 5
sleep 0.5
Hold p 0.15
DesktopWaitTitle Pelko-Dog 5
for key in Down Down Up Return; do Hold "$key" 0.15; sleep 0.4; done
Hold Right 1.5
Hold Left 2
Hold Right 1
# A second copy given the same file hands over to this one and ends,
# leaving the recording alone.
"$GAME" --record "$WORK/game.rec" 2>"$WORK/second.err" || DesktopFail "the second copy failed"
sleep 1.5
Hold x 0.15
# Past frame 256 (its hash line is looked for), and a second on the menu.
DesktopWaitFrames "$GAME_FRAMES" 300 60
DesktopWaitMoreFrames "$GAME_FRAMES" 30 30
"$X_WINDOW" close Pelko-Dog || DesktopFail "could not close the window"
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "recording: exit code $EXIT_CODE: $(cat "$WORK/game.err")"
[ ! -s "$WORK/game.err" ] || DesktopFail "recording printed: $(cat "$WORK/game.err")"
rec=$WORK/game.rec
hashes=$(grep -c '^# frame [0-9]* hash [0-9]*$' "$rec")
echo "recording: $(grep -cv '^#' "$rec") key lines, $hashes hash lines, $(grep '^# frames-run' "$rec")"
grep -q '^# start-tick [0-9]*$' "$rec" && grep -q '^# high-scores [0-9a-f]\{400\}$' "$rec" ||
    DesktopFail "no header in the recording"
grep -q '^# frame 256 hash ' "$rec" || DesktopFail "no hash line for frame 256"
grep -q '^[0-9]* down start$' "$rec" && grep -q '^[0-9]* up left$' "$rec" && grep -q '^[0-9]* down a$' "$rec" ||
    DesktopFail "keys missing from the recording"
grep -q '^[0-9]* close$' "$rec" || DesktopFail "no close in the recording"

# --- the runner replays it bit for bit, and rejects a tampered copy.
cp -r "$WORK/game/Graph" "$WORK/graph-before"
"$RUNNER" --data "$WORK/game" --keys "$rec" >"$WORK/runner.out" 2>&1 ||
    DesktopFail "the runner's replay failed: $(cat "$WORK/runner.out")"
diff -r "$WORK/graph-before" "$WORK/game/Graph" >/dev/null || DesktopFail "the runner's replay changed Graph/"
echo "runner: $(cat "$WORK/runner.out")"
hash256=$(sed -n 's/^# frame 256 hash \([0-9]*\)$/\1/p' "$rec")
sed "s/^# frame 256 hash $hash256\$/# frame 256 hash $((hash256 ^ 1))/" "$rec" >"$WORK/tampered.rec"
"$RUNNER" --data "$WORK/game" --keys "$WORK/tampered.rec" >"$WORK/runner.out" 2>&1
code=$?
[ "$code" = 3 ] || DesktopFail "the runner took a tampered recording: exit $code"
grep -q "frame 256 differs from the recording" "$WORK/runner.out" ||
    DesktopFail "the runner did not name frame 256: $(cat "$WORK/runner.out")"

# --- the window replays it; keys sent meanwhile reach nothing, so every hash still matches.
rm -f "$WORK/game/Graph/highscore.dat"
StartWindowed --replay "$rec"
sleep 1
for key in Return Left Right Down z; do Hold "$key" 0.15; done
DesktopWaitExit "$GAME_PID" 60
[ "$EXIT_CODE" = 0 ] || DesktopFail "replay: exit code $EXIT_CODE: $(cat "$WORK/game.err")"
grep -q ", $hashes frame hashes matched" "$WORK/game.err" || DesktopFail "replay: $(cat "$WORK/game.err")"
[ ! -e "$WORK/game/Graph/highscore.dat" ] || DesktopFail "the replay made a high-score file"
echo "replay: $(cat "$WORK/game.err")"

StartWindowed --replay "$WORK/tampered.rec"
DesktopWaitExit "$GAME_PID" 60
[ "$EXIT_CODE" = 3 ] || DesktopFail "tampered replay: exit code $EXIT_CODE"
grep -q "frame 256 differs from the recording" "$WORK/game.err" || DesktopFail "tampered: $(cat "$WORK/game.err")"

# A ends a replay early, and that is no failure.
StartWindowed --replay "$rec"
DesktopWaitMoreFrames "$GAME_FRAMES" 60 30
xdotool keydown --window "$WINDOW" x || DesktopFail "could not send x"
xdotool keyup --window "$WINDOW" x 2>/dev/null  # the window may be gone already
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "a replay ended with A: exit code $EXIT_CODE"
replayed=$(sed -n 's/.*: \([0-9]*\) frames replayed.*/\1/p' "$WORK/game.err")
total=$(sed -n 's/^# frames-run //p' "$rec")
[ -n "$replayed" ] && [ "$replayed" -lt "$total" ] || DesktopFail "A did not end the replay: $(cat "$WORK/game.err")"

# --- a recording killed mid-game keeps its header, frame 0 and the keys flushed before.
StartWindowed --record "$WORK/killed.rec"
Hold Return 0.15
# The recording is flushed once a second at a presentation: 60 of them
# after the key span more than that.
DesktopWaitMoreFrames "$GAME_FRAMES" 60 30
kill -KILL "$GAME_PID"
wait "$GAME_PID" 2>/dev/null
grep -q '^# high-scores ' "$WORK/killed.rec" && grep -q '^# frame 0 hash ' "$WORK/killed.rec" &&
    grep -q '^[0-9]* down start$' "$WORK/killed.rec" || DesktopFail "the killed recording lost what came before"
"$RUNNER" --data "$WORK/game" --keys "$WORK/killed.rec" >"$WORK/runner.out" 2>&1 ||
    DesktopFail "the killed recording does not replay: $(cat "$WORK/runner.out")"
echo "recording: ok"
