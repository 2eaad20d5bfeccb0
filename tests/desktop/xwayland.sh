#!/usr/bin/env bash
# The real game on X11 through Xwayland, under a headless sway run as an
# unprivileged user (SDL's X11 driver, the way a desktop without Wayland
# support in SDL would run it): its window maps as "Pelko-Dog" of class
# pelkodog and shows the menu frame exactly (grim against the headless
# runner, kept as desktop-xwayland.png in the build folder); a native
# Wayland window taking the focus pauses it; keys typed through a virtual
# keyboard (wtype) reach it; F11 fills the output with the picture at its
# whole scale and F11 again brings the window back where it was; the
# compositor's close request ends it with status 0.
# Usage: xwayland.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
BUILD_DIR=$2
. "$(dirname "$0")/sway_lib.bash"
command -v Xwayland >/dev/null 2>&1 || DesktopSkip "Xwayland is not installed (Debian package xwayland)"
SwayPrepare
SwayStartCompositor 1 xwayland
SwayRunnerMenu

GAME_VIDEO_DRIVER=x11 GAME_EXTRA_ENV="DISPLAY=$SWAY_X_DISPLAY" SwayStartGame game
SwayWaitView Pelko-Dog 20
[ "$(cut -f2 <<<"$VIEW")" = pelkodog ] || DesktopFail "the window's class is '$(cut -f2 <<<"$VIEW")', not pelkodog"
DesktopWaitFrames "$GAME_FRAMES" 8 30
SwayWaitView Pelko-Dog 5
shot=$BUILD_DIR/desktop-xwayland.png
SwayShot "$shot"
SwayCheckMenu "$shot" "mapped window" "$VIEW_W" "$VIEW_H" "$VIEW_X" "$VIEW_Y"
tiled=$VIEW_GEOMETRY

# A native Wayland window takes the focus (before any key is typed: see SwayKeys).
SwayStartOtherWindow Other
other=$USER_PID
SwayWaitView Other 20 $'\t1 [01] [01]\t'
SwayWaitView "Pelko-Dog (paused)" 10
echo "focus to another window: paused"
kill "$other" 2>/dev/null
wait "$other" 2>/dev/null
SwayWaitView "Pelko-Dog (paused)" 10 $'\t1 [01] [01]\t'
SwayKeys p
SwayWaitView Pelko-Dog 10
DesktopWaitMoreFrames "$GAME_FRAMES" 4 10
[ "$VIEW_GEOMETRY" = "$tiled" ] || DesktopFail "the window is $VIEW_GEOMETRY once alone again, not $tiled"
echo "P through wtype: resumed"

# Keys: Enter starts a game, X goes back to the menu.
SwayKeys Return
DesktopWaitMoreFrames "$GAME_FRAMES" 6 20
SwayShot "$WORK/play.png"
changed=$(compare -metric AE "$WORK/play.png" "$shot" null: 2>&1)
[ "${changed%%.*}" -gt $((VIEW_W * VIEW_H / 10)) ] || DesktopFail "Enter through wtype did not start a game"
SwayKeys x
DesktopWaitMoreFrames "$GAME_FRAMES" 6 20
SwayShot "$WORK/back.png"
SwayCheckMenu "$WORK/back.png" "after Enter and X through wtype" "$VIEW_W" "$VIEW_H" "$VIEW_X" "$VIEW_Y"

# F11: the whole output; F11 again: back.
SwayKeys F11
SwayWaitView Pelko-Dog 10 $'\t[01] 1 [01]\t'
DesktopWaitMoreFrames "$GAME_FRAMES" 6 20
SwayShot "$WORK/full.png"
SwayCheckMenu "$WORK/full.png" "full screen" 1280 1024 0 0
SwayKeys F11
SwayWaitView Pelko-Dog 10 $'\t[01] 0 [01]\t'
DesktopWaitMoreFrames "$GAME_FRAMES" 6 20
[ "$VIEW_GEOMETRY" = "$tiled" ] || DesktopFail "back from full screen at $VIEW_GEOMETRY, not $tiled"
SwayShot "$WORK/back-from-full.png"
SwayCheckMenu "$WORK/back-from-full.png" "back from full screen" "$VIEW_W" "$VIEW_H" "$VIEW_X" "$VIEW_Y"

AsUser swaymsg '[class="pelkodog"] kill' >/dev/null || DesktopFail "could not ask the window to close"
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE after the close request"
if grep -v "^pelkodog: raise request" "$SWAY_LOGS/game.err" | grep -q .; then
    cat "$SWAY_LOGS/game.err" >&2
    DesktopFail "the game wrote to stderr"
fi
echo "xwayland: ok"
