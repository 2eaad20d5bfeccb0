#!/usr/bin/env bash
# The command line of the real game: --help and --version print and exit
# without a display; bad options print one line and the usage hint and exit
# 2; without a display the game says it needs one; --scale, --mute (and
# M), --data (full screen needs a window manager, which Xvfb lacks); the
# window asks for at least 176 x 220.
# Usage: options.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
BUILD_DIR=$2
DESKTOP_NEEDS_XDOTOOL=1
. "$(dirname "$0")/desktop_lib.bash"
command -v import >/dev/null 2>&1 && command -v convert >/dev/null 2>&1 ||
    DesktopSkip "ImageMagick is not installed (Debian package imagemagick)"
DesktopStart

# --help and --version need no display.
env -u DISPLAY XDG_CONFIG_HOME="$WORK/config" "$GAME" --help >"$WORK/help.out" 2>"$WORK/help.err" ||
    DesktopFail "--help failed"
grep -q '^Usage: pelkodog' "$WORK/help.out" || DesktopFail "--help printed no usage"
grep -q -- '--no-pause-on-focus-loss' "$WORK/help.out" || DesktopFail "--help does not list every option"
grep -q "$WORK/config/pelkodog/pelkodog.conf" "$WORK/help.out" || DesktopFail "--help does not name the settings file"
grep -q 'F12' "$WORK/help.out" || DesktopFail "--help does not list the keys"
[ ! -s "$WORK/help.err" ] || DesktopFail "--help wrote to stderr"
version=$(env -u DISPLAY "$GAME" --version) || DesktopFail "--version failed"
[[ $version =~ ^pelkodog\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || DesktopFail "--version printed '$version'"

# Bad command lines: one line naming the fault, then the usage hint; exit 2.
while IFS='|' read -r arguments expected; do
    # shellcheck disable=SC2086
    env -u DISPLAY "$GAME" $arguments >"$WORK/bad.out" 2>"$WORK/bad.err"
    code=$?
    [ "$code" = 2 ] || DesktopFail "'$arguments': exit code $code, not 2"
    [ "$(sed -n 1p "$WORK/bad.err")" = "pelkodog: $expected" ] ||
        DesktopFail "'$arguments': said '$(sed -n 1p "$WORK/bad.err")'"
    [ "$(sed -n 2p "$WORK/bad.err")" = "Try 'pelkodog --help' for the options." ] || DesktopFail "'$arguments': no usage hint"
    [ "$(wc -l <"$WORK/bad.err")" = 2 ] && [ ! -s "$WORK/bad.out" ] || DesktopFail "'$arguments': more than the two lines"
done <<'CASES'
--frobnicate|unknown option '--frobnicate'
-q|unknown option '-q'
--scale|option '--scale' needs a value
--scale 0|--scale wants a whole number from 1 to 16, not '0'
--scale two|--scale wants a whole number from 1 to 16, not 'two'
--data /no/such/folder|--data: no folder '/no/such/folder'
--record a.keys --replay b.keys|--record and --replay cannot be used together
extra|unexpected argument 'extra'
--help=1|option '--help' takes no value
--mute=yes|option '--mute' takes no value
CASES

# No display: a plain message, no hint that only makes sense in the source tree.
env -u DISPLAY -u WAYLAND_DISPLAY "$GAME" >/dev/null 2>"$WORK/nodisplay.err"
code=$?
message=$(cat "$WORK/nodisplay.err")
echo "without a display: exit $code, '$message'"
[ "$code" = 1 ] || DesktopFail "exit code $code without a display"
[[ $message == *"needs a graphical desktop"* ]] || DesktopFail "the message does not say a display is needed"
[[ $message != *play.sh* ]] || DesktopFail "the installed game's message mentions play.sh"

# Runs the game with arguments $@ until it has drawn 20 frames.
StartGame() {
    : >"$WORK/pump.log"
    PELKODOG_PUMP_LOG=$WORK/pump.log "$GAME" "$@" 2>"$WORK/game.err" &
    GAME_PID=$!
    DESKTOP_PIDS="$GAME_PID $DESKTOP_PIDS"
    "$X_WINDOW" wait "$TITLE" 10 || DesktopFail "no window titled '$TITLE' for $*"
    DesktopWaitLines "$WORK/pump.log" 20 10
}
StopGame() {
    "$X_WINDOW" close "$TITLE"
    DesktopWaitExit "$GAME_PID" 10
    [ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE"
}
# How much of the window is lit (not black); with $1 "below", the top fifth
# (where notices go over the picture) counted as black. With $2 "again",
# of the picture the call before took (a notice shows for 2 s only: both
# shares come from one moment).
Lit() {
    local geometry
    geometry=$("$X_WINDOW" geometry "$TITLE")
    [ "${2:-}" = again ] || import -window root -crop "$geometry" +repage "$WORK/shot.png"
    cp "$WORK/shot.png" "$WORK/lit.png"
    [ "${1:-}" != below ] || convert "$WORK/lit.png" -fill black \
        -draw "rectangle 0,0 10000,$(($(echo "$geometry" | sed 's/^[0-9]*x\([0-9]*\)+.*/\1/') / 5))" "$WORK/lit.png"
    convert "$WORK/lit.png" -fill white +opaque black -format "%[fx:mean]" info:
}

TITLE=Pelko-Dog
StartGame --scale 2
geometry=$("$X_WINDOW" geometry Pelko-Dog)
minimum=$("$X_WINDOW" minsize Pelko-Dog)
echo "--scale 2: window $geometry, smallest size asked for $minimum"
[[ $geometry == 352x440+* ]] || DesktopFail "--scale 2 gave a $geometry window"
[ "$minimum" = 176x220 ] || DesktopFail "the window asks for a smallest size of $minimum, not 176x220"
StopGame

TITLE="Pelko-Dog (muted)"
StartGame --mute
DesktopFocusGame "$TITLE"
xdotool key m
DesktopWaitTitle Pelko-Dog 5
xdotool key m
DesktopWaitTitle "Pelko-Dog (muted)" 5
StopGame

# --data: the pictures come from there (an empty Graph/ shows nothing but
# the notices that name the missing files).
TITLE=Pelko-Dog
mkdir -p "$WORK/data/Graph" "$WORK/data/Sound" "$WORK/empty/Graph" "$WORK/empty/Sound"
cp "$BUILD_DIR"/Graph/*.tga "$BUILD_DIR"/Graph/*.fnt "$WORK/data/Graph/"
cp "$BUILD_DIR"/Sound/*.wav "$WORK/data/Sound/"
StartGame --data "$WORK/data"
lit=$(Lit)
StopGame
StartGame --data "$WORK/empty"
whole=$(Lit)
dark=$(Lit below again)
StopGame
echo "--data: $lit of the window lit with the data, $dark with empty folders ($whole with the notices)"
awk -v l="$lit" -v d="$dark" 'BEGIN { exit !(l >= 0.5 && d < 0.05) }' || DesktopFail "--data is not where the pictures come from"
awk -v w="$whole" -v d="$dark" 'BEGIN { exit !(w - d > 0.005) }' ||
    DesktopFail "no notice over the picture names a missing file"
grep -q "cannot read $WORK/empty/Graph/" "$WORK/game.err" || DesktopFail "stderr names no missing file: $(cat "$WORK/game.err")"
[ -f "$WORK/data/Graph/highscore.dat" ] || DesktopFail "the high-score table is not kept beside the data"
echo "options: ok"
