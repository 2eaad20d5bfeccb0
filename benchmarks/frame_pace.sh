#!/usr/bin/env bash
# Runs the desktop benchmark of the real game in a private Xvfb and prints
# its figures (name=value lines): the menu and then a game, each measured
# for SECONDS, in the default window or one resized to SIZE (for example
# 1024x768, the whole screen).
# Usage: frame_pace.sh GAME_EXE BENCH_EXE [SECONDS [SIZE]]
set -u
GAME=$1
BENCH=$2
SECONDS_EACH=${3:-30}
SIZE=${4:-default}
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed (Debian package xvfb)" >&2; exit 1; }
command -v xdotool >/dev/null 2>&1 || { echo "xdotool is not installed (Debian package xdotool)" >&2; exit 1; }
work=$(mktemp -d /tmp/pelko-pace-XXXXXX)
# The desktop tests' X tool sends the window its keys.
g++ -O1 -o "$work/x_window" "$(dirname "$0")/../tests/desktop/x_window.cpp" -lX11 ||
    { echo "cannot build the X tool (Debian package libx11-dev)" >&2; rm -rf "$work"; exit 1; }
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY
window='$(xdotool search --name "^Pelko-Dog$" | head -n 1)'
resize=""
if [ "$SIZE" != default ]; then
    resize="xdotool windowmove $window 0 0 windowsize $window ${SIZE%x*} ${SIZE#*x}"
fi
# Start on the menu's first item, PLAY GAME.
play="$work/x_window key Pelko-Dog Return"
echo "window=$SIZE"
"$BENCH" "$GAME" "$SECONDS_EACH" "$resize" "$play"
