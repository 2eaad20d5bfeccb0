#!/usr/bin/env bash
# The default window on an X11 desktop with a panel: openbox on a 1200 x 900
# Xvfb, a 32 px dock across the top that keeps its space (a strut, as a
# desktop's panel has), so the work area is 1200 x 868. The game's window
# opens at scale 3 (660 px), not 4 (880 px, which only the whole screen
# holds), and the whole window with openbox's frame lies inside the work
# area, the menu frame exactly in it. --scale 4 is said not to fit and
# opens at 3 too.
# Usage: openbox_workarea.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
BUILD_DIR=$2
DESKTOP_SCREEN=1200x900
. "$(dirname "$0")/desktop_lib.bash"
. "$(dirname "$0")/picture_lib.bash"
command -v openbox >/dev/null 2>&1 || DesktopSkip "openbox is not installed (Debian package openbox)"
command -v xprop >/dev/null 2>&1 || DesktopSkip "xprop is not installed (Debian package x11-utils)"
command -v import >/dev/null 2>&1 && command -v convert >/dev/null 2>&1 && command -v compare >/dev/null 2>&1 ||
    DesktopSkip "ImageMagick is not installed (Debian package imagemagick)"
DesktopStart
DesktopRunnerMenu
export SDL_AUDIODRIVER=dummy

mkdir -p "$WORK/config"
XDG_CONFIG_HOME=$WORK/config openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
DESKTOP_PIDS="$! $DESKTOP_PIDS"
waited=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -lt 100 ] || DesktopFail "openbox did not start: $(cat "$WORK/openbox.log")"
done
# openbox names its supporting window before it has worked out the desktop's
# areas; the panel comes once the first work area is there, so that its strut
# is taken as a panel's, not met half-way through openbox's start.
waited=0
until xprop -root _NET_WORKAREA 2>/dev/null | grep -q '= 0, 0, 1200, 900'; do
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -lt 300 ] || DesktopFail "openbox gave no work area: $(xprop -root _NET_WORKAREA) $(cat "$WORK/openbox.log")"
done
"$X_WINDOW" panel Panel 32 &
PANEL_PID=$!
DESKTOP_PIDS="$PANEL_PID $DESKTOP_PIDS"
waited=0
until xprop -root _NET_WORKAREA 2>/dev/null | grep -q '= 0, 32, 1200, 868'; do
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -lt 300 ] || DesktopFail "the work area did not leave the panel out after $((waited / 10)) s:" \
        "$(xprop -root _NET_WORKAREA); the panel $(kill -0 "$PANEL_PID" 2>/dev/null && echo runs || echo is gone);" \
        "$(xwininfo -root -tree 2>/dev/null | grep -c '"Panel"') panel window(s); openbox: $(cat "$WORK/openbox.log")"
done
echo "the work area: $(xprop -root _NET_WORKAREA | sed 's/.*= //')"

# Checks the window of the game started with arguments $@ (its stderr in
# $WORK/NAME.err, NAME the first argument): scale 3, whole in the work area
# with its frame, the menu exactly.
CheckFits() {
    local name=$1 geometry w h x y extents left right top bottom id
    shift
    GAME_FRAMES=$WORK/$name.frames
    : >"$GAME_FRAMES"
    PELKODOG_FRAME_LOG=$GAME_FRAMES "$GAME" "$@" 2>"$WORK/$name.err" &
    GAME_PID=$!
    DESKTOP_PIDS="$GAME_PID $DESKTOP_PIDS"
    DesktopWaitTitle Pelko-Dog 10
    DesktopWaitFrames "$GAME_FRAMES" 8 20
    id=$(DesktopWindowId Pelko-Dog)
    waited=0
    until extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9]*, [0-9]*, [0-9]*, [0-9]*$'); do
        sleep 0.1
        waited=$((waited + 1))
        [ $waited -lt 50 ] || DesktopFail "$name: openbox gave the window no frame"
    done
    IFS=', ' read -r left right top bottom <<<"$(tr -s ' ' <<<"$extents")"
    geometry=$("$X_WINDOW" geometry Pelko-Dog)
    IFS='x+' read -r w h x y <<<"$geometry"
    [ "$w"x"$h" = 528x660 ] || DesktopFail "$name: the window is ${w}x$h, not scale 3's 528x660"
    [ $((y - top)) -ge 32 ] && [ $((y + h + bottom)) -le 900 ] && [ $((x - left)) -ge 0 ] && [ $((x + w + right)) -le 1200 ] ||
        DesktopFail "$name: the window $geometry with its frame ($extents) is not inside the work area 1200x868+0+32"
    DesktopWaitMoreFrames "$GAME_FRAMES" 4 10
    import -window root "$WORK/$name.png"
    DesktopCheckMenu "$WORK/$name.png" "$name: the window $geometry, frame $extents" "$w" "$h" "$x" "$y"
    kill "$GAME_PID"
    DesktopWaitExit "$GAME_PID" 10
    [ "$EXIT_CODE" = 0 ] || DesktopFail "$name: exit code $EXIT_CODE"
}

CheckFits default
[ ! -s "$WORK/default.err" ] || DesktopFail "the default window said: $(cat "$WORK/default.err")"
CheckFits scale4 --scale 4
grep -qx "pelkodog: scale 4 does not fit the desktop's 1200 x 868; the window takes scale 3" "$WORK/scale4.err" ||
    DesktopFail "--scale 4 said: $(cat "$WORK/scale4.err")"
echo "openbox_workarea: ok"
