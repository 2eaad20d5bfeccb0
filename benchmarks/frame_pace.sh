#!/usr/bin/env bash
# Runs the frame-pace benchmark of the real game in a private Xvfb and
# prints its figures. Usage: frame_pace.sh GAME_EXE BENCH_EXE [FRAMES]
set -u
GAME=$1
BENCH=$2
FRAMES=${3:-1000}
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed (Debian package xvfb)" >&2; exit 1; }
work=$(mktemp -d /tmp/pelko-pace-XXXXXX)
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
"$BENCH" "$GAME" "$FRAMES"
