#!/usr/bin/env bash
# F12 in the real window under Xvfb: the game's picture at the window's
# scale (3 on a 1024 x 768 screen, never below 2) as a PNG that shows the main menu, in the
# folder user-dirs.dirs names, else ~/Pictures, else the game's data folder;
# a second one the same second gets "-2"; one stderr line says where each
# went; the key reaches no screen.
# Usage: screenshot.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
BUILD_DIR=$2
DESKTOP_NEEDS_XDOTOOL=1
. "$(dirname "$0")/desktop_lib.bash"
command -v convert >/dev/null 2>&1 && command -v compare >/dev/null 2>&1 ||
    DesktopSkip "ImageMagick is not installed (Debian package imagemagick)"
[ -x "$BUILD_DIR/pelkodog-headless" ] || DesktopSkip "no headless runner in $BUILD_DIR"
DesktopStart
"$BUILD_DIR/pelkodog-headless" --data "$BUILD_DIR" --frames 2 --shot "1:$WORK/menu.png" >/dev/null ||
    DesktopFail "the headless runner failed"
convert "$WORK/menu.png" -scale 300% "$WORK/menu3.png"

# Runs the game with HOME $1 (and the game's arguments $3...), presses F12
# $2 times, and leaves the stderr lines in $WORK/shots.err.
ShootWithHome() {
    local home=$1 presses=$2 press
    shift 2
    : >"$WORK/pump.log"
    HOME=$home XDG_CONFIG_HOME= XDG_DATA_HOME= PELKODOG_PUMP_LOG=$WORK/pump.log "$GAME" "$@" 2>"$WORK/shots.err" &
    GAME_PID=$!
    DESKTOP_PIDS="$GAME_PID $DESKTOP_PIDS"
    "$X_WINDOW" wait Pelko-Dog 10 || DesktopFail "no window"
    DesktopWaitLines "$WORK/pump.log" 20 10
    DesktopFocusGame
    for press in $(seq 1 "$presses"); do xdotool key F12; done
    local waited=0
    while [ "$(grep -c 'screenshot saved' "$WORK/shots.err")" -lt "$presses" ]; do
        sleep 0.1
        waited=$((waited + 1))
        [ $waited -lt 100 ] || DesktopFail "no screenshot message: $(cat "$WORK/shots.err")"
    done
    "$X_WINDOW" close Pelko-Dog
    DesktopWaitExit "$GAME_PID" 10
    [ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE"
}

# Folder set by user-dirs.dirs: two shots, the second one named -2 when both
# fall in the same second (else each has its own second).
home=$WORK/home1
mkdir -p "$home/.config" "$home/Shots" "$home/Pictures"
echo 'XDG_PICTURES_DIR="$HOME/Shots"' >"$home/.config/user-dirs.dirs"
ShootWithHome "$home" 2
cat "$WORK/shots.err"
[ "$(wc -l <"$WORK/shots.err")" = 2 ] || DesktopFail "expected two stderr lines"
ls "$home/Shots"
[ "$(ls "$home/Shots" | grep -c '^pelkodog-[0-9]\{8\}-[0-9]\{6\}\(-2\)\?\.png$')" = 2 ] ||
    DesktopFail "not two screenshots named pelkodog-YYYYMMDD-HHMMSS[-2].png"
[ -z "$(ls "$home/Pictures")" ] || DesktopFail "a screenshot went to ~/Pictures"
shot=$home/Shots/$(ls "$home/Shots" | head -n 1)
grep -q "screenshot saved to $shot" "$WORK/shots.err" || DesktopFail "stderr does not name $shot"
size=$(identify -format "%wx%h" "$shot")
[ "$size" = 528x660 ] || DesktopFail "screenshot is $size, not 528x660"
# The game's own menu frame, except the rows of the chase (115 to 128), which move.
for band in 528x345+0+0 528x273+0+387; do
    convert "$shot" -crop "$band" +repage "$WORK/shot-band.png"
    convert "$WORK/menu3.png" -crop "$band" +repage "$WORK/frame-band.png"
    differing=$(compare -metric AE "$WORK/shot-band.png" "$WORK/frame-band.png" null: 2>&1)
    [ "${differing%%.*}" = 0 ] || DesktopFail "the screenshot is not the menu frame ($differing pixels differ in $band)"
done

# No user-dirs.dirs: ~/Pictures. The window at scale 1 gives a picture
# twice the frame's size, the smallest a screenshot is.
home=$WORK/home2
mkdir -p "$home/Pictures"
ShootWithHome "$home" 1 --scale 1
[ "$(ls "$home/Pictures" | grep -c '^pelkodog-.*\.png$')" = 1 ] || DesktopFail "no screenshot in ~/Pictures"
size=$(identify -format "%wx%h" "$home/Pictures"/pelkodog-*.png)
[ "$size" = 352x440 ] || DesktopFail "the screenshot of a window at scale 1 is $size, not 352x440"

# Neither: the game's data folder, made when missing.
home=$WORK/home3
mkdir -p "$home"
ShootWithHome "$home" 1
[ "$(ls "$home/.local/share/pelkodog" | grep -c '^pelkodog-.*\.png$')" = 1 ] ||
    DesktopFail "no screenshot in ~/.local/share/pelkodog"
echo "screenshot: ok"
