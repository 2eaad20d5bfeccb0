#!/usr/bin/env bash
# Keyboard keys and sound of the real game under Xvfb, with SDL's "disk"
# sound driver standing in for a sound card: Enter (Start) on the main menu
# starts a game (the picture changes) with the bark clip (sound reaches the
# output), X (A) goes back to the menu, and the game ends cleanly. In the
# silent menu before, the sound device closes (its thread, which would wake
# every buffer, is gone); the bark opens it again.
# Usage: keys_and_sound.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
. "$(dirname "$0")/desktop_lib.bash"
command -v import >/dev/null 2>&1 && command -v compare >/dev/null 2>&1 ||
    DesktopSkip "ImageMagick is not installed (Debian package imagemagick)"
DesktopStart

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$WORK/sound.raw
DesktopStartGame "$WORK/game.err"
"$X_WINDOW" wait Pelko-Dog 20 || DesktopFail "no window"
DesktopWaitFrames "$GAME_FRAMES" 8 30
geometry=$("$X_WINDOW" geometry Pelko-Dog)
Shot() { import -window root -crop "$geometry" +repage "$WORK/$1.png"; }
# How much of the picture differs (0 to 1); the menu's animation moves a few sprites.
Difference() {
    compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1 | awk -v size="${geometry%%+*}" \
        '{ split(size, wh, "x"); printf "%.3f\n", $1 / (wh[1] * wh[2]) }'
}
NonSilent() { od -An -v -tx1 "$SDL_DISKAUDIOFILE" | tr -s ' ' '\n' | grep -cv '^\(00\|\)$'; }

# Sends key $1 to the window, held across two presentations or more (a
# press and release in the same pump is a lost tap), and takes shot $2 once
# the game has drawn a few frames since.
PressAndShoot() {
    "$X_WINDOW" press Pelko-Dog "$1" || DesktopFail "could not press $1"
    DesktopWaitMoreFrames "$GAME_FRAMES" 2 20
    "$X_WINDOW" release Pelko-Dog "$1" || DesktopFail "could not release $1"
    DesktopWaitMoreFrames "$GAME_FRAMES" 6 20
    Shot "$2"
}

# Waits up to 10 s for more than $1 non-zero sound bytes in the output.
WaitForSound() {
    local waited=0
    while [ "$(NonSilent)" -le "$1" ] && [ $waited -lt 100 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
}

# SDL's sound device thread ("SDLAudioP..."), running or not.
AudioThreads() { cat /proc/"$GAME_PID"/task/*/comm 2>/dev/null | grep -c '^SDLAudio'; }
waited=0
while [ "$(AudioThreads)" -gt 0 ] && [ $waited -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
done
[ "$(AudioThreads)" = 0 ] || DesktopFail "the sound device stayed open in a silent menu"

Shot menu
silentBefore=$(NonSilent)
PressAndShoot Return play
WaitForSound $((silentBefore + 1000))
changed=$(Difference menu play)
echo "after Enter: $changed of the picture changed; non-zero sound bytes $silentBefore -> $(NonSilent)"
awk -v d="$changed" 'BEGIN { exit !(d > 0.3) }' || DesktopFail "Enter on the menu did not start a game"
[ "$(NonSilent)" -gt $((silentBefore + 1000)) ] || DesktopFail "no sound reached the output"
[ "$(AudioThreads)" -gt 0 ] || DesktopFail "the bark did not open the sound device"

PressAndShoot x back
back=$(Difference menu back)
echo "after X: $back of the picture differs from the menu"
awk -v d="$back" 'BEGIN { exit !(d < 0.2) }' || DesktopFail "X (A) in play did not return to the menu"

"$X_WINDOW" close Pelko-Dog
DesktopWaitExit "$GAME_PID" 20
[ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE"
echo "keys_and_sound: ok"
