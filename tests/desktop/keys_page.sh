#!/usr/bin/env bash
# The pause menu's Keys page in the real window under Xvfb: Left bound to
# the letter A by the keys, Right to D by the mouse, B to Space (named as
# Start's first, moved on the second press), a binding that would leave Down
# without a key refused (nothing changes), all kept in choices.ini; in play
# A and D turn the dog and the arrows no longer do, the game's recording
# holds the handset's keys and the headless runner replays it hash for hash;
# after a restart the bindings hold; Defaults puts them back. The page's
# picture is left in the build folder (desktop-keys-page.png).
# (A gamepad button bound on the page is tried in keys_page_test.cpp.)
# Usage: keys_page.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME_EXE=$1
BUILD_DIR=$2
DESKTOP_NEEDS_XDOTOOL=1
. "$(dirname "$0")/desktop_lib.bash"
command -v import >/dev/null 2>&1 || DesktopSkip "ImageMagick is not installed (Debian package imagemagick)"
DesktopStart

# A copy of the game with fresh data, so the built-in table is the starting one.
mkdir "$WORK/game"
cp "$GAME_EXE" "$WORK/game/pelkodog"
cp -r "$BUILD_DIR/Graph" "$BUILD_DIR/Sound" "$WORK/game/"
rm -f "$WORK/game/Graph/highscore.dat"
export SDL_AUDIODRIVER=dummy XDG_DATA_HOME=$WORK/data XDG_CONFIG_HOME=$WORK/config XDG_STATE_HOME=$WORK/state
mkdir -p -m 0700 "$XDG_STATE_HOME/pelkodog"
printf '[choices]\nkeys_hint_shown = yes\n' >"$XDG_STATE_HOME/pelkodog/choices.ini"
CHOICES=$XDG_STATE_HOME/pelkodog/choices.ini
GAME=$WORK/game/pelkodog
RUNNER=$BUILD_DIR/pelkodog-headless

TITLE=Pelko-Dog
StartGame() {
    GAME_FRAMES=$WORK/game.frames
    : >"$GAME_FRAMES"
    PELKODOG_FRAME_LOG=$GAME_FRAMES "$GAME" --scale 2 "$@" 2>"$WORK/game.err" &
    GAME_PID=$!
    DESKTOP_PIDS="$GAME_PID $DESKTOP_PIDS"
    "$X_WINDOW" wait "$TITLE" 20 || DesktopFail "no window"
    DesktopWaitFrames "$GAME_FRAMES" 20 30
    DesktopFocusGame "$TITLE"
    read -r left top < <("$X_WINDOW" geometry "$TITLE" | sed 's/^[0-9]*x[0-9]*+\([0-9-]*\)+\([0-9-]*\)$/\1 \2/')
}
Press() { xdotool key --delay 80 "$@" || DesktopFail "xdotool could not press $*"; }
Hold() { xdotool keydown "$1" && sleep "$2" && xdotool keyup "$1" || DesktopFail "could not hold $1"; }
# Picture point (x, y) at scale 2.
Click() { xdotool mousemove $((left + 2 * $1)) $((top + 2 * $2)) click 1 || DesktopFail "xdotool could not click"; }
# The line of the choices file's [keys] or [buttons] section for an action.
Bound() { sed -n "/^\[$1\]/,/^\[/p" "$CHOICES" 2>/dev/null | grep -x "$2 = .*"; }
WaitBound() {
    local waited=0
    until [ "$(Bound "$1" "$2")" = "$2 = $3" ]; do
        sleep 0.1
        waited=$((waited + 1))
        [ $waited -lt 50 ] || DesktopFail "$4: [$1] says '$(Bound "$1" "$2")', not '$2 = $3'"
    done
}
OpenKeysPage() {
    Press p
    DesktopWaitTitle "Pelko-Dog (paused)" 5
    Press Down Down Down Down Down Return  # Keys, the sixth item
    sleep 0.3
}
CloseMenu() {
    Press Escape Escape  # the page back to the menu, the menu back to the game
    DesktopWaitTitle Pelko-Dog 5
}
# Plays a game from the menu: Start, then the keys given, each held a while.
Play() {
    Press Return
    sleep 1
    for key in "$@"; do Hold "$key" 0.3; sleep 0.3; done
}
Close() {
    "$X_WINDOW" close "$TITLE" || DesktopFail "could not close the window"
    DesktopWaitExit "$GAME_PID" 10
    [ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE: $(cat "$WORK/game.err")"
}
Count() { grep -c "^[0-9]* down $2\$" "$1"; }

# --- the first start: bind by keys and by mouse, one refused, one moved.
StartGame --record "$WORK/rebound.rec"
OpenKeysPage
Press Down Down Return a  # Left: the letter A
WaitBound keys left A "Left bound to A"
Press Up Up Return Down  # Up: the Down arrow, Down's only key
sleep 0.5
[ "$(Bound keys down)" = "down = Down" ] && [ "$(Bound keys up)" = "up = Up" ] ||
    DesktopFail "a binding that leaves Down without a key was made: $(Bound keys up), $(Bound keys down)"
Click 88 59  # Right, the fourth row
sleep 0.3
Press d
WaitBound keys right D "Right bound to D by the mouse"
Click 88 79  # B, the sixth row
sleep 0.3
Press space
sleep 0.5
[ "$(Bound keys b)" = "b = Z" ] || DesktopFail "Space moved from Start before it was named: $(Bound keys b)"
Press space
WaitBound keys b Space "B bound to Space on the second press"
WaitBound keys start "Return, Keypad Enter" "Start without Space"
import -window "$(DesktopWindowId "Pelko-Dog (paused)")" "$WORK/page.png" || DesktopFail "no screenshot"
cp "$WORK/page.png" "$BUILD_DIR/desktop-keys-page.png" 2>/dev/null
echo "bound: $(Bound keys left), $(Bound keys right), $(Bound keys b); Up to the Down arrow refused"
CloseMenu
# In play the letters turn the dog; the arrows no longer reach the game.
Play a d Left Right a
Close
rec=$WORK/rebound.rec
[ "$(Count "$rec" left)" = 2 ] && [ "$(Count "$rec" right)" = 1 ] ||
    DesktopFail "the recording holds $(Count "$rec" left) Left and $(Count "$rec" right) Right presses, not 2 and 1"
"$RUNNER" --data "$WORK/game" --keys "$rec" >"$WORK/runner.out" 2>&1 ||
    DesktopFail "the runner's replay of the rebound game failed: $(cat "$WORK/runner.out")"
echo "recorded: $(Count "$rec" left) left, $(Count "$rec" right) right; the runner: $(cat "$WORK/runner.out")"

# --- the next start: the bindings hold.
StartGame --record "$WORK/again.rec"
Play a d
Close
[ "$(Count "$WORK/again.rec" left)" = 1 ] && [ "$(Count "$WORK/again.rec" right)" = 1 ] ||
    DesktopFail "after a restart A and D gave $(Count "$WORK/again.rec" left) Left, $(Count "$WORK/again.rec" right) Right"

# --- Defaults: every key as it came.
StartGame --record "$WORK/defaults.rec"
OpenKeysPage
Press Up Up Return  # Defaults, the row before Back
WaitBound keys left Left "Defaults"
WaitBound keys b Z "Defaults"
WaitBound keys start "Return, Keypad Enter, Space" "Defaults"
CloseMenu
Play a Left
Close
[ "$(Count "$WORK/defaults.rec" left)" = 1 ] ||
    DesktopFail "after Defaults A and Left gave $(Count "$WORK/defaults.rec" left) Left presses, not 1"
[ ! -s "$WORK/game.err" ] || DesktopFail "the game wrote to stderr: $(cat "$WORK/game.err")"
echo "keys_page: ok"
