#!/usr/bin/env bash
# Taps that are never lost: Enter held for only 10 ms on the main menu (well
# under a frame, so its press and release arrive between the same two
# frames) starts a game every time, 20 times over; X goes back to the menu
# in between.
# Usage: tap.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
DESKTOP_NEEDS_XDOTOOL=1
. "$(dirname "$0")/desktop_lib.bash"
command -v import >/dev/null 2>&1 && command -v compare >/dev/null 2>&1 ||
    DesktopSkip "ImageMagick is not installed (Debian package imagemagick)"
DesktopStart
export PELKODOG_PUMP_LOG=$WORK/pump.log
DesktopStartGame "$WORK/game.err"
"$X_WINDOW" wait Pelko-Dog 10 || DesktopFail "no window"
DesktopWaitLines "$WORK/pump.log" 20 10
DesktopFocusGame
geometry=$("$X_WINDOW" geometry Pelko-Dog)
Shot() { import -window root -crop "$geometry" +repage "$WORK/$1.png"; }
# How much of the picture differs from the menu (0 to 1).
FromMenu() {
    Shot now
    compare -metric AE "$WORK/menu.png" "$WORK/now.png" null: 2>&1 | awk -v size="${geometry%%+*}" \
        '{ split(size, wh, "x"); printf "%.3f\n", $1 / (wh[1] * wh[2]) }'
}
# Waits up to 3 s for the picture to be (play) or not be (menu) far from the menu.
WaitFor() {
    local waited=0
    while :; do
        local d
        d=$(FromMenu)
        if [ "$1" = play ]; then awk -v d="$d" 'BEGIN { exit !(d > 0.3) }' && return 0; fi
        if [ "$1" = menu ]; then awk -v d="$d" 'BEGIN { exit !(d < 0.2) }' && return 0; fi
        waited=$((waited + 1))
        [ $waited -lt 30 ] || return 1
        sleep 0.1
    done
}

Shot menu
started=0
for try in $(seq 1 20); do
    xdotool key --delay 20 Return  # down, 10 ms, up
    if WaitFor play; then started=$((started + 1)); else echo "try $try: the tap was lost"; fi
    xdotool key --delay 200 x  # held 100 ms: back to the menu
    WaitFor menu || DesktopFail "X did not bring the menu back (try $try)"
done
echo "10 ms taps of Enter that started a game: $started of 20"
[ "$started" = 20 ] || DesktopFail "only $started of 20 taps started a game"
"$X_WINDOW" close Pelko-Dog
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE"
echo "tap: ok"
