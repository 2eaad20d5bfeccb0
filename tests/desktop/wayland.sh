#!/usr/bin/env bash
# The real game natively on Wayland, under a headless sway run as an
# unprivileged user: its window maps as "Pelko-Dog" with app id pelkodog and
# shows the menu frame exactly (a grim screenshot against the headless
# runner's frame at the window's whole scale, kept in the build folder as
# desktop-wayland.png); keys typed through a virtual keyboard (wtype) reach
# the game; another window taking the focus pauses it (the title says so and
# no frame is drawn), and the focus coming back does not resume it; a second
# copy hands over to the first (the first's window is focused or marked
# urgent, as the compositor decides) and ends with status 0; F11 fills the
# output with the picture at its whole scale and F11 again brings the window
# back; the compositor's close request ends the game with status 0.
# Usage: wayland.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
BUILD_DIR=$2
. "$(dirname "$0")/sway_lib.bash"
SwayPrepare
SwayStartCompositor 1
SwayRunnerMenu

SwayStartGame game
SwayWaitView Pelko-Dog 20
[ "$(cut -f2 <<<"$VIEW")" = pelkodog ] || DesktopFail "the window's app id is '$(cut -f2 <<<"$VIEW")', not pelkodog"
DesktopWaitFrames "$GAME_FRAMES" 8 30
SwayWaitView Pelko-Dog 5
shot=$BUILD_DIR/desktop-wayland.png
SwayShot "$shot"
SwayCheckMenu "$shot" "mapped window" "$VIEW_W" "$VIEW_H" "$VIEW_X" "$VIEW_Y"
tiled=$VIEW_GEOMETRY

# Focus loss: another window maps and takes the focus (before any key is
# typed: see SwayKeys).
SwayStartOtherWindow Other
other=$USER_PID
SwayWaitView Other 20 $'\t1 [01] [01]\t'
SwayWaitView "Pelko-Dog (paused)" 10
sleep 0.5
before=$(DesktopFrameCount "$GAME_FRAMES")
sleep 1
after=$(DesktopFrameCount "$GAME_FRAMES")
[ "$after" = "$before" ] || DesktopFail "paused, yet $((after - before)) presentations in 1 s"
echo "focus to another window: paused, no frame in 1 s"

# A second copy while the first is paused and not focused.
SwayStartGame second
second=$GAME_PID
DesktopWaitExit "$second" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "the second copy ended with $EXIT_CODE: $(cat "$SWAY_LOGS/second.err")"
waited=0
while :; do
    flags=$(SwayView "Pelko-Dog (paused)" | cut -f4)
    case $flags in
    "1 "*) echo "second copy: the first copy's window has the focus" && break ;;
    *" 1") echo "second copy: the first copy's window is marked urgent (the compositor keeps the focus where it is)" &&
        break ;;
    esac
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -lt 50 ] || DesktopFail "the second copy did not bring the first one forward (flags '$flags')"
done
GAME_FRAMES=$SWAY_LOGS/game.frames
GAME_PID=$(SwayView "Pelko-Dog (paused)" | cut -f5)

# The focus back: still paused; P resumes.
AsUser swaymsg '[app_id="pelkodog"] focus' >/dev/null || DesktopFail "could not focus the game"
SwayWaitView "Pelko-Dog (paused)" 10 $'\t1 [01] [01]\t'
sleep 0.3
[ -n "$(SwayView "Pelko-Dog (paused)")" ] || DesktopFail "the focus coming back resumed the game"
SwayKeys p
SwayWaitView Pelko-Dog 10
DesktopWaitMoreFrames "$GAME_FRAMES" 4 10
echo "focus back: still paused; P resumed"
kill "$other" 2>/dev/null
wait "$other" 2>/dev/null
SwayWaitView Pelko-Dog 10
[ "$VIEW_GEOMETRY" = "$tiled" ] || DesktopFail "the window is $VIEW_GEOMETRY once alone again, not $tiled"

# Keys: Enter starts a game, X goes back to the menu.
SwayKeys Return
DesktopWaitMoreFrames "$GAME_FRAMES" 6 20
SwayShot "$WORK/play.png"
changed=$(compare -metric AE "$WORK/play.png" "$shot" null: 2>&1)
echo "after Enter through wtype: $changed pixels changed"
[ "${changed%%.*}" -gt $((VIEW_W * VIEW_H / 10)) ] || DesktopFail "Enter through wtype did not start a game"
SwayKeys x
DesktopWaitMoreFrames "$GAME_FRAMES" 6 20
SwayShot "$WORK/back.png"
SwayCheckMenu "$WORK/back.png" "after X through wtype" "$VIEW_W" "$VIEW_H" "$VIEW_X" "$VIEW_Y"

# F11: the whole output, the picture at its whole scale; F11 again: back.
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

# The compositor's close request (as its close key or button gives).
AsUser swaymsg '[app_id="pelkodog"] kill' >/dev/null || DesktopFail "could not ask the window to close"
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE after the close request"
if grep -v "^pelkodog: raise request" "$SWAY_LOGS/game.err" | grep -q .; then
    cat "$SWAY_LOGS/game.err" >&2
    DesktopFail "the game wrote to stderr"
fi
echo "wayland: ok"
