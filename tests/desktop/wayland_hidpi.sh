#!/usr/bin/env bash
# The real game natively on Wayland on a high-density output, under a
# headless sway run as an unprivileged user. At output scale 2 the picture
# is sharp at the screen's own pixels: the grim screenshot (device pixels)
# shows the menu frame exactly at a whole scale of 176 x 220, no colour in
# it that the frame does not have (kept as desktop-wayland-scale2.png in the
# build folder). At scale 1.5, where SDL 2.26 cannot draw at the screen's
# pixels and the compositor resamples the picture, the game says so once on
# stderr; the share of the picture's pixels whose colour is not one of the
# frame's is measured and printed (kept as desktop-wayland-scale1.5.png).
# At scale 1, started full screen and put back with F11, the picture is
# exact both ways and nothing is said.
# Usage: wayland_hidpi.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
BUILD_DIR=$2
. "$(dirname "$0")/sway_lib.bash"
SwayPrepare
SwayRunnerMenu
convert "$WORK/menu.png" -unique-colors "$WORK/palette.png"

# Pixels of area W x H + X + Y of screenshot $1 whose colour is not one of
# the menu frame's, out of all: OFF_PALETTE and AREA_PIXELS.
OffPalette() {
    convert "$1" -crop "${2}x$3+$4+$5" +repage "$WORK/area.png"
    convert "$WORK/area.png" -dither None -remap "$WORK/palette.png" "$WORK/area-remapped.png"
    OFF_PALETTE=$(compare -metric AE "$WORK/area.png" "$WORK/area-remapped.png" null: 2>&1)
    OFF_PALETTE=${OFF_PALETTE%%.*}
    AREA_PIXELS=$(($2 * $3))
}

# Scale 2: logical pixels of the tree are two device pixels each.
SwayStartCompositor 2
SwayStartGame scale2
SwayWaitView Pelko-Dog 20
DesktopWaitFrames "$GAME_FRAMES" 8 30
SwayWaitView Pelko-Dog 5
shot=$BUILD_DIR/desktop-wayland-scale2.png
SwayShot "$shot"
SwayCheckMenu "$shot" "output scale 2, view $VIEW_GEOMETRY" $((VIEW_W * 2)) $((VIEW_H * 2)) $((VIEW_X * 2)) $((VIEW_Y * 2))
[ "$PICTURE_SCALE" -ge 2 ] || DesktopFail "at output scale 2 the picture is at device scale $PICTURE_SCALE"
OffPalette "$shot" $((VIEW_W * 2)) $((VIEW_H * 2)) $((VIEW_X * 2)) $((VIEW_Y * 2))
echo "output scale 2: $OFF_PALETTE of $AREA_PIXELS window pixels off the frame's colours"
[ "$OFF_PALETTE" = 0 ] || DesktopFail "at output scale 2 the picture is blurred"
grep -q "not a whole number" "$SWAY_LOGS/scale2.err" && DesktopFail "at scale 2 the game says the scale is not whole"
AsUser swaymsg '[app_id="pelkodog"] kill' >/dev/null
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE at scale 2"
kill "$SWAY_PID" 2>/dev/null
wait "$SWAY_PID" 2>/dev/null

# Scale 1.5: said, and measured.
SwayStartCompositor 1.5
SwayStartGame scale15
SwayWaitView Pelko-Dog 20
DesktopWaitFrames "$GAME_FRAMES" 8 30
SwayWaitView Pelko-Dog 5
shot=$BUILD_DIR/desktop-wayland-scale1.5.png
SwayShot "$shot"
waited=0
until said=$(grep "not a whole number" "$SWAY_LOGS/scale15.err"); do
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -lt 100 ] ||
        DesktopFail "at scale 1.5 the game does not say the picture cannot be sharp: $(cat "$SWAY_LOGS/scale15.err")"
done
echo "output scale 1.5: said '$said'"
# The view's inside, a device pixel in from each edge (its edges fall between device pixels).
OffPalette "$shot" $((VIEW_W * 3 / 2 - 2)) $((VIEW_H * 3 / 2 - 2)) $((VIEW_X * 3 / 2 + 1)) $((VIEW_Y * 3 / 2 + 1))
echo "output scale 1.5: $OFF_PALETTE of $AREA_PIXELS window pixels ($((OFF_PALETTE * 1000 / AREA_PIXELS / 10)).$((OFF_PALETTE * 1000 / AREA_PIXELS % 10)) %) off the frame's colours"
AsUser swaymsg '[app_id="pelkodog"] kill' >/dev/null
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE at scale 1.5"
kill "$SWAY_PID" 2>/dev/null
wait "$SWAY_PID" 2>/dev/null

# Scale 1, started full screen and back: the window's size and the
# renderer's disagree for a moment on the way, which is no scale to speak of.
SwayStartCompositor 1
SwayStartGame scale1 --fullscreen
SwayWaitView Pelko-Dog 20 $'\t[01] 1 [01]\t'
DesktopWaitFrames "$GAME_FRAMES" 8 30
SwayShot "$WORK/scale1-full.png"
SwayCheckMenu "$WORK/scale1-full.png" "output scale 1, --fullscreen" 1280 1024 0 0
SwayKeys F11
SwayWaitView Pelko-Dog 10 $'\t[01] 0 [01]\t'
DesktopWaitMoreFrames "$GAME_FRAMES" 12 20
SwayShot "$WORK/scale1-window.png"
SwayCheckMenu "$WORK/scale1-window.png" "output scale 1, then F11" "$VIEW_W" "$VIEW_H" "$VIEW_X" "$VIEW_Y"
AsUser swaymsg '[app_id="pelkodog"] kill' >/dev/null
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE at scale 1"
[ ! -s "$SWAY_LOGS/scale1.err" ] || DesktopFail "at scale 1 the game said: $(cat "$SWAY_LOGS/scale1.err")"
echo "wayland_hidpi: ok"
