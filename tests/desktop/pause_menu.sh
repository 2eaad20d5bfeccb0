#!/usr/bin/env bash
# The pause menu, the key overlay and the kept choices in the real window
# under Xvfb: the first start shows the "F1: keys" hint (and only the first);
# every menu item works from the keyboard (Sound, Full screen, Scale, Pause
# on focus loss, Keys: the Keys page, Resume, Quit), Resume and Keys from the
# mouse too; F1
# in play shows the keys and F1 again plays on; what was chosen is kept in
# the game's own choices file and holds at the next start, under the
# settings file and the command line, which win and are never written.
# Usage: pause_menu.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
DESKTOP_NEEDS_XDOTOOL=1
. "$(dirname "$0")/desktop_lib.bash"
command -v import >/dev/null 2>&1 && command -v convert >/dev/null 2>&1 ||
    DesktopSkip "ImageMagick is not installed (Debian package imagemagick)"
DesktopStart
export SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$WORK/config XDG_STATE_HOME=$WORK/state
CHOICES=$XDG_STATE_HOME/pelkodog/choices.ini
CONF=$XDG_CONFIG_HOME/pelkodog/pelkodog.conf
LOG=$WORK/pump.log

StartGame() {
    : >"$LOG"
    PELKODOG_PUMP_LOG=$LOG "$GAME" "$@" 2>"$WORK/game.err" &
    GAME_PID=$!
    DESKTOP_PIDS="$GAME_PID $DESKTOP_PIDS"
    "$X_WINDOW" wait "$TITLE" 10 || DesktopFail "no window titled '$TITLE' for $*"
    DesktopWaitLines "$LOG" 20 10
    DesktopFocusGame "$TITLE"
}
Press() { xdotool key --delay 60 "$@" || DesktopFail "xdotool could not press $*"; }
# Waits up to 5 s for command "$@" to succeed.
WaitFor() {
    local waited=0
    until "$@"; do
        sleep 0.1
        waited=$((waited + 1))
        [ $waited -lt 50 ] || return 1
    done
}
Chose() { grep -qx "$1" "$CHOICES" 2>/dev/null; }
Geometry() { "$X_WINDOW" geometry "$TITLE"; }
SizeIs() { [[ $(Geometry) == "$1"+* ]]; }
# Pixels of colour $1 in the window (ImageMagick's colour syntax), optionally
# only in crop $2 (WxH+X+Y in window pixels).
Pixels() {
    import -window root -crop "$(Geometry)" +repage "$WORK/shot.png"
    [ -z "${2:-}" ] || convert "$WORK/shot.png" -crop "$2" +repage "$WORK/shot.png"
    convert "$WORK/shot.png" -fill black +opaque "$1" -fill white -opaque "$1" \
        -format "%[fx:mean*w*h]" info: | awk '{ printf "%d\n", $1 }'
}
# The gamepad column of the key overlay and of the Keys page is light cyan;
# nothing else is.
OverlayShown() { [ "$(Pixels "rgb(132,255,255)")" -gt 500 ]; }
OverlayGone() { [ "$(Pixels "rgb(132,255,255)")" -lt 50 ]; }
# The notice band's text is pure white over the darkened top of the picture.
HintPixels() { Pixels white "300x45+114+0"; }

# --- the first start: the hint, noted in the choices file.
TITLE=Pelko-Dog
StartGame
WaitFor Chose "keys_hint_shown = yes" || DesktopFail "the first start noted no hint: $(cat "$CHOICES" 2>&1)"
hintAtStart=$(HintPixels)
sleep 5.5  # the hint lasts five seconds
hintLater=$(HintPixels)
echo "first start: $hintAtStart white pixels where the hint goes, $hintLater once it is over"
[ "$hintAtStart" -gt $((hintLater + 300)) ] || DesktopFail "no 'F1: keys' hint at the first start"

# --- every item from the keyboard.
Press p
DesktopWaitTitle "Pelko-Dog (paused)" 5
Press Down Return  # Sound
DesktopWaitTitle "Pelko-Dog (paused) (muted)" 5
WaitFor Chose "mute = yes" || DesktopFail "Sound off was not kept"
TITLE="Pelko-Dog (paused) (muted)"
Press Down Return  # Full screen
WaitFor Chose "fullscreen = yes" || DesktopFail "Full screen was not kept"
Press Return
WaitFor Chose "fullscreen = no" || DesktopFail "Full screen off was not kept"
WaitFor SizeIs 528x660 || DesktopFail "the window is $(Geometry) after full screen off"
Press Down Left  # Scale
WaitFor SizeIs 352x440 || DesktopFail "Scale left: window $(Geometry), not 352x440"
WaitFor Chose "scale = 2" || DesktopFail "Scale was not kept"
Press Right
WaitFor SizeIs 528x660 || DesktopFail "Scale right: window $(Geometry), not 528x660"
Press Left
WaitFor SizeIs 352x440 || DesktopFail "Scale left again: window $(Geometry)"
Press Down Return  # Pause on focus loss
WaitFor Chose "pause_on_focus_loss = no" || DesktopFail "Pause on focus loss off was not kept"
OverlayGone || DesktopFail "the key overlay shows before Keys"
Press Down Return  # Keys
WaitFor OverlayShown || DesktopFail "Keys did not show the Keys page"
Press Escape  # back to the menu, still paused
WaitFor OverlayGone || DesktopFail "Escape did not leave the Keys page"
[ "$("$X_WINDOW" count "$TITLE")" = 1 ] || DesktopFail "leaving the Keys page resumed the game"

# --- the mouse: Keys, then a click back, then Resume (scale 2: picture point
# (x, y) is window point (2x, 2y)).
read -r left top < <(Geometry | sed 's/^[0-9]*x[0-9]*+\([0-9-]*\)+\([0-9-]*\)$/\1 \2/')
Click() {
    xdotool mousemove $((left + 2 * $1)) $((top + 2 * $2)) click 1 || DesktopFail "xdotool could not click"
}
Click 88 126  # Keys
WaitFor OverlayShown || DesktopFail "a click on Keys did not show the Keys page"
Click 88 172  # the page's Back
WaitFor OverlayGone || DesktopFail "a click on Back did not leave the Keys page"
Click 88 60  # Resume
DesktopWaitTitle "Pelko-Dog (muted)" 5
TITLE="Pelko-Dog (muted)"

# --- F1 in play shows the keys over a paused game; F1 again plays on.
Press F1
DesktopWaitTitle "Pelko-Dog (paused) (muted)" 5
TITLE="Pelko-Dog (paused) (muted)"
WaitFor OverlayShown || DesktopFail "F1 did not show the key overlay"
cp "$WORK/shot.png" "$WORK/keys.png"
Press F1
DesktopWaitTitle "Pelko-Dog (muted)" 5
TITLE="Pelko-Dog (muted)"
lines=$(wc -l <"$LOG")
DesktopWaitLines "$LOG" $((lines + 5)) 5
OverlayGone || DesktopFail "the key overlay stayed after F1"

# --- Quit: P, then Up (round to Quit) and Enter.
Press p
DesktopWaitTitle "Pelko-Dog (paused) (muted)" 5
Press Up Return
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "Quit: exit code $EXIT_CODE"
[ ! -s "$WORK/game.err" ] || DesktopFail "the game wrote to stderr: $(cat "$WORK/game.err")"
echo "choices kept: $(grep -v '^;' "$CHOICES" | tr '\n' ' ')"

# --- the second start: the choices hold, no hint.
TITLE="Pelko-Dog (muted)"
StartGame
SizeIs 352x440 || DesktopFail "the kept scale did not hold: window $(Geometry)"
hintAtStart=$(HintPixels)
DesktopFocusElsewhere "$TITLE"
lines=$(wc -l <"$LOG")
DesktopWaitLines "$LOG" $((lines + 30)) 10
[ "$("$X_WINDOW" count "$TITLE")" = 1 ] || DesktopFail "the kept 'pause on focus loss: off' did not hold"
sleep 5
[ "$hintAtStart" -le $(($(HintPixels) + 100)) ] || DesktopFail "the hint showed again at the second start"
"$X_WINDOW" close "$TITLE"
DesktopWaitExit "$GAME_PID" 10

# --- the settings file wins over the choices, and the command line over both;
# the settings file is never written.
mkdir -p "${CONF%/*}"
printf '[window]\nscale = 1\n[sound]\nmute = no\n' >"$CONF"
confBefore=$(md5sum <"$CONF")
TITLE=Pelko-Dog
StartGame
SizeIs 176x220 || DesktopFail "the settings file's scale lost to the choices: window $(Geometry)"
Press p
DesktopWaitTitle "Pelko-Dog (paused)" 5
Press Down Return  # Sound off: kept, though the settings file will win
WaitFor Chose "mute = yes" || DesktopFail "Sound off was not kept under a settings file"
[ "$(md5sum <"$CONF")" = "$confBefore" ] || DesktopFail "the settings file was written"
"$X_WINDOW" close "Pelko-Dog (paused) (muted)"
DesktopWaitExit "$GAME_PID" 10
StartGame --scale 3
SizeIs 528x660 || DesktopFail "--scale 3 lost to the settings file or the choices: window $(Geometry)"
"$X_WINDOW" close "$TITLE"
DesktopWaitExit "$GAME_PID" 10
[ "$(md5sum <"$CONF")" = "$confBefore" ] || DesktopFail "the settings file was written"
Chose "scale = 2" || DesktopFail "the choices file lost the kept scale"
cp "$WORK/keys.png" "$2/desktop-keys.png" 2>/dev/null
echo "pause_menu: ok"
