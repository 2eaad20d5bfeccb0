#!/usr/bin/env bash
# The games here were played by hand in the real window (under Xvfb, keys
# sent with xdotool) with `pelkodog --record FILE`, from fresh data (the
# built-in table): a whole game to a new high score, a tour of the menu's
# pages, and a game abandoned with A.
#
# Replays a recorded game through the headless runner: every hash line the
# window recorded must match, and so must the hash of every frame listed in
# the .frames file beside it (one per line, frame 0 first), so that a change
# that alters any frame of the game fails here.
#   replay.sh RUNNER DATA_DIR FILE.rec            a regression case
#   replay.sh --update RUNNER DATA_DIR FILE.rec   writes FILE.frames anew
#   replay.sh --rejected N RUNNER DATA_DIR FILE   the runner must refuse FILE
#                                                 (exit 3) naming frame N
set -u
mode=check
if [ "${1:-}" = --update ]; then
    mode=update
    shift
elif [ "${1:-}" = --rejected ]; then
    mode=rejected
    expectedFrame=$2
    shift 2
fi
[ $# = 3 ] || { echo "usage: replay.sh [--update | --rejected N] RUNNER DATA_DIR FILE" >&2; exit 2; }
runner=$1 data=$2 recording=$3
work=$(mktemp -d /tmp/pelko-recording-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The user's own high-score file stays out of it (the recording's table is
# held in memory anyway).
XDG_DATA_HOME=$work/user-data "$runner" --data "$data" --keys "$recording" --trace "$work/trace.jsonl" \
    >"$work/out" 2>&1
code=$?
cat "$work/out"

if [ "$mode" = rejected ]; then
    [ "$code" = 3 ] || { echo "FAIL: the runner took $recording (exit $code)" >&2; exit 1; }
    grep -q "frame $expectedFrame differs from the recording" "$work/out" ||
        { echo "FAIL: the runner did not name frame $expectedFrame" >&2; exit 1; }
    echo "rejected at frame $expectedFrame: ok"
    exit 0
fi
frames=${recording%.rec}.frames
sed -n 's/.*"frameHash":\([0-9]*\).*/\1/p' "$work/trace.jsonl" >"$work/frames"
# The first frame whose hash is not the recorded game's, among those run.
FirstDifferent() {
    diff <(cat -n "$frames") <(cat -n "$work/frames") | sed -n 's/^[<>] *\([0-9]*\).*/\1/p' | head -n 1
}
if [ "$code" != 0 ]; then
    [ -f "$frames" ] && first=$(FirstDifferent) && [ -n "$first" ] &&
        echo "the first frame that differs from the recorded game's: $((first - 1))" >&2
    echo "FAIL: the replay of $recording differs from it (exit $code)" >&2
    exit 1
fi
if [ "$mode" = update ]; then
    cp "$work/frames" "$frames"
    echo "wrote $frames ($(wc -l <"$frames") frames)"
    exit 0
fi
[ -f "$frames" ] || { echo "FAIL: no $frames" >&2; exit 1; }
if ! cmp -s "$work/frames" "$frames"; then
    first=$(FirstDifferent)
    echo "FAIL: frame $((first - 1)) differs from the recorded game's ($(wc -l <"$work/frames") frames run," \
        "$(wc -l <"$frames") recorded)" >&2
    exit 1
fi
echo "$(wc -l <"$frames") frames, every hash as recorded: ok"
