#!/usr/bin/env bash
# The real game in a real window under Xvfb: it starts, opens its window as
# "Pelko-Dog" of class pelkodog, shows the main menu (from a screenshot, kept
# in the build folder as desktop-smoke.png), prints nothing, and ends with
# exit code 0 when the window is asked to close, or on SIGTERM. Its frames
# come at the game's pace: the median period of its frame log lies within
# 28 to 40 ms (31 ms when nothing else runs; loose for a busy machine).
# Usage: smoke.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
BUILD_DIR=$2
. "$(dirname "$0")/desktop_lib.bash"
command -v import >/dev/null 2>&1 && command -v convert >/dev/null 2>&1 ||
    DesktopSkip "ImageMagick is not installed (Debian package imagemagick)"
DesktopStart

DesktopStartGame "$WORK/game.err"
"$X_WINDOW" wait Pelko-Dog 20 || DesktopFail "no window titled Pelko-Dog within 20 s"
# Past loading and a few menu frames: the window is the final one (SDL may
# make its window again when it settles on a renderer).
DesktopWaitFrames "$GAME_FRAMES" 8 30
windows=$("$X_WINDOW" count Pelko-Dog)
[ "$windows" = 1 ] || DesktopFail "$windows windows titled Pelko-Dog, not 1"
class=$("$X_WINDOW" class Pelko-Dog)
[ "$class" = "pelkodog,pelkodog" ] || DesktopFail "window class is '$class', not pelkodog"

# The largest whole scale that fits 1024 x 768 is 3.
geometry=$("$X_WINDOW" geometry Pelko-Dog)
case $geometry in
528x660+*) ;;
*) DesktopFail "window geometry $geometry, expected 528x660 (scale 3)" ;;
esac

# Look at the window.
shot=$BUILD_DIR/desktop-smoke.png
import -window root -crop "$geometry" +repage "$shot" || DesktopFail "no screenshot"
colours=$(convert "$shot" -format %k info:)
lit=$(convert "$shot" -fill white +opaque black -format "%[fx:mean]" info:)
echo "screenshot $shot: $colours colours, $lit of the window not black"
[ "$colours" -ge 16 ] || DesktopFail "only $colours colours: not the main menu"
awk -v lit="$lit" 'BEGIN { exit !(lit >= 0.5) }' || DesktopFail "the window is mostly black"

# The window shows the game's own menu frame: the headless runner's frame,
# scaled 3 times, matches it everywhere except the rows of the chase
# animation (115 to 128), which move.
runner=$BUILD_DIR/pelkodog-headless
if [ -x "$runner" ]; then
    "$runner" --data "$BUILD_DIR" --frames 2 --shot "1:$WORK/menu.png" >/dev/null ||
        DesktopFail "the headless runner failed"
    convert "$WORK/menu.png" -scale 300% "$WORK/menu3.png"
    for band in 528x345+0+0 528x273+0+387; do
        convert "$shot" -crop "$band" +repage "$WORK/window-band.png"
        convert "$WORK/menu3.png" -crop "$band" +repage "$WORK/frame-band.png"
        differing=$(compare -metric AE -fuzz 3% "$WORK/window-band.png" "$WORK/frame-band.png" null: 2>&1)
        echo "rows $band: $differing pixels differ from the game's menu frame"
        [ "${differing%%.*}" = 0 ] || DesktopFail "the window does not show the main menu frame ($band)"
    done
fi

# The pace, from the periods between presentations 10 to 90 (past loading).
DesktopWaitFrames "$GAME_FRAMES" 90 30
median=$(sed -n 10,90p "$GAME_FRAMES" | awk 'NR > 1 { print $1 - last } { last = $1 }' | sort -n |
    awk '{ period[NR] = $1 } END { printf "%.1f\n", period[int((NR + 1) / 2)] / 1000 }')
echo "median frame period: $median ms"
awk -v m="$median" 'BEGIN { exit !(m >= 28 && m <= 40) }' || DesktopFail "median frame period $median ms, not 28 to 40"

"$X_WINDOW" close Pelko-Dog || DesktopFail "could not ask the window to close"
DesktopWaitExit "$GAME_PID" 20
[ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE after the close request"
if [ -s "$WORK/game.err" ]; then
    cat "$WORK/game.err" >&2
    DesktopFail "the game wrote to stderr"
fi
# A termination signal ends the game as EXIT does.
DesktopStartGame "$WORK/term.err"
"$X_WINDOW" wait Pelko-Dog 20 || DesktopFail "no window on the second start"
DesktopWaitFrames "$GAME_FRAMES" 4 20
kill -TERM "$GAME_PID"
DesktopWaitExit "$GAME_PID" 20
[ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE after SIGTERM"
echo "smoke: ok"
