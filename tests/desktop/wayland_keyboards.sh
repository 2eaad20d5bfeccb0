#!/usr/bin/env bash
# Keyboards that join a Wayland seat while the game's window is open, under
# a headless sway run as an unprivileged user: the window maps while the
# seat has no keyboard at all, then five virtual keyboards (wtype) join one
# after another and stay, each pressing P as it joins, so that its first key
# is the one that brought it. Every P must reach the game (the title says
# paused and not paused by turns) and the game must run on: SDL 2.26 lost
# the key that came with a new keyboard, and died of SIGSEGV in the keymap
# library when a keyboard's key came before its layout was named. Then one
# keyboard leaves and another joins: its P reaches the game too, and the
# close request ends it with status 0.
# Usage: wayland_keyboards.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
BUILD_DIR=$2
. "$(dirname "$0")/sway_lib.bash"
SwayPrepare
SwayStartCompositor 1 "" no-keyboard

SwayStartGame game
SwayWaitView Pelko-Dog 20
DesktopWaitFrames "$GAME_FRAMES" 8 30
AsUser swaymsg -t get_seats | grep -q '"type": "keyboard"' && DesktopFail "the seat had a keyboard before the window"

paused=no
keyboards=()
# A keyboard joins, presses P at once and stays: KEYBOARD_PID.
JoinAndPressP() {
    AsUserBackground "$SWAY_LOGS/keyboard-$1.err" wtype -P p -s 100 -p p -s 3600000
    KEYBOARD_PID=$USER_PID
    if [ $paused = no ]; then paused=yes; else paused=no; fi
    local title=Pelko-Dog
    [ $paused = yes ] && title="Pelko-Dog (paused)"
    SwayWaitView "$title" 10
    kill -0 "$GAME_PID" 2>/dev/null || DesktopFail "the game ended when keyboard $1 joined"
    echo "keyboard $1 joined: its P reached the game (paused: $paused)"
}
for n in 1 2 3 4 5; do
    JoinAndPressP "$n"
    keyboards+=("$KEYBOARD_PID")
    sleep 0.5
done
# One leaves (the others stay, so the window keeps the keyboard focus).
kill "${keyboards[4]}"
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || DesktopFail "the game ended when a keyboard left"
JoinAndPressP 6
DesktopWaitMoreFrames "$GAME_FRAMES" 4 10

AsUser swaymsg '[app_id="pelkodog"] kill' >/dev/null || DesktopFail "could not ask the window to close"
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE after the close request"
if grep -q . "$SWAY_LOGS/game.err"; then
    cat "$SWAY_LOGS/game.err" >&2
    DesktopFail "the game wrote to stderr"
fi
echo "wayland_keyboards: ok"
