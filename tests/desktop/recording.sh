#!/usr/bin/env bash
# Recorded games in the real window under Xvfb: files that cannot be
# written or are no recording are refused (exit 2) without blocking or
# changing a file, a game played with xdotool
# is recorded, the headless runner replays it with every hash line matching
# (and rejects a tampered copy, naming the frame), the window replays it too
# (keys sent meanwhile change nothing, its last frame stays until A, A ends
# a replay early) without
# creating a high-score file, a second copy started with the same file
# leaves it alone (with a new name it makes none), a recording killed
# mid-game keeps what was flushed before, and one cut by a full disk says
# so at once and replays up to its last whole line.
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
cp "$BUILD_DIR/pelkodog-headless" "$WORK/game/"  # the replay viewer's game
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
# its renderer), whose id is WINDOW. TITLE: the window's title.
TITLE=Pelko-Dog
StartWindowed() {
    GAME_FRAMES=$WORK/game.frames
    : >"$GAME_FRAMES"
    PELKODOG_FRAME_LOG=$GAME_FRAMES "$GAME" "$@" 2>"$WORK/game.err" &
    GAME_PID=$!
    DESKTOP_PIDS="$GAME_PID $DESKTOP_PIDS"
    "$X_WINDOW" wait "$TITLE" 20 || DesktopFail "no window"
    DesktopWaitFrames "$GAME_FRAMES" 4 30
    WINDOW=$(xdotool search --name "^$TITLE\$" | head -n 1)
}

# The viewer holds the last frame of a replay ("end of run") until A; $1:
# the speed in the title, if any.
EndReplay() {
    DesktopWaitTitle "Pelko-Dog replay ${1:+($1) }(end of run)" 60
    # To the focused window through the server, so that the release comes
    # even when the window is gone by then: an x left held down would reach
    # the next window as a press.
    xdotool keydown x || DesktopFail "could not send x"
    xdotool keyup x
}

# --- files that cannot be recorded to or replayed are refused before any
# window opens, at once (a FIFO or a device never blocks), naming the file
# and the reason; an existing file, a link and a link's target are left as
# they were, and nothing new is made.
printf '0 down start\n' >"$WORK/plain.txt"
printf 'keep me\n' >"$WORK/existing.rec"
printf 'a target\n' >"$WORK/target.txt"
ln -s "$WORK/target.txt" "$WORK/link.rec"
ln -s "$WORK/nothing-here" "$WORK/dangling.rec"
ln -s "$WORK/loop-b.rec" "$WORK/loop-a.rec"
ln -s "$WORK/loop-a.rec" "$WORK/loop-b.rec"
ln -s /dev/zero "$WORK/zero.rec"
ln -s /dev/urandom "$WORK/urandom.rec"
mkfifo "$WORK/fifo.rec"
mkdir "$WORK/folder.rec"
head -c $((5 * 1024 * 1024)) /dev/zero | tr '\0' '#' >"$WORK/huge.rec"
# arguments | what the line must say
while IFS='|' read -r arguments reason; do
    # shellcheck disable=SC2086 # the words are meant to split
    timeout -k 2 10 "$GAME" $arguments 2>"$WORK/refused.err"
    code=$?
    # One line says why; a bad command line adds the hint to --help.
    [ "$code" = 2 ] && [ "$(head -c 10 "$WORK/refused.err")" = "pelkodog: " ] &&
        [ "$(grep -vc '^Try .pelkodog --help' "$WORK/refused.err")" = 1 ] &&
        grep -qF -- "$reason" "$WORK/refused.err" ||
        DesktopFail "pelkodog $arguments: exit $code (124: it blocked), $(cat "$WORK/refused.err")"
done <<CASES
--record $WORK/no/such/folder/game.rec|no folder $WORK/no/such/folder
--record $WORK/existing.rec|$WORK/existing.rec: cannot write the recording: already exists
--record $WORK/link.rec|already exists
--record $WORK/dangling.rec|already exists
--record $WORK/fifo.rec|already exists
--record $WORK/zero.rec|already exists
--replay $WORK/missing.rec|$WORK/missing.rec: cannot read the recording: no such file
--replay $WORK/plain.txt|not a recording
--replay $WORK/fifo.rec|$WORK/fifo.rec: cannot read the recording: a FIFO, not a regular file
--replay $WORK/zero.rec|a device, not a regular file
--replay $WORK/urandom.rec|a device, not a regular file
--replay $WORK/folder.rec|a folder, not a file
--replay $WORK/loop-a.rec|a loop of symbolic links
--replay $WORK/dangling.rec|a link to a missing file
--replay $WORK/huge.rec|larger than the limit of 4 MB
--record $WORK/a.rec --replay $WORK/plain.txt|cannot be used together
--replay|needs a value
CASES
[ "$("$X_WINDOW" count Pelko-Dog)" = 0 ] || DesktopFail "a refused file opened a window"
[ "$(cat "$WORK/existing.rec")" = "keep me" ] && [ "$(cat "$WORK/target.txt")" = "a target" ] &&
    [ ! -e "$WORK/nothing-here" ] && [ ! -e "$WORK/a.rec" ] ||
    DesktopFail "a refused --record changed a file or made one"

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
# A second copy given the same file refuses it (it exists now), leaving
# the recording alone; one given a new name hands over to this one and
# ends without making that file.
timeout -k 2 10 "$GAME" --record "$WORK/game.rec" 2>"$WORK/second.err"
code=$?
[ "$code" = 2 ] && grep -q "game.rec: cannot write the recording: already exists" "$WORK/second.err" ||
    DesktopFail "a second copy given the same recording: exit $code, $(cat "$WORK/second.err")"
timeout -k 2 10 "$GAME" --record "$WORK/new.rec" 2>"$WORK/second.err" || DesktopFail "the second copy failed"
[ ! -e "$WORK/new.rec" ] || DesktopFail "a second copy with --record NEW left NEW behind"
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

# --- the viewer replays it; the keys are the viewer's (here: up to 8x, and
# C, which does nothing) and none reaches the game, so every hash still
# matches.
rm -f "$WORK/game/Graph/highscore.dat"
TITLE="Pelko-Dog replay"
StartWindowed --replay "$rec"
sleep 1
for key in Up Up Up c; do Hold "$key" 0.15; done
EndReplay 8x
DesktopWaitExit "$GAME_PID" 60
[ "$EXIT_CODE" = 0 ] || DesktopFail "replay: exit code $EXIT_CODE: $(cat "$WORK/game.err")"
grep -q ", $hashes frame hashes matched" "$WORK/game.err" || DesktopFail "replay: $(cat "$WORK/game.err")"
[ ! -e "$WORK/game/Graph/highscore.dat" ] || DesktopFail "the replay made a high-score file"
echo "replay: $(cat "$WORK/game.err")"

StartWindowed --replay "$WORK/tampered.rec"
DesktopWaitExit "$GAME_PID" 60
[ "$EXIT_CODE" = 3 ] || DesktopFail "tampered replay: exit code $EXIT_CODE"
grep -q "frame 256 differs from the recording" "$WORK/game.err" || DesktopFail "tampered: $(cat "$WORK/game.err")"

# More key messages in one frame than the window's queue takes: the game
# would see other keys than the recording holds, so the replay says so and
# stops (exit 3) instead of losing the close and running on for ever.
{
    head -n 3 "$rec"
    for i in $(seq 150); do printf '5 down left\n5 up left\n'; done
    printf '5 close\n'
} >"$WORK/crowded.rec"
StartWindowed --replay "$WORK/crowded.rec"
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 3 ] || DesktopFail "a crowded replay: exit code $EXIT_CODE: $(cat "$WORK/game.err")"
grep -q "crowded.rec: frame 5 holds more key messages than the window's queue takes" "$WORK/game.err" ||
    DesktopFail "crowded: $(cat "$WORK/game.err")"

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

TITLE=Pelko-Dog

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
grep -q "killed.rec: the recording was cut short" "$WORK/runner.out" ||
    DesktopFail "the runner did not say the recording was cut: $(cat "$WORK/runner.out")"

# --- a full disk (a file size limit of 600 bytes: the header and a few
# lines) is named within a second of the failed write, the game goes on,
# ends with status 1, and what was written replays up to its last whole line.
(
    trap '' XFSZ
    exec prlimit --fsize=600 -- "$GAME" --record "$WORK/full.rec" 2>"$WORK/full.err"
) &
GAME_PID=$!
DESKTOP_PIDS="$GAME_PID $DESKTOP_PIDS"
"$X_WINDOW" wait Pelko-Dog 20 || DesktopFail "no window"
sleep 1
WINDOW=$(xdotool search --name '^Pelko-Dog$' | head -n 1)
for key in Down Up Down Up Down Up Return Right Left Right Left; do Hold "$key" 0.1; done
waited=0
until grep -q "full.rec: cannot write the recording: File too large" "$WORK/full.err"; do
    waited=$((waited + 1))
    [ $waited -lt 50 ] || DesktopFail "no line about the full disk within 5 s: $(cat "$WORK/full.err")"
    sleep 0.1
done
kill -0 "$GAME_PID" 2>/dev/null || DesktopFail "the game ended at the full disk"
"$X_WINDOW" close Pelko-Dog || DesktopFail "could not close the window"
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 1 ] || DesktopFail "a recording cut by a full disk: exit code $EXIT_CODE"
[ "$(grep -c . "$WORK/full.err")" = 1 ] || DesktopFail "more than one line: $(cat "$WORK/full.err")"
"$RUNNER" --data "$WORK/game" --keys "$WORK/full.rec" >"$WORK/runner.out" 2>&1 ||
    DesktopFail "the recording cut by a full disk does not replay: $(cat "$WORK/runner.out")"
grep -q "full.rec: the recording was cut short" "$WORK/runner.out" ||
    DesktopFail "the runner did not say the recording was cut: $(cat "$WORK/runner.out")"
echo "full disk: $(cat "$WORK/full.err"); runner: $(tr '\n' ' ' <"$WORK/runner.out")"
echo "recording: ok"
