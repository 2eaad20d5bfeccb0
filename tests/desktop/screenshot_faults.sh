#!/usr/bin/env bash
# F12 in the real window with a hostile user-dirs.dirs (a FIFO, a link to
# /dev/zero or /dev/urandom): the game never waits on it and never reads it
# without end; the shot goes to ~/Pictures at once, one line names the file
# and the reason, and the frames keep their pace. Then the game is ended
# while a shot is still being written: the shot is finished
# first, whole, and nothing else is left in the folder.
# Usage: screenshot_faults.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
DESKTOP_NEEDS_XDOTOOL=1
. "$(dirname "$0")/desktop_lib.bash"
DesktopStart

# Runs the game with HOME $1 (and any further options), presses F12 once,
# and waits for the line that says where the shot went.
ShootOnce() {
    local home=$1
    shift
    : >"$WORK/pump.log"
    HOME=$home XDG_CONFIG_HOME= XDG_DATA_HOME= PELKODOG_PUMP_LOG=$WORK/pump.log "$GAME" "$@" 2>"$WORK/shots.err" &
    GAME_PID=$!
    DESKTOP_PIDS="$GAME_PID $DESKTOP_PIDS"
    "$X_WINDOW" wait Pelko-Dog 10 || DesktopFail "no window"
    DesktopWaitLines "$WORK/pump.log" 20 10
    DesktopFocusGame
    xdotool key F12
    local waited=0
    while ! grep -q 'screenshot saved' "$WORK/shots.err"; do
        sleep 0.05
        waited=$((waited + 1))
        [ $waited -lt 60 ] || DesktopFail "no shot within 3 s: $(cat "$WORK/shots.err")"
    done
    # The frames went on while the shot was taken: 20 more pumps in 2 s.
    DesktopWaitLines "$WORK/pump.log" $(($(wc -l <"$WORK/pump.log") + 20)) 2
}

EndGame() {
    "$X_WINDOW" close Pelko-Dog
    DesktopWaitExit "$GAME_PID" 10
    [ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE"
}

for kind in fifo zero urandom; do
    home=$WORK/home-$kind
    mkdir -p "$home/.config" "$home/Pictures"
    dirs=$home/.config/user-dirs.dirs
    case $kind in
    fifo) mkfifo "$dirs" ;;
    zero) ln -s /dev/zero "$dirs" ;;
    urandom) ln -s /dev/urandom "$dirs" ;;
    esac
    ShootOnce "$home"
    EndGame
    grep -qx "pelkodog: cannot read $dirs: not a regular file" "$WORK/shots.err" ||
        DesktopFail "$kind: no line naming user-dirs.dirs: $(cat "$WORK/shots.err")"
    [ "$(ls "$home/Pictures" | grep -c '^pelkodog-.*\.png$')" = 1 ] || DesktopFail "$kind: no shot in ~/Pictures"
    echo "$kind: $(grep -c . "$WORK/shots.err") lines, shot in ~/Pictures"
done

# Closing the window right after F12: the shot is written whole
# before the game ends, and no temporary stays.
home=$WORK/home-late
mkdir -p "$home/Pictures"
HOME=$home XDG_CONFIG_HOME= XDG_DATA_HOME= "$GAME" 2>"$WORK/late.err" &
GAME_PID=$!
DESKTOP_PIDS="$GAME_PID $DESKTOP_PIDS"
"$X_WINDOW" wait Pelko-Dog 10 || DesktopFail "no window"
sleep 0.5
DesktopFocusGame
xdotool key F12
"$X_WINDOW" close Pelko-Dog
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE: $(cat "$WORK/late.err")"
grep -q "screenshot saved to $home/Pictures/pelkodog-" "$WORK/late.err" ||
    DesktopFail "the shot was not finished: $(cat "$WORK/late.err")"
left=$(ls -A "$home/Pictures")
[ "$(echo "$left" | grep -c '^pelkodog-.*\.png$')" = 1 ] && [ "$(echo "$left" | wc -l)" = 1 ] ||
    DesktopFail "the folder holds: $left"
if command -v identify >/dev/null 2>&1; then
    size=$(identify -format "%wx%h" "$home/Pictures/$left") || DesktopFail "the shot is not a whole PNG"
    [ "$size" = 528x660 ] || DesktopFail "the shot is $size, not 528x660"
fi
echo "screenshot_faults: ok"
