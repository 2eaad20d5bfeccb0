#!/usr/bin/env bash
# The docs script from a build folder that has been played from: a game
# saved a table of nine scores out of reach (and left a temporary beside it)
# in the folder's Graph/. The screens' pictures must still come out byte for
# byte as docs/ holds them, and the played folder must stay as it was.
# Usage: played_build.sh RUNNER SOURCE_DIR
set -euo pipefail
# No clock is read here: a library preloaded for a run at a moved clock
# (libfaketime) stays out of these many short processes, whose shared
# state it loses now and then (each then fails at start).
if [ -n "${LD_PRELOAD:-}" ]; then exec env -u LD_PRELOAD bash "$0" "$@"; fi
RUNNER=$1
SOURCE=$2
BUILD=$(dirname "$RUNNER")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/pelkodog-docs-test.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
Fail() { echo "FAIL: $*" >&2; exit 1; }

played=$WORK/played
mkdir "$played"
cp "$RUNNER" "$BUILD/make-assets" "$played/"
cp -r "$BUILD/Graph" "$BUILD/Sound" "$played/"
python3 - "$played/Graph/highscore.dat" <<'PY'
import struct, sys
table = b"".join(b"Pelko-Dog".ljust(12, b"\0") + struct.pack("<i", 30000 if i < 9 else 500) + bytes(4)
                 for i in range(10))
open(sys.argv[1], "wb").write(table)
PY
echo half-written >"$played/Graph/highscore.dat.tmp"
(cd "$played" && find . -type f -exec sha256sum {} + | sort) >"$WORK/before"

pictures="menu.png table.png name-entry.png table-your-score.png"
# shellcheck disable=SC2086
python3 "$SOURCE/tools/docs/make-docs-shots.py" "$played/pelkodog-headless" "$WORK/docs" $pictures ||
    Fail "the docs script failed from a played build folder"
for picture in $pictures; do
    cmp -s "$WORK/docs/$picture" "$SOURCE/docs/$picture" || Fail "$picture differs from docs/$picture"
done
[ "$(ls "$WORK/docs" | wc -l)" = 4 ] || Fail "more than the pictures asked for: $(ls "$WORK/docs")"
(cd "$played" && find . -type f -exec sha256sum {} + | sort) >"$WORK/after"
cmp -s "$WORK/before" "$WORK/after" || Fail "the played build folder changed: $(diff "$WORK/before" "$WORK/after")"

# A picture it does not make is refused with the list of those it does.
if python3 "$SOURCE/tools/docs/make-docs-shots.py" "$played/pelkodog-headless" "$WORK/docs" nothing.png 2>"$WORK/err"; then
    Fail "an unknown picture name was taken"
fi
grep -q "pictures: loading.png" "$WORK/err" || Fail "no list of the pictures: $(cat "$WORK/err")"
echo "docs pictures from a played build folder: $pictures as in docs/"
