#!/usr/bin/env bash
# Full screen and size on an X server with no window manager (Xvfb,
# 1024 x 768), where nothing grants a full-screen request: F11 makes the
# window cover the screen and shows the menu frame exactly at the screen's
# whole scale, F11 again puts it back where it was, at its size, with the
# picture right; Alt+Enter does the same; --fullscreen starts covering the
# screen; --scale 16, far larger than the screen, opens the largest window
# that fits, on the screen, and says so.
# Usage: bare_x_fullscreen.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
BUILD_DIR=$2
DESKTOP_NEEDS_XDOTOOL=1
. "$(dirname "$0")/desktop_lib.bash"
. "$(dirname "$0")/picture_lib.bash"
command -v import >/dev/null 2>&1 && command -v convert >/dev/null 2>&1 && command -v compare >/dev/null 2>&1 ||
    DesktopSkip "ImageMagick is not installed (Debian package imagemagick)"
DesktopStart
DesktopRunnerMenu
export SDL_AUDIODRIVER=dummy

# Starts the game with arguments $2...; stderr to $1 (as DesktopStartGame).
StartWith() {
    local log=$1
    shift
    GAME_FRAMES=${log%.err}.frames
    : >"$GAME_FRAMES"
    PELKODOG_FRAME_LOG=$GAME_FRAMES "$GAME" "$@" 2>"$log" &
    GAME_PID=$!
    DESKTOP_PIDS="$GAME_PID $DESKTOP_PIDS"
}

# Waits up to 10 s for the game's window to have geometry $1 (WxH+X+Y).
WaitGeometry() {
    local waited=0
    until [ "$("$X_WINDOW" geometry Pelko-Dog)" = "$1" ]; do
        sleep 0.1
        waited=$((waited + 1))
        [ $waited -lt 100 ] || DesktopFail "the window is $("$X_WINDOW" geometry Pelko-Dog), not $1"
    done
}

# Checks the window's picture (geometry $2) in a screenshot kept as $1.
CheckWindow() {
    local shot=$1 geometry=$2 w h x y
    DesktopWaitMoreFrames "$GAME_FRAMES" 4 10
    import -window root "$shot"
    IFS='x+' read -r w h x y <<<"$geometry"
    DesktopCheckMenu "$shot" "$3" "$w" "$h" "$x" "$y"
}

DesktopStartGame "$WORK/game.err"
"$X_WINDOW" wait Pelko-Dog 10 || DesktopFail "no window"
DesktopWaitFrames "$GAME_FRAMES" 8 20
windowed=$("$X_WINDOW" geometry Pelko-Dog)
CheckWindow "$WORK/windowed.png" "$windowed" "window ($windowed)"
for keys in F11 alt+Return; do
    DesktopFocusGame
    xdotool key "$keys"
    WaitGeometry 1024x768+0+0
    CheckWindow "$WORK/full.png" 1024x768+0+0 "$keys: full screen"
    [ "$PICTURE_SCALE" = 3 ] || DesktopFail "$keys: full screen at scale $PICTURE_SCALE, not 3"
    DesktopFocusGame
    xdotool key "$keys"
    WaitGeometry "$windowed"
    CheckWindow "$WORK/back.png" "$windowed" "$keys again: back to $windowed"
done
cp "$WORK/full.png" "$BUILD_DIR/desktop-bare-x-full.png"
"$X_WINDOW" close Pelko-Dog
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE"
[ ! -s "$WORK/game.err" ] || DesktopFail "the game wrote to stderr: $(cat "$WORK/game.err")"

# Started full screen.
StartWith "$WORK/started-full.err" --fullscreen
"$X_WINDOW" wait Pelko-Dog 10 || DesktopFail "no window with --fullscreen"
WaitGeometry 1024x768+0+0
CheckWindow "$WORK/started-full.png" 1024x768+0+0 "--fullscreen"
DesktopFocusGame
xdotool key F11
WaitGeometry "$windowed"
CheckWindow "$WORK/started-full-back.png" "$windowed" "--fullscreen, then F11"
"$X_WINDOW" close Pelko-Dog
DesktopWaitExit "$GAME_PID" 10

# A scale the screen cannot show: the largest that fits, and a line.
StartWith "$WORK/scale.err" --scale 16
"$X_WINDOW" wait Pelko-Dog 10 || DesktopFail "no window with --scale 16"
DesktopWaitFrames "$GAME_FRAMES" 4 20
geometry=$("$X_WINDOW" geometry Pelko-Dog)
IFS='x+' read -r w h x y <<<"$geometry"
echo "--scale 16: window $geometry; said: $(cat "$WORK/scale.err")"
[ "${w}x$h" = 528x660 ] || DesktopFail "--scale 16 gave a ${w}x$h window, not 528x660 (scale 3)"
[ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1024 ] && [ $((y + h)) -le 768 ] ||
    DesktopFail "the window $geometry is not on the 1024x768 screen"
grep -qx "pelkodog: scale 16 does not fit the desktop's 1024 x 768; the window takes scale 3" "$WORK/scale.err" ||
    DesktopFail "no line about the scale: $(cat "$WORK/scale.err")"
"$X_WINDOW" close Pelko-Dog
DesktopWaitExit "$GAME_PID" 10
echo "bare_x_fullscreen: ok"
