#!/usr/bin/env bash
# The settings file of the real game, case by case: a good file sets the
# scale and mute; a bad line gives one warning naming the file and line and
# the rest still counts; a missing file is no error; the command line wins
# over the file; a settings file that is a FIFO, a device, a folder, a link
# loop or too large gives one line and the game starts; a key bound in the
# file moves the menu and the key it replaced no longer does.
# Usage: settings.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
DESKTOP_NEEDS_XDOTOOL=1
. "$(dirname "$0")/desktop_lib.bash"
command -v import >/dev/null 2>&1 && command -v compare >/dev/null 2>&1 ||
    DesktopSkip "ImageMagick is not installed (Debian package imagemagick)"
DesktopStart
export XDG_CONFIG_HOME=$WORK/config
CONF=$XDG_CONFIG_HOME/pelkodog/pelkodog.conf
mkdir -p "${CONF%/*}"

# Starts the game with the settings text $1 (NONE: no file) and arguments
# after it, and waits for window $TITLE and 20 frames.
StartWith() {
    rm -f "$CONF"
    [ "$1" = NONE ] || printf '%b' "$1" >"$CONF"
    shift
    : >"$WORK/pump.log"
    PELKODOG_PUMP_LOG=$WORK/pump.log "$GAME" "$@" 2>"$WORK/game.err" &
    GAME_PID=$!
    DESKTOP_PIDS="$GAME_PID $DESKTOP_PIDS"
    "$X_WINDOW" wait "$TITLE" 10 || DesktopFail "no window titled '$TITLE'"
    DesktopWaitLines "$WORK/pump.log" 20 10
}
StopGame() {
    "$X_WINDOW" close "$TITLE"
    DesktopWaitExit "$GAME_PID" 10
    [ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE"
}

# settings | arguments | window title | window size | stderr
while IFS='|' read -r settings arguments title size warning; do
    TITLE=$title
    # shellcheck disable=SC2086
    StartWith "$settings" $arguments
    geometry=$("$X_WINDOW" geometry "$TITLE")
    said=$(cat "$WORK/game.err")
    StopGame
    echo "settings '$settings' $arguments: window $geometry, stderr '$said'"
    [[ $geometry == "$size"+* ]] || DesktopFail "window $geometry, not $size"
    [ "$said" = "$(printf '%b' "${warning//CONF/$CONF}")" ] || DesktopFail "stderr said '$said'"
done <<'CASES'
[window]\nscale = 2\n[sound]\nmute = yes\n||Pelko-Dog (muted)|352x440|
[window]\nscale = 99\nscale = 2\n||Pelko-Dog|352x440|pelkodog: CONF:2: scale wants a whole number from 1 to 16; line ignored
; nothing here\n[window]\nwhat is this\nfullscreen = no\n[keys]\nup = Nosuchkey\n||Pelko-Dog|528x660|pelkodog: CONF:3: not a 'name = value' line; line ignored\npelkodog: CONF:6: no key called 'Nosuchkey'; line ignored
NONE||Pelko-Dog|528x660|
[window]\nscale = 2\n[sound]\nmute = no\n|--scale 1 --mute|Pelko-Dog (muted)|176x220|
CASES

# A settings file that is no regular file, or too large, never holds the
# game up: it starts at once with one line naming the file and the reason.
# (An unreadable file is tried in the unit tests, as another user when
# they run as root, whom file modes do not stop.)
TITLE=Pelko-Dog
while IFS='|' read -r kind reason; do
    rm -rf "$CONF"
    case $kind in
    fifo) mkfifo "$CONF" ;;
    zero) ln -s /dev/zero "$CONF" ;;
    urandom) ln -s /dev/urandom "$CONF" ;;
    folder) mkdir "$CONF" ;;
    loop) ln -s "$CONF.b" "$CONF" && ln -sf "$CONF" "$CONF.b" ;;
    huge) head -c $((5 * 1024 * 1024)) /dev/zero | tr '\0' ';' >"$CONF" ;;
    esac
    : >"$WORK/pump.log"
    PELKODOG_PUMP_LOG=$WORK/pump.log "$GAME" 2>"$WORK/game.err" &
    GAME_PID=$!
    DESKTOP_PIDS="$GAME_PID $DESKTOP_PIDS"
    "$X_WINDOW" wait "$TITLE" 10 || DesktopFail "settings file a $kind: no window within 10 s"
    DesktopWaitLines "$WORK/pump.log" 5 10
    StopGame
    [ "$(cat "$WORK/game.err")" = "pelkodog: $CONF: $reason; no settings read" ] ||
        DesktopFail "settings file a $kind: stderr said '$(cat "$WORK/game.err")'"
    rm -rf "$CONF" "$CONF.b"
done <<'CASES'
fifo|a FIFO, not a regular file
zero|a device, not a regular file
urandom|a device, not a regular file
folder|a folder, not a file
loop|a loop of symbolic links
huge|larger than the limit of 4 MB
CASES
echo "settings: a FIFO, the devices, a folder, a link loop and a huge file: each one line, the game started"

# Down moved to S: S moves the menu's highlight, Down no longer does.
TITLE=Pelko-Dog
StartWith '[keys]\ndown = S\n'
DesktopFocusGame
geometry=$("$X_WINDOW" geometry Pelko-Dog)
# The menu's items, below the chase animation.
Items() { import -window root -crop "$geometry" +repage "$WORK/full.png" && convert "$WORK/full.png" -crop 528x273+0+387 +repage "$WORK/$1.png"; }
Differs() { [ "$(compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1)" != 0 ]; }
Items before
xdotool key --delay 100 Down
lines=$(wc -l <"$WORK/pump.log")
DesktopWaitLines "$WORK/pump.log" $((lines + 10)) 5  # ten frames later
Items after-down
! Differs before after-down || DesktopFail "Down still moves the menu"
xdotool key --delay 100 s
waited=0
until Items after-s && Differs before after-s; do
    waited=$((waited + 1))
    [ $waited -lt 30 ] || DesktopFail "S bound to Down did not move the menu"
    sleep 0.1
done
StopGame
echo "settings: ok"
