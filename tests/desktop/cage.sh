#!/usr/bin/env bash
# The real game under cage, the kiosk compositor of arcade cabinets (its
# headless backend, run as an unprivileged user, the game its one program):
# the picture shows (cage asks its one window to draw no frame, and the game
# keeps the window it has rather than making it again through libdecor,
# which cage never showed: the screen stayed black), the menu frame exactly
# at the output's whole scale (a grim screenshot against the headless
# runner's frame, kept as desktop-cage.png); a signal ends the game with
# status 0 and cage with it (cage has no close button); cage killed
# while the game plays: gone within 2 s with its line and a non-zero status.
# Usage: cage.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
BUILD_DIR=$2
. "$(dirname "$0")/sway_lib.bash"
command -v cage >/dev/null 2>&1 || DesktopSkip "cage is not installed (Debian package cage)"
SwayPrepare
SwayRunnerMenu

# Starts cage with the game as its program ($1 names the logs): CAGE_PID,
# GAME_FRAMES; waits for the game's first frames and cage's socket.
CageStart() {
    local name=$1 waited=0
    GAME_FRAMES=$SWAY_LOGS/$name.frames
    : >"$GAME_FRAMES"
    SwayOwn "$GAME_FRAMES"
    rm -f "$SWAY_RUN"/wayland-*
    SWAY_WAYLAND="" SWAY_SOCK="" SWAY_EXTRA_ENV="WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman
        SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=dummy PELKODOG_FRAME_LOG=$GAME_FRAMES" \
        AsUserBackground "$SWAY_LOGS/$name.err" cage -- "$GAME_COPY/pelkodog"
    CAGE_PID=$USER_PID
    GAME_PID=
    DesktopWaitFrames "$GAME_FRAMES" 8 30
    SWAY_WAYLAND=$(cd "$SWAY_RUN" && ls wayland-* 2>/dev/null | grep -v '\.lock$' | head -n 1)
    [ -n "$SWAY_WAYLAND" ] || DesktopFail "cage made no socket"
    GAME_PID=$(pgrep -u "$(stat -c %u "$SWAY_RUN")" -P "$CAGE_PID" -x pelkodog | head -n 1)
    [ -n "$GAME_PID" ] || DesktopFail "no game under cage"
}

# Waits up to $2 s for process $1 (cage's child, not ours) to end.
CageWaitGone() {
    local waited=0
    while kill -0 "$1" 2>/dev/null; do
        sleep 0.05
        waited=$((waited + 1))
        [ $waited -lt $(($2 * 20)) ] || return 1
    done
}

CageStart game
# cage's headless output is 1280 x 720; the window covers it. cage shows
# the loading frame until the window has its full size: the screenshot waits
# for the menu.
shot=$BUILD_DIR/desktop-cage.png
waited=0
while :; do
    DesktopWaitMoreFrames "$GAME_FRAMES" 4 10
    SwayShot "$shot"
    [ "$(convert "$shot" -crop 1x1+640+460 -format '%[fx:maxima]' info:)" != 0 ] && break
    waited=$((waited + 1))
    [ $waited -lt 50 ] || DesktopFail "no menu under cage within 50 screenshots"
done
[ "$(identify -format %wx%h "$shot")" = 1280x720 ] || DesktopFail "cage's output is $(identify -format %wx%h "$shot")"
SwayCheckMenu "$shot" "under cage" 1280 720 0 0
[ "$PICTURE_SCALE" = 3 ] || DesktopFail "scale $PICTURE_SCALE under cage, not 3"

# cage 0.1.4 takes no virtual keyboard (wtype) and the test machine has no
# input device: keys are tried under sway and weston. A cabinet's shutdown
# ends the game by a signal: status 0, and cage ends with it.
kill -TERM "$GAME_PID"
CageWaitGone "$GAME_PID" 10 || DesktopFail "the game still runs 10 s after SIGTERM"
DesktopWaitExit "$CAGE_PID" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "cage ended with $EXIT_CODE after the game ended"
if grep '^pelkodog' "$SWAY_LOGS/game.err"; then
    DesktopFail "the game wrote to stderr under cage"
fi
echo "SIGTERM: the game ended and cage with it, status 0, nothing on stderr"

# cage killed under the game.
CageStart lost
kill -9 "$CAGE_PID"
wait "$CAGE_PID" 2>/dev/null
started=$(date +%s%N)
CageWaitGone "$GAME_PID" 2 || DesktopFail "the game still runs 2 s after cage died"
gone=$((($(date +%s%N) - started) / 1000000))
grep -q "^pelkodog: lost the connection to the display" "$SWAY_LOGS/lost.err" ||
    DesktopFail "no line on stderr after cage died: $(grep pelkodog "$SWAY_LOGS/lost.err")"
echo "cage killed: the game gone in $gone ms with its line"
echo "cage: ok"
