#!/usr/bin/env bash
# A name typed on the real keyboard in the real window under Xvfb, recorded:
# a game played until it ends with a new high score, the name typed with
# xdotool (letters, a digit, a space, Backspace, Enter to keep it), the
# table saved with that name; F12 on the table shows its notice over the
# picture, and the window is closed while it shows. The headless runner then
# replays the recording with every hash line matching (the last frame's,
# presented under the notice, among them) and ends with the typed name.
# Usage: typed_name.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME_EXE=$1
BUILD_DIR=$2
DESKTOP_NEEDS_XDOTOOL=1
. "$(dirname "$0")/desktop_lib.bash"
command -v import >/dev/null 2>&1 && command -v compare >/dev/null 2>&1 ||
    DesktopSkip "ImageMagick is not installed (Debian package imagemagick)"
command -v python3 >/dev/null 2>&1 || DesktopSkip "python3 is not installed"
DesktopStart
export SDL_AUDIODRIVER=dummy XDG_STATE_HOME=$WORK/state XDG_CONFIG_HOME=$WORK/config
RUNNER=$BUILD_DIR/pelkodog-headless
TYPED="Rex 42x"
WANT="Rex 4!"  # two Backspaces and a '!' after TYPED

# A copy of the game whose table every score beats (each entry at -1), so
# that any game ends in name entry.
mkdir "$WORK/game"
cp "$GAME_EXE" "$WORK/game/pelkodog"
cp -r "$BUILD_DIR/Graph" "$BUILD_DIR/Sound" "$WORK/game/"
python3 -c '
import struct, sys
sys.stdout.buffer.write(b"".join(b"Nobody".ljust(12, b"\0") + struct.pack("<ii", -1, 0) for _ in range(10)))
' >"$WORK/game/Graph/highscore.dat"
GAME=$WORK/game/pelkodog

# The name entry screen's heading as the runner draws it (frame 700 of a
# game recorded in name entry), the first 18 rows.
"$RUNNER" --keys "$(dirname "$0")/../recordings/new-high-score.rec" --frames 701 --shot "700:$WORK/entry.png" \
    >/dev/null || DesktopFail "the runner drew no name entry frame"
convert "$WORK/entry.png" -crop 176x18+0+0 +repage "$WORK/heading.png"
InNameEntry() {
    import -window root -crop "$("$X_WINDOW" geometry Pelko-Dog)" +repage "$WORK/window.png" 2>/dev/null &&
        convert "$WORK/window.png" -sample 176x220\! -crop 176x18+0+0 +repage "$WORK/window-heading.png" &&
        [ "$(compare -metric AE -fuzz 3% "$WORK/heading.png" "$WORK/window-heading.png" null: 2>&1)" = 0 ]
}

GAME_FRAMES=$WORK/game.frames
: >"$GAME_FRAMES"
PELKODOG_FRAME_LOG=$GAME_FRAMES "$GAME" --scale 3 --record "$WORK/name.rec" 2>"$WORK/game.err" &
GAME_PID=$!
DESKTOP_PIDS="$GAME_PID $DESKTOP_PIDS"
"$X_WINDOW" wait Pelko-Dog 20 || DesktopFail "no window"
DesktopWaitFrames "$GAME_FRAMES" 10 30
DesktopFocusGame
xdotool key --delay 100 Return
# Walk the dog until the spiders have taken every life.
started=$(date +%s)
turn=Right
until InNameEntry; do
    [ $(($(date +%s) - started)) -lt 120 ] || DesktopFail "no name entry after two minutes of play"
    xdotool keydown "$turn" && sleep 1.5 && xdotool keyup "$turn"
    [ "$turn" = Right ] && turn=Left || turn=Right
done
echo "name entry after $(($(date +%s) - started)) s of play"

# Letters, a space and a digit as typed; Backspace twice; a '!' (Shift+1);
# Enter keeps the name.
xdotool type --delay 120 "$TYPED"
xdotool key --delay 120 BackSpace BackSpace exclam Return
waited=0
until grep -q "${WANT}" "$WORK/game/Graph/highscore.dat" 2>/dev/null; do
    waited=$((waited + 1))
    [ $waited -lt 300 ] || DesktopFail "the table did not get the typed name: $(od -c "$WORK/game/Graph/highscore.dat" | head -3)"
    sleep 0.1
done
kill -0 "$GAME_PID" || DesktopFail "the game ended"

# F12 on the table: its notice over the picture (white text on the
# darkened top rows), then close while it shows.
DesktopWaitMoreFrames "$GAME_FRAMES" 10 10
import -window root -crop "$("$X_WINDOW" geometry Pelko-Dog)" +repage "$WORK/before.png"
xdotool key F12
until grep -q "screenshot saved" "$WORK/game.err"; do sleep 0.05; done
DesktopWaitMoreFrames "$GAME_FRAMES" 3 10
import -window root -crop "$("$X_WINDOW" geometry Pelko-Dog)" +repage "$WORK/notice.png"
"$X_WINDOW" close Pelko-Dog
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE"
changed=$(compare -metric AE "$WORK/before.png" "$WORK/notice.png" null: 2>&1)
echo "the notice changed $changed pixels of the window"
[ "${changed%%.*}" -gt 2000 ] || DesktopFail "no notice over the picture after F12"
cp "$WORK/notice.png" "$BUILD_DIR/desktop-notice.png" 2>/dev/null

# The recording: handset keys only (and the clock's readings where frames
# were late); the runner replays it with every hash line matching and ends
# with the typed name.
grep -v '^#' "$WORK/name.rec" |
    awk '$2 != "down" && $2 != "up" && $2 != "close" && $2 != "tick" { bad = 1 } END { exit bad }' ||
    DesktopFail "the recording holds more than handset keys"
"$RUNNER" --keys "$WORK/name.rec" --trace "$WORK/trace.jsonl" >"$WORK/replay.out" 2>&1 ||
    DesktopFail "the runner's replay differs: $(cat "$WORK/replay.out")"
hashes=$(grep -c '^# frame .* hash ' "$WORK/name.rec")
name=$(tail -n 1 "$WORK/trace.jsonl" | python3 -c 'import json, sys; print(json.load(sys.stdin)["nameBuffer"])')
echo "replayed: $hashes hash lines matched, the name '$name'"
[ "$name" = "$WANT" ] || DesktopFail "the replayed name is '$name', not '$WANT'"
# The game that entered the table left its run beside it, which verifies.
run=$(ls "$WORK/game/Graph/runs/"*.run 2>/dev/null | head -n 1)
[ -n "$run" ] || DesktopFail "no run kept in Graph/runs/"
"$RUNNER" --data "$WORK/game" --verify "$run" >"$WORK/verify.out" 2>&1 ||
    DesktopFail "the kept run does not verify: $(cat "$WORK/verify.out")"
grep -q "verified: .* by Rex 4!, rank 1 in the table this run started from, " "$WORK/verify.out" || DesktopFail "verify: $(cat "$WORK/verify.out")"
echo "run: $(cat "$WORK/verify.out")"
echo "typed_name: ok"
