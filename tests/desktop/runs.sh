#!/usr/bin/env bash
# Kept runs in the real window under Xvfb: a game played with xdotool until
# it ends in name entry leaves its run in Graph/runs/ beside the table the
# moment the name is kept, a run of the game alone (not the seconds on the
# menu before it) with the desktop's own clock, which verifies plainly; a run whose entry is no longer in the table is
# removed then, one whose entry stays is kept. `pelkodog --verify` passes
# the new run (and refuses it with its claim edited), `--runs` lists both
# runs as verifying and keeps their verdicts (a second listing replays
# nothing, a run changed in one byte is judged again), `--table` ranks the
# run in the player's own table, and `--share` prints a link whose data, raw DEFLATE in
# base64url, is the run in its compact form, itself a run that verifies;
# the long game's link stays under 4 KB.
# Usage: runs.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME_EXE=$1
BUILD_DIR=$2
DESKTOP_NEEDS_XDOTOOL=1
. "$(dirname "$0")/desktop_lib.bash"
command -v import >/dev/null 2>&1 && command -v compare >/dev/null 2>&1 ||
    DesktopSkip "ImageMagick is not installed (Debian package imagemagick)"
command -v python3 >/dev/null 2>&1 || DesktopSkip "python3 is not installed"
DesktopStart
export SDL_AUDIODRIVER=dummy XDG_STATE_HOME=$WORK/state XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data
RUNNER=$BUILD_DIR/pelkodog-headless
TESTS=$(cd "$(dirname "$0")/.." && pwd)

# A copy of the game with its verifier beside it, as installed.
mkdir "$WORK/game"
cp "$GAME_EXE" "$WORK/game/pelkodog"
cp "$RUNNER" "$WORK/game/pelkodog-headless"
cp -r "$BUILD_DIR/Graph" "$BUILD_DIR/Sound" "$WORK/game/"
rm -rf "$WORK/game/Graph/highscore.dat" "$WORK/game/Graph/runs"
GAME=$WORK/game/pelkodog

# Two runs made by the runner: the recorded game of a new high score ("00o",
# 12 points) and the long game of the golden frames played on to the top of
# the table ("1", 1,183 points).
mkdir "$WORK/made"
"$RUNNER" --data "$WORK/game" --keys "$TESTS/recordings/new-high-score.rec" --keep-runs "$WORK/made" >/dev/null ||
    DesktopFail "the runner kept no run of new-high-score.rec"
mv "$WORK/made/run-1.run" "$WORK/short.run"
awk '/^#/ { next } $1 > 8000 && $3 == "a" { next } $1 >= 8800 { exit } { print }' "$TESTS/golden/long_game.keys" \
    >"$WORK/long.keys"
printf '8800 down start\n8804 up start\n8810 down a\n8814 up a\n' >>"$WORK/long.keys"
"$RUNNER" --data "$WORK/game" --keys "$WORK/long.keys" --frames 9000 --keep-runs "$WORK/made" >/dev/null ||
    DesktopFail "the runner kept no run of the long game"
mv "$WORK/made/run-1.run" "$WORK/long.run"
rm -f "$WORK/game/Graph/highscore.dat"

# The table: "00o" with 12 at the top, then nine entries every score beats.
# The short run belongs to the top entry; the long run to none.
python3 -c '
import struct, sys
top = b"00o".ljust(12, b"\0") + struct.pack("<ii", 12, 0)
rest = b"Nobody".ljust(12, b"\0") + struct.pack("<ii", -1, 0)
sys.stdout.buffer.write(top + rest * 9)
' >"$WORK/game/Graph/highscore.dat"
mkdir "$WORK/game/Graph/runs"
cp "$WORK/short.run" "$WORK/game/Graph/runs/20261201-100000-12.run"
cp "$WORK/long.run" "$WORK/game/Graph/runs/20261201-110000-1183.run"

# The name entry screen's heading as the runner draws it (frame 700 of a
# game recorded in name entry), the first 18 rows.
"$RUNNER" --data "$WORK/game" --keys "$TESTS/recordings/new-high-score.rec" --frames 701 \
    --shot "700:$WORK/entry.png" >/dev/null || DesktopFail "the runner drew no name entry frame"
convert "$WORK/entry.png" -crop 176x18+0+0 +repage "$WORK/heading.png"
InNameEntry() {
    import -window root -crop "$("$X_WINDOW" geometry Pelko-Dog)" +repage "$WORK/window.png" 2>/dev/null &&
        convert "$WORK/window.png" -sample 176x220\! -crop 176x18+0+0 +repage "$WORK/window-heading.png" &&
        [ "$(compare -metric AE -fuzz 3% "$WORK/heading.png" "$WORK/window-heading.png" null: 2>&1)" = 0 ]
}

GAME_FRAMES=$WORK/game.frames
: >"$GAME_FRAMES"
PELKODOG_FRAME_LOG=$GAME_FRAMES "$GAME" --scale 2 2>"$WORK/game.err" &
GAME_PID=$!
DESKTOP_PIDS="$GAME_PID $DESKTOP_PIDS"
"$X_WINDOW" wait Pelko-Dog 20 || DesktopFail "no window"
DesktopWaitFrames "$GAME_FRAMES" 10 30
DesktopFocusGame
# Some seconds on the menu first: the run holds none of them.
sleep 3
menuFrames=$(wc -l <"$GAME_FRAMES")
xdotool key --delay 100 Return
started=$(date +%s)
turn=Right
until InNameEntry; do
    [ $(($(date +%s) - started)) -lt 120 ] || DesktopFail "no name entry after two minutes of play"
    xdotool keydown "$turn" && sleep 1.5 && xdotool keyup "$turn"
    [ "$turn" = Right ] && turn=Left || turn=Right
done
echo "name entry after $(($(date +%s) - started)) s of play"
[ "$(ls "$WORK/game/Graph/runs" | wc -l)" = 2 ] || DesktopFail "a run was kept before the name: $(ls "$WORK/game/Graph/runs")"
xdotool type --delay 120 "Rex"
xdotool key --delay 120 Return

# The run is kept the moment the table is saved; the long run's entry is
# not in the table, so it goes (just after the new one is written: wait for
# both); the top entry's run stays.
waited=0
until [ -n "$(ls "$WORK/game/Graph/runs" | grep -v -e '^20261201-')" ] &&
    [ ! -e "$WORK/game/Graph/runs/20261201-110000-1183.run" ]; do
    waited=$((waited + 1))
    [ $waited -lt 100 ] || DesktopFail "no run kept, or the run of no entry kept: $(ls -la "$WORK/game/Graph/runs")"
    sleep 0.1
done
run=$WORK/game/Graph/runs/$(ls "$WORK/game/Graph/runs" | grep -v -e '^20261201-')
[ -e "$WORK/game/Graph/runs/20261201-100000-12.run" ] || DesktopFail "the top entry's run was removed"
[ ! -e "$WORK/game/Graph/runs/20261201-110000-1183.run" ] || DesktopFail "a run of no entry was kept"
[ "$(stat -c %s "$WORK/game/Graph/highscore.dat")" = 200 ] || DesktopFail "the table is no longer 200 bytes"
ls "$WORK/game/Graph/runs" | grep -q '\.new-' && DesktopFail "a temporary was left: $(ls "$WORK/game/Graph/runs")"
"$X_WINDOW" close Pelko-Dog
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE"
echo "kept: $(basename "$run"): $(tail -n 1 "$run")"
tail -n 1 "$run" | grep -q '^# result name Rex score [0-9]* rank [12] webs [0-9]* frames [0-9]* date 20[0-9-]*T[0-9:]*Z$' ||
    DesktopFail "the run's claim is not Rex's game: $(tail -n 1 "$run")"
# The run starts at the game's first frame: format 3, where the game
# started, and only the frames from there.
grep -qx '# format 3' "$run" && grep -q '^# game-start menu-tick [0-9]* seed [0-9]* draws [0-9]* ' "$run" ||
    DesktopFail "the run does not start at its game: $(head -n 6 "$run" | cut -c 1-100)"
runFrames=$(tail -n 1 "$run" | sed 's/.* frames \([0-9]*\) .*/\1/')
allFrames=$(wc -l <"$GAME_FRAMES")
echo "the run holds $runFrames frames; the program ran $allFrames, $menuFrames of them on the menu before the game"
[ "$menuFrames" -ge 60 ] && [ $((runFrames + menuFrames)) -le "$allFrames" ] ||
    DesktopFail "the run holds the menu's frames too: $runFrames of $allFrames, $menuFrames on the menu"

# --verify: the run replays as claimed, without a window; an edited claim does not.
verdict=$(DISPLAY= "$GAME" --verify "$run")
code=$?
echo "verify: $verdict"
[ "$code" = 0 ] && [[ "$verdict" == "$run: verified: "*" by Rex, rank "[12]" in the table this run started from, "* ]] ||
    DesktopFail "--verify: exit $code: $verdict"
# The desktop's own clock started the game: nothing to say of its start.
[[ "$verdict" != *"; but "* ]] || DesktopFail "a desktop's run is not plainly verified: $verdict"
table=$WORK/game/Graph/highscore.dat
verdict=$(DISPLAY= "$GAME" --verify "$run" --table "$table")
code=$?
echo "verify --table: $verdict"
[ "$code" = 0 ] && [[ "$verdict" == *", rank "[12]" in the table $table, where its entry is (rank "[12]" in the table this run started from), "* ]] ||
    DesktopFail "--verify --table: exit $code: $verdict"
score=$(tail -n 1 "$run" | sed 's/.* score \([0-9]*\) .*/\1/')
sed "\$s/ score $score / score $((score + 100)) /" "$run" >"$WORK/edited.run"
verdict=$(DISPLAY= "$GAME" --verify "$WORK/edited.run")
code=$?
[ "$code" = 3 ] && [[ "$verdict" == *"not verified: the replay scored "*", the run claims "* ]] ||
    DesktopFail "an edited claim: exit $code: $verdict"

# --runs: both runs, best first, both verifying.
DISPLAY= "$GAME" --runs >"$WORK/runs.out"
code=$?
cat "$WORK/runs.out"
[ "$code" = 0 ] || DesktopFail "--runs: exit $code"
# The kept top entry (12 points) comes after Rex's game when that scored
# more: how much the game scored depends on how long it took to reach the
# name entry.
if [ "$score" -gt 12 ]; then topRank=2; elif [ "$score" -lt 12 ]; then topRank=1; else topRank='[12]'; fi
[ "$(grep -c ' verifies$' "$WORK/runs.out")" = 2 ] && grep -q ' Rex ' "$WORK/runs.out" &&
    grep -q "^$topRank *12  00o " "$WORK/runs.out" || DesktopFail "--runs did not list both runs as verifying"
# The verdicts are kept in the player's state folder: with the verifier
# gone, a second listing still knows both; a run changed in one byte (a
# blank line after its result) is judged again, and now cannot be.
[ "$(wc -l <"$XDG_STATE_HOME/pelkodog/verdicts")" = 2 ] || DesktopFail "no verdicts kept: $(cat "$XDG_STATE_HOME/pelkodog/verdicts")"
mv "$WORK/game/pelkodog-headless" "$WORK/verifier"
DISPLAY= "$GAME" --runs >"$WORK/runs-again.out"
code=$?
[ "$code" = 0 ] && [ "$(grep -c ' verifies$' "$WORK/runs-again.out")" = 2 ] ||
    DesktopFail "a second listing replayed the runs again: exit $code: $(cat "$WORK/runs-again.out")"
echo >>"$run"
DISPLAY= "$GAME" --runs >"$WORK/runs-changed.out"
code=$?
[ "$code" = 3 ] && [ "$(grep -c ' verifies$' "$WORK/runs-changed.out")" = 1 ] &&
    grep -q 'cannot verify: no verifier' "$WORK/runs-changed.out" ||
    DesktopFail "a changed run kept its old verdict: exit $code: $(cat "$WORK/runs-changed.out")"
mv "$WORK/verifier" "$WORK/game/pelkodog-headless"

# --share: the link's data is the run in its compact form, which verifies.
Decode() {
    python3 -c '
import base64, sys, zlib
data = sys.argv[1].split("#run=", 1)[1]
sys.stdout.buffer.write(zlib.decompress(base64.urlsafe_b64decode(data + "=" * (-len(data) % 4)), -15))
' "$1"
}
link=$(DISPLAY= "$GAME" --share "$run") || DesktopFail "--share failed"
[[ "$link" == "http://127.0.0.1:8000/#run="* ]] || DesktopFail "--share: $link"
Decode "$link" >"$WORK/shared.run" || DesktopFail "the link's data is no raw DEFLATE in base64url"
grep -q '^+[0-9]* down ' "$WORK/shared.run" || DesktopFail "the shared run is not in its compact form"
verdict=$(DISPLAY= "$GAME" --verify "$WORK/shared.run") || DesktopFail "the shared run does not verify: $verdict"
link=$(DISPLAY= "$GAME" --page-address https://example.org/pelko/ --share "$WORK/long.run")
[[ "$link" == "https://example.org/pelko/#run="* ]] || DesktopFail "--page-address: ${link:0:80}"
echo "the long game's link: ${#link} bytes"
[ "${#link}" -le 4096 ] || DesktopFail "the long game's link is ${#link} bytes, over 4 KB"
Decode "$link" >"$WORK/long-shared.run" && DISPLAY= "$GAME" --verify "$WORK/long-shared.run" >/dev/null ||
    DesktopFail "the long game's shared run does not verify"
DISPLAY= "$GAME" --share "$WORK/edited.run" >/dev/null 2>&1
DISPLAY= "$GAME" --share "$WORK/nothing.run" 2>"$WORK/share.err"
code=$?
[ "$code" = 2 ] && grep -q "cannot read the run: no such file" "$WORK/share.err" ||
    DesktopFail "--share of no file: exit $code: $(cat "$WORK/share.err")"
echo "runs: ok"
