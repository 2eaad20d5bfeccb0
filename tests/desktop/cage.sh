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
# Then cage nested on a private Xvfb: the menu exactly, keys from the X
# server's keyboard, and the menu's EXIT ends the game and cage, status 0.
# Usage: cage.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
BUILD_DIR=$2
. "$(dirname "$0")/sway_lib.bash"
command -v cage >/dev/null 2>&1 || DesktopSkip "cage is not installed (Debian package cage)"
SwayPrepare
SwayRunnerMenu

# Starts cage with the game as its program ($1 names the logs; CAGE_BACKEND
# "x11" nests it on X_SCREEN): CAGE_PID, GAME_FRAMES; waits for the game's
# first frames and cage's socket.
CageStart() {
    local name=$1 waited=0 backend="WLR_BACKENDS=headless"
    [ "${CAGE_BACKEND:-}" = x11 ] && backend="WLR_BACKENDS=x11 DISPLAY=$X_SCREEN"
    GAME_FRAMES=$SWAY_LOGS/$name.frames
    : >"$GAME_FRAMES"
    SwayOwn "$GAME_FRAMES"
    rm -f "$SWAY_RUN"/wayland-*
    SWAY_WAYLAND="" SWAY_SOCK="" SWAY_EXTRA_ENV="$backend WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman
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
# input device: keys are tried nested on X below. A cabinet's shutdown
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

# Nested on X (wlroots' X11 backend): a 1024 x 768 output in a window of
# the private Xvfb, and a seat with the X server's keyboard. Down three
# times and Enter choose EXIT, which ends the game and cage with it.
if command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1; then
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$WORK/display" 2>"$WORK/xvfb.log" &
    DESKTOP_PIDS="$! ${DESKTOP_PIDS:-}"
    waited=0
    until [ -s "$WORK/display" ]; do
        sleep 0.1
        waited=$((waited + 1))
        [ $waited -lt 100 ] || DesktopFail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
    done
    X_SCREEN=":$(head -n 1 "$WORK/display")"
    CAGE_BACKEND=x11 CageStart nested
    waited=0
    while :; do
        DesktopWaitMoreFrames "$GAME_FRAMES" 4 10
        DISPLAY=$X_SCREEN import -window root "$WORK/nested.png"
        [ "$(convert "$WORK/nested.png" -crop 1x1+512+460 -format '%[fx:maxima]' info:)" != 0 ] && break
        waited=$((waited + 1))
        [ $waited -lt 50 ] || DesktopFail "no menu under cage nested on X within 50 screenshots"
    done
    SwayCheckMenu "$WORK/nested.png" "under cage nested on X" 1024 768 0 0
    # The pointer comes into cage's window from outside, which gives it the
    # X keyboard (no window manager).
    DISPLAY=$X_SCREEN xdotool mousemove 1023 767 sleep 0.2 mousemove 512 384 sleep 0.3 \
        key --delay 150 Down Down Down || DesktopFail "xdotool failed"
    DesktopWaitMoreFrames "$GAME_FRAMES" 4 10
    DISPLAY=$X_SCREEN import -window root "$WORK/nested-exit.png"
    changed=$(compare -metric AE "$WORK/nested-exit.png" "$WORK/nested.png" null: 2>&1)
    [ "${changed%%.*}" -gt 1000 ] || DesktopFail "Down did not move the menu's highlight under cage ($changed pixels)"
    DISPLAY=$X_SCREEN xdotool key Return || DesktopFail "xdotool failed"
    CageWaitGone "$GAME_PID" 10 || DesktopFail "the game still runs after EXIT under cage"
    DesktopWaitExit "$CAGE_PID" 10
    [ "$EXIT_CODE" = 0 ] || DesktopFail "cage ended with $EXIT_CODE after the game's EXIT"
    grep '^pelkodog' "$SWAY_LOGS/nested.err" && DesktopFail "the game wrote to stderr under cage nested on X"
    echo "nested on X: the menu exactly, keys from X's keyboard, EXIT ended the game and cage with status 0"
else
    echo "nested on X: not tried (Xvfb and xdotool are needed)"
fi
echo "cage: ok"
