#!/usr/bin/env bash
# The real game under weston, run as an unprivileged user, nested on a
# private Xvfb (its X11 backend: a seat with the X server's keyboard and
# pointer, its desktop shell's 32 px panel on a 1200 x 900 output):
# - the window has a title bar and a close button (weston offers no
#   server-side frame, so libdecor's plugin draws them), and the default
#   window fits whole below the panel: scale 3, as 4 (880 px) would not;
# - the menu frame exactly (a screenshot of the X screen against the
#   headless runner's frame, kept as desktop-weston.png);
# - keys (xdotool into weston's window) reach the game;
# - a click on the window's own close button ends the game with status 0;
# - weston killed: the game gone within 2 s with its line.
# Then weston's headless backend, which has no seat: the game says so in
# one line and ends with status 1 (SDL 2.26 died there of SIGSEGV), and,
# asked for Wayland with an X display there too, it says so and plays on X;
# left to SDL's choice with an X display named that does not answer, it
# ends with the no-display line and status 1.
# Usage: weston.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
BUILD_DIR=$2
. "$(dirname "$0")/sway_lib.bash"
command -v weston >/dev/null 2>&1 || DesktopSkip "weston is not installed (Debian package weston)"
command -v Xvfb >/dev/null 2>&1 || DesktopSkip "Xvfb is not installed (Debian package xvfb)"
command -v xdotool >/dev/null 2>&1 || DesktopSkip "xdotool is not installed (Debian package xdotool)"
compgen -G "/usr/lib/*/libdecor/plugins-1/*.so" >/dev/null ||
    DesktopSkip "libdecor has no plugin to draw a title bar (Debian package libdecor-0-plugin-1-cairo)"
SwayPrepare
SwayRunnerMenu

# The X server weston nests on, larger than weston's output.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$WORK/display" 2>"$WORK/xvfb.log" &
DESKTOP_PIDS="$! ${DESKTOP_PIDS:-}"
waited=0
until [ -s "$WORK/display" ]; do
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -lt 100 ] || DesktopFail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
done
X_SCREEN=":$(head -n 1 "$WORK/display")"

# Starts weston with backend $1 (x11 or headless): WESTON_PID; its socket
# in SWAY_WAYLAND.
WestonStart() {
    local backend=$1 waited=0
    rm -f "$SWAY_RUN"/weston-test*
    SWAY_WAYLAND="" SWAY_SOCK="" SWAY_EXTRA_ENV="DISPLAY=$X_SCREEN" AsUserBackground "$SWAY_LOGS/weston-$backend.log" \
        weston --backend="$backend-backend.so" --use-pixman --width=1200 --height=900 --socket=weston-test --idle-time=0
    WESTON_PID=$USER_PID
    until [ -S "$SWAY_RUN/weston-test" ]; do
        kill -0 "$WESTON_PID" 2>/dev/null || DesktopFail "weston ended at start: $(tail -n 5 "$SWAY_LOGS/weston-$backend.log")"
        sleep 0.1
        waited=$((waited + 1))
        [ $waited -lt 200 ] || DesktopFail "weston made no socket within 20 s"
    done
    SWAY_WAYLAND=weston-test
    # The pointer comes into weston's window from outside: weston takes the
    # pointer (and, with no window manager, the X keyboard) from the X
    # server only once it has entered.
    DISPLAY=$X_SCREEN xdotool mousemove 1500 950 sleep 0.2 mousemove 1100 850 || DesktopFail "xdotool failed"
    sleep 1  # its desktop shell and panel
}

# A screenshot of weston's output (the top-left 1200 x 900 of the X screen).
WestonShot() {
    DISPLAY=$X_SCREEN import -window root -crop 1200x900+0+0 +repage "$1" || DesktopFail "no screenshot of the X screen"
}

# Waits until the menu shows at scale $1 in a screenshot kept as $2:
# PICTURE_X, PICTURE_Y.
WestonWaitMenu() {
    local scale=$1 shot=$2 waited=0
    while :; do
        DesktopWaitMoreFrames "$GAME_FRAMES" 2 10
        WestonShot "$shot"
        (DesktopFindMenu "$shot" "$scale") >/dev/null 2>&1 && break
        waited=$((waited + 1))
        [ $waited -lt 40 ] || DesktopFindMenu "$shot" "$scale"
    done
    DesktopFindMenu "$shot" "$scale"
}

# Types key $1 into weston's window: the pointer over it gives it the X
# keyboard (no window manager), and weston hands the key to the focused window.
WestonKey() {
    DISPLAY=$X_SCREEN xdotool mousemove 1100 850 key --delay 100 "$1" || DesktopFail "xdotool failed"
}

WestonStart x11
SwayStartGame game
shot=$BUILD_DIR/desktop-weston.png
WestonWaitMenu 3 "$shot"
SwayCheckMenu "$shot" "under weston" 528 660 "$PICTURE_X" "$PICTURE_Y"
echo "the window's picture at ($PICTURE_X, $PICTURE_Y) of the 1200 x 900 output"
# Below the 32 px panel with a title bar above the picture, and whole.
[ "$PICTURE_Y" -ge $((32 + 16)) ] || DesktopFail "no room for a title bar: the picture starts at row $PICTURE_Y"
[ $((PICTURE_Y + 660)) -le 900 ] || DesktopFail "the window's bottom is off the output"
title=$(convert "$shot" -crop "528x12+$PICTURE_X+$((PICTURE_Y - 16))" +repage -format "%[fx:standard_deviation]" info:)
awk -v d="$title" 'BEGIN { exit !(d > 0.02) }' || DesktopFail "nothing drawn above the picture: no title bar"
echo "a title bar above the picture, the window whole below the panel at scale 3"

# Keys: Enter starts a game, X goes back to the menu.
WestonKey Return
DesktopWaitMoreFrames "$GAME_FRAMES" 6 20
WestonShot "$WORK/play.png"
changed=$(compare -metric AE "$WORK/play.png" "$shot" null: 2>&1)
[ "${changed%%.*}" -gt $((528 * 660 / 10)) ] || DesktopFail "Enter through weston did not start a game ($changed pixels)"
WestonKey x
DesktopWaitMoreFrames "$GAME_FRAMES" 6 20
WestonShot "$WORK/back.png"
SwayCheckMenu "$WORK/back.png" "after X through weston" 528 660 "$PICTURE_X" "$PICTURE_Y"

# The close button, at the title bar's right end.
DISPLAY=$X_SCREEN xdotool mousemove $((PICTURE_X + 528 - 20)) $((PICTURE_Y - 14)) sleep 0.3 \
    mousemove $((PICTURE_X + 528 - 13)) $((PICTURE_Y - 12)) sleep 0.3 mousedown 1 sleep 0.1 mouseup 1 ||
    DesktopFail "xdotool failed"
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE after a click on the close button"
if grep '^pelkodog' "$SWAY_LOGS/game.err"; then
    DesktopFail "the game wrote to stderr under weston"
fi
echo "the close button: the game ended with status 0"

# weston killed under the game.
SwayStartGame lost
WestonWaitMenu 3 "$WORK/lost.png"
kill -9 "$WESTON_PID"
wait "$WESTON_PID" 2>/dev/null
started=$(date +%s%N)
DesktopWaitExit "$GAME_PID" 2
gone=$((($(date +%s%N) - started) / 1000000))
[ "$EXIT_CODE" = timeout ] && DesktopFail "the game still runs 2 s after weston died"
[ "$EXIT_CODE" != 0 ] || DesktopFail "exit code 0 after losing weston"
grep -q "^pelkodog: lost the connection to the display" "$SWAY_LOGS/lost.err" ||
    DesktopFail "no line on stderr after weston died: $(cat "$SWAY_LOGS/lost.err")"
echo "weston killed: the game gone in $gone ms with status $EXIT_CODE and its line"

# The headless backend: no seat at all.
WestonStart headless
SwayStartGame seatless
DesktopWaitExit "$GAME_PID" 20
[ "$EXIT_CODE" = 1 ] || DesktopFail "no seat: exit code $EXIT_CODE, not 1: $(cat "$SWAY_LOGS/seatless.err")"
said=$(cat "$SWAY_LOGS/seatless.err")
[ "$said" = "pelkodog: the Wayland display weston-test has no seat: no keyboard or controller can reach a window there; the game cannot play there" ] ||
    DesktopFail "no seat: the game said '$said'"
echo "no seat: '$said', status 1"
GAME_EXTRA_ENV="DISPLAY=$X_SCREEN" SwayStartGame elsewhere
DesktopWaitFrames "$GAME_FRAMES" 8 30
grep -qx "pelkodog: the Wayland display weston-test has no seat: .*; playing on the X display $X_SCREEN instead" \
    "$SWAY_LOGS/elsewhere.err" || DesktopFail "no seat, X there too: the game said '$(cat "$SWAY_LOGS/elsewhere.err")'"
[ -n "$(DISPLAY=$X_SCREEN xdotool search --name '^Pelko-Dog$' 2>/dev/null)" ] ||
    DesktopFail "no seat, X there too: no window on the X display"
kill -TERM "$GAME_PID"
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "on X after the seatless Wayland display: exit code $EXIT_CODE"
echo "no seat, X there too: said so, played on X and ended with status 0"
# SDL left to choose, an X display named that does not answer: SDL 2.26
# tries X first, then Wayland, and died there; the game keeps it to X.
GAME_VIDEO_DRIVER="" GAME_EXTRA_ENV="DISPLAY=:9999" SwayStartGame x-gone
DesktopWaitExit "$GAME_PID" 20
[ "$EXIT_CODE" = 1 ] || DesktopFail "no seat, X gone: exit code $EXIT_CODE, not 1: $(cat "$SWAY_LOGS/x-gone.err")"
said=$(cat "$SWAY_LOGS/x-gone.err")
[ "$said" = "pelkodog: no display found: the game needs a graphical desktop (X11 or Wayland)" ] ||
    DesktopFail "no seat, X gone: the game said '$said'"
echo "no seat, the X display named gone, SDL left to choose: '$said', status 1"
echo "weston: ok"
