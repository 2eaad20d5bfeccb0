#!/usr/bin/env bash
# The real game under an X11 window manager (openbox on Xvfb, 1024 x 768):
# F11 and Alt+Enter each make it full screen, with the menu frame exactly at
# the screen's whole scale, and bring it back to the same place and size;
# another program's window taking the focus pauses it (the title says so,
# no frame is drawn) and the focus coming back does not resume it, P does;
# a second copy started meanwhile ends with 0 and brings the first forward;
# the window asks for at least 176 x 220, and a resize below that is held at
# 176 x 220 with the picture at scale 1.
# Usage: openbox.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
BUILD_DIR=$2
DESKTOP_NEEDS_XDOTOOL=1
. "$(dirname "$0")/desktop_lib.bash"
. "$(dirname "$0")/picture_lib.bash"
command -v openbox >/dev/null 2>&1 || DesktopSkip "openbox is not installed (Debian package openbox)"
command -v import >/dev/null 2>&1 && command -v convert >/dev/null 2>&1 && command -v compare >/dev/null 2>&1 ||
    DesktopSkip "ImageMagick is not installed (Debian package imagemagick)"
command -v g++ >/dev/null 2>&1 && pkg-config --exists sdl2 ||
    DesktopSkip "g++ and SDL2's headers are needed for the other window (Debian packages g++, libsdl2-dev)"
DesktopStart
DesktopRunnerMenu
export SDL_AUDIODRIVER=dummy
# shellcheck disable=SC2046
g++ -O1 -o "$WORK/other_window" "$(dirname "$0")/other_window.cpp" $(pkg-config --cflags --libs sdl2) \
    2>"$WORK/gxx.log" || DesktopFail "cannot build the other window's program: $(cat "$WORK/gxx.log")"

# openbox's own settings, none of the user's; it owns the screen once it
# names itself on the root window.
mkdir -p "$WORK/config"
XDG_CONFIG_HOME=$WORK/config openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
DESKTOP_PIDS="$! $DESKTOP_PIDS"
waited=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -lt 100 ] || DesktopFail "openbox did not start: $(cat "$WORK/openbox.log")"
done

# Waits up to 10 s for the window titled $2 to have geometry $1.
WaitGeometry() {
    local title=${2:-Pelko-Dog} waited=0
    until [ "$("$X_WINDOW" geometry "$title")" = "$1" ]; do
        sleep 0.1
        waited=$((waited + 1))
        [ $waited -lt 100 ] || DesktopFail "the window is $("$X_WINDOW" geometry "$title"), not $1"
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

# Activates the window titled $1 as a click on it would (through openbox).
Activate() {
    local id
    id=$(DesktopWindowId "$1")
    [ -n "$id" ] || DesktopFail "no window '$1' to activate"
    xdotool windowactivate --sync "$id" >/dev/null 2>&1 || DesktopFail "could not activate '$1'"
}

DesktopStartGame "$WORK/game.err"
DesktopWaitTitle Pelko-Dog 10
DesktopWaitFrames "$GAME_FRAMES" 8 20
Activate Pelko-Dog
windowed=$("$X_WINDOW" geometry Pelko-Dog)
CheckWindow "$WORK/windowed.png" "$windowed" "window under openbox ($windowed)"
cp "$WORK/windowed.png" "$BUILD_DIR/desktop-openbox.png"
for keys in F11 alt+Return; do
    Activate Pelko-Dog
    xdotool key "$keys"
    WaitGeometry 1024x768+0+0
    CheckWindow "$WORK/full.png" 1024x768+0+0 "$keys: full screen"
    [ "$PICTURE_SCALE" = 3 ] || DesktopFail "$keys: full screen at scale $PICTURE_SCALE, not 3"
    xdotool key "$keys"
    WaitGeometry "$windowed"
    CheckWindow "$WORK/back.png" "$windowed" "$keys again: back to $windowed"
done
cp "$WORK/full.png" "$BUILD_DIR/desktop-openbox-full.png"

# Another window takes the focus: paused, and no frame drawn.
"$WORK/other_window" Other >"$WORK/other.err" 2>&1 &
other=$!
DESKTOP_PIDS="$other $DESKTOP_PIDS"
DesktopWaitTitle "Pelko-Dog (paused)" 10
sleep 0.5
before=$(DesktopFrameCount "$GAME_FRAMES")
sleep 1
after=$(DesktopFrameCount "$GAME_FRAMES")
[ "$after" = "$before" ] || DesktopFail "paused, yet $((after - before)) presentations in 1 s"
echo "focus to another window: paused, no frame in 1 s"
# A second copy while the other window has the focus: it ends with 0 and
# the first copy's window comes forward with the focus.
GAME_FRAMES_FIRST=$GAME_FRAMES
GAME_PID_FIRST=$GAME_PID
DesktopStartGame "$WORK/second.err"
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "the second copy ended with $EXIT_CODE: $(cat "$WORK/second.err")"
GAME_FRAMES=$GAME_FRAMES_FIRST
GAME_PID=$GAME_PID_FIRST
first=$(DesktopWindowId "Pelko-Dog (paused)")
waited=0
until [ "$(xdotool getactivewindow 2>/dev/null)" = "$first" ]; do
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -lt 50 ] || DesktopFail "the second copy did not bring the first one forward"
done
echo "second copy: ended with 0, the first copy's window has the focus"
Activate "Pelko-Dog (paused)"
sleep 0.3
[ "$("$X_WINDOW" count "Pelko-Dog (paused)")" = 1 ] || DesktopFail "the focus coming back resumed the game"
xdotool key p
DesktopWaitTitle Pelko-Dog 5
DesktopWaitMoreFrames "$GAME_FRAMES" 4 10
echo "focus back: still paused; P resumed"
kill "$other" 2>/dev/null
wait "$other" 2>/dev/null

# The smallest size: asked for, and held by the window manager.
minimum=$("$X_WINDOW" minsize Pelko-Dog)
[ "$minimum" = 176x220 ] || DesktopFail "the window asks for a smallest size of $minimum, not 176x220"
xdotool windowsize "$(DesktopWindowId Pelko-Dog)" 60 60
waited=0
until [[ $("$X_WINDOW" geometry Pelko-Dog) == 176x220+* ]]; do
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -lt 100 ] || DesktopFail "resized to 60x60, the window is $("$X_WINDOW" geometry Pelko-Dog), not 176x220"
done
small=$("$X_WINDOW" geometry Pelko-Dog)
CheckWindow "$WORK/small.png" "$small" "resized below the smallest size ($small)"
[ "$PICTURE_SCALE" = 1 ] || DesktopFail "at the smallest size the picture is at scale $PICTURE_SCALE"

"$X_WINDOW" close Pelko-Dog
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE"
[ ! -s "$WORK/game.err" ] || DesktopFail "the game wrote to stderr: $(cat "$WORK/game.err")"
echo "openbox: ok"
