#!/usr/bin/env bash
# Pause in the real window under Xvfb: P pauses (the title says so, no frame
# starts, the tick count stands still, the process sleeps, the window shows
# "PAUSED" in yellow over the dimmed frame) and P resumes one frame period
# later in the game's time, and so does a second pause, which Enter ends
# (the pause menu's Resume) without reaching the game, and a third, whose
# Down, held on past a click on Resume and repeating, never reaches it; the
# Pause key does the same; losing the focus pauses and getting it back does
# not resume; --no-pause-on-focus-loss plays on; a close request and SIGTERM
# end a paused game with exit code 0.
# Usage: pause.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
DESKTOP_NEEDS_XDOTOOL=1
. "$(dirname "$0")/desktop_lib.bash"
command -v import >/dev/null 2>&1 && command -v convert >/dev/null 2>&1 && command -v compare >/dev/null 2>&1 ||
    DesktopSkip "ImageMagick is not installed (Debian package imagemagick)"
DesktopStart
LOG=$WORK/pump.log
export PELKODOG_PUMP_LOG=$LOG

Lines() { wc -l <"$LOG"; }
# Pure yellow pixels in the window: only the pause picture's "PAUSED" has them.
YellowPixels() {
    import -window root -crop "$("$X_WINDOW" geometry "$1")" +repage "$WORK/shot.png"
    convert "$WORK/shot.png" -fill black +opaque "rgb(255,255,0)" -fill white -opaque "rgb(255,255,0)" \
        -format "%[fx:mean*w*h]" info: | awk '{ printf "%d\n", $1 }'
}
# Starts the game with arguments $@ and waits until it has drawn 20 frames.
StartGame() {
    : >"$LOG"
    "$GAME" "$@" 2>"$WORK/game.err" &
    GAME_PID=$!
    DESKTOP_PIDS="$GAME_PID $DESKTOP_PIDS"
    "$X_WINDOW" wait Pelko-Dog 10 || DesktopFail "no window"
    DesktopWaitLines "$LOG" 20 10
    DesktopFocusGame
}
# Presses key $1 (an X keysym) in the focused window and waits for title $2.
PressFor() {
    xdotool key "$1" || DesktopFail "xdotool could not press $1"
    DesktopWaitTitle "$2" 5
}
# The tick count of the first frame after pump line $1 (the last one before
# a resume) must lie within 500 ms of that line's: the pause took no time.
CheckTickAcross() {
    local before after
    DesktopWaitLines "$LOG" "$1" 5
    before=$(sed -n "$1p" "$LOG" | awk '{ print $2 }')
    after=$(sed -n "$(($1 + 1))p" "$LOG" | awk '{ print $2 }')
    echo "$2: tick count before $before, at the next frame $after"
    [ $((after - before)) -gt 0 ] && [ $((after - before)) -lt 500 ] ||
        DesktopFail "the tick count moved by $((after - before)) ms across $2"
}
# Pixels of the window that differ from the menu picture menu.png, outside
# the rows of the chase animation (115 to 128 of the frame, scaled by 3).
FromMenu() {
    local geometry band total=0 differing
    geometry=$("$X_WINDOW" geometry Pelko-Dog)
    import -window root -crop "$geometry" +repage "$WORK/now.png"
    for band in 528x345+0+0 528x273+0+387; do
        convert "$WORK/now.png" -crop "$band" +repage "$WORK/now-band.png"
        convert "$WORK/menu.png" -crop "$band" +repage "$WORK/menu-band.png"
        differing=$(compare -metric AE -fuzz 3% "$WORK/now-band.png" "$WORK/menu-band.png" null: 2>&1)
        total=$((total + ${differing%%.*}))
    done
    echo "$total"
}

StartGame
[ "$(YellowPixels Pelko-Dog)" -lt 100 ] || DesktopFail "yellow pixels before the pause"
PressFor p "Pelko-Dog (paused)"
linesPaused=$(Lines)
cpuBefore=$(DesktopCpuMicros "$GAME_PID")
wallBefore=$(date +%s%N)
sleep 3  # the time the game must stand still
cpuAfter=$(DesktopCpuMicros "$GAME_PID")
wallAfter=$(date +%s%N)
yellow=$(YellowPixels "Pelko-Dog (paused)")
cp "$WORK/shot.png" "$2/desktop-paused.png" 2>/dev/null
cpuPercent=$(awk -v c=$((cpuAfter - cpuBefore)) -v w=$(((wallAfter - wallBefore) / 1000)) 'BEGIN { printf "%.2f", 100 * c / w }')
echo "paused: $((cpuAfter - cpuBefore)) us of CPU in $(((wallAfter - wallBefore) / 1000)) us ($cpuPercent% of a core); $yellow yellow pixels"
[ "$(Lines)" = "$linesPaused" ] || DesktopFail "frames ran while paused"
awk -v p="$cpuPercent" 'BEGIN { exit !(p < 2) }' || DesktopFail "the paused game used $cpuPercent% of a core"
[ "$yellow" -ge 1000 ] || DesktopFail "no PAUSED on the window ($yellow yellow pixels)"

PressFor p Pelko-Dog
CheckTickAcross "$linesPaused" "a 3 s pause"
DesktopWaitLines "$LOG" $((linesPaused + 5)) 5
[ "$(YellowPixels Pelko-Dog)" -lt 100 ] || DesktopFail "PAUSED still shown after resuming"

# A second pause costs no time either, the first one's included; and keys
# pressed on the paused menu never reach the game: Enter chooses the pause
# menu's first item, Resume (in the game's menu it would start a game), and
# Down, pressed while paused, repeating after the pause and let go, only
# moves the pause menu's highlight (the game's menu moves on a release).
import -window root -crop "$("$X_WINDOW" geometry Pelko-Dog)" +repage "$WORK/menu.png"
PressFor p "Pelko-Dog (paused)"
linesPaused=$(Lines)
sleep 1  # the time the game must stand still
PressFor Return Pelko-Dog
CheckTickAcross "$linesPaused" "a second pause"
PressFor p "Pelko-Dog (paused)"
linesPaused=$(Lines)
xdotool keydown Down || DesktopFail "xdotool could not press Down"
sleep 1
# Resumed by a click on Resume (a key pressed would end Down's repeats), Down
# still held repeats into the game's time before it is let go: the menu
# moves on a release.
read -r width left top < <("$X_WINDOW" geometry "Pelko-Dog (paused)" | sed 's/^\([0-9]*\)x[0-9]*+\([0-9-]*\)+\([0-9-]*\)$/\1 \2 \3/')
scale=$((width / 176))
xdotool mousemove $((left + scale * 88)) $((top + scale * 60)) click 1 || DesktopFail "xdotool could not click"
DesktopWaitTitle Pelko-Dog 5
sleep 0.5
xdotool keyup Down || DesktopFail "xdotool could not let go of Down"
CheckTickAcross "$linesPaused" "a third pause"
DesktopWaitLines "$LOG" $(($(Lines) + 15)) 5  # frames enough to act on the release
fromMenu=$(FromMenu)
echo "after Enter and Down on the paused menu: $fromMenu pixels differ from the menu"
[ "$fromMenu" = 0 ] || DesktopFail "a key pressed while paused reached the game ($fromMenu pixels of the menu changed)"

# The Pause key toggles too.
PressFor Pause "Pelko-Dog (paused)"
PressFor Pause Pelko-Dog

# Focus loss pauses; focus regained does not resume.
DesktopFocusElsewhere Pelko-Dog
DesktopWaitTitle "Pelko-Dog (paused)" 5
linesPaused=$(Lines)
DesktopFocusGame "Pelko-Dog (paused)"
sleep 1  # nothing to wait for: the game must stay paused
[ "$("$X_WINDOW" count "Pelko-Dog (paused)")" = 1 ] || DesktopFail "focus regained resumed the game"
[ "$(Lines)" = "$linesPaused" ] || DesktopFail "frames ran after the focus came back"
PressFor p Pelko-Dog

# A close request ends a paused game.
PressFor p "Pelko-Dog (paused)"
"$X_WINDOW" close "Pelko-Dog (paused)" || DesktopFail "could not ask the window to close"
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE after closing the paused window"
[ ! -s "$WORK/game.err" ] || DesktopFail "the game wrote to stderr: $(cat "$WORK/game.err")"

# So does SIGTERM.
StartGame
PressFor p "Pelko-Dog (paused)"
kill -TERM "$GAME_PID"
DesktopWaitExit "$GAME_PID" 5
[ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE after SIGTERM while paused"

# With --no-pause-on-focus-loss the game plays on in the background.
StartGame --no-pause-on-focus-loss
DesktopFocusElsewhere Pelko-Dog
lines=$(Lines)
DesktopWaitLines "$LOG" $((lines + 30)) 10
[ "$("$X_WINDOW" count Pelko-Dog)" = 1 ] || DesktopFail "paused on focus loss despite --no-pause-on-focus-loss"
"$X_WINDOW" close Pelko-Dog
DesktopWaitExit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "exit code $EXIT_CODE"
echo "pause: ok"
