#!/usr/bin/env bash
# The system calls a frame of a program in a private Xvfb (the game, or the
# idle-window floor), counted with strace -c -f over SECONDS in the menu and
# SECONDS in play (Return sent to the window in between), the frames from
# its presentation log (PELKODOG_FRAME_LOG). Prints name=value lines.
# Usage: syscalls.sh PROGRAM [SECONDS]
# SYSCALLS_KEEP=PREFIX keeps strace's tables as PREFIX.menu and PREFIX.play.
# SYSCALLS_SETTLE=N counts from the Nth presentation on (60 by default):
# 200, six seconds in, is past the sound device's closing in a silent menu.
set -u
PROGRAM=$1
SECONDS_EACH=${2:-5}
command -v strace >/dev/null 2>&1 || { echo "strace is not installed (Debian package strace)" >&2; exit 1; }
work=$(mktemp -d /tmp/pelko-syscalls-XXXXXX)
g++ -O1 -o "$work/x_window" "$(dirname "$0")/../tests/desktop/x_window.cpp" -lX11 ||
    { echo "cannot build the X tool (Debian package libx11-dev)" >&2; rm -rf "$work"; exit 1; }
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
program=""
trap 'kill $program 2>/dev/null; wait $program 2>/dev/null; kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY
mkdir -m 700 "$work/run" "$work/data"
PELKODOG_FRAME_LOG=$work/frames.log XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data "$PROGRAM" >/dev/null 2>&1 &
program=$!
# Past the start: the loading and the first frames are not counted.
settle=${SYSCALLS_SETTLE:-60}
for _ in $(seq $((settle / 3 + 80))); do
    [ "$({ wc -l <"$work/frames.log"; } 2>/dev/null || echo 0)" -ge "$settle" ] && break
    sleep 0.1
done
# Counts over one phase: calls a frame.
Phase() {
    local name=$1 before after calls
    before=$(wc -l <"$work/frames.log")
    timeout -s INT "$SECONDS_EACH" strace -c -f -p "$program" -o "$work/$name.strace" 2>/dev/null
    after=$(wc -l <"$work/frames.log")
    [ -n "${SYSCALLS_KEEP:-}" ] && cp "$work/$name.strace" "$SYSCALLS_KEEP.$name"
    calls=$(awk '$NF == "total" { print $(NF - 2) }' "$work/$name.strace")
    awk -v calls="${calls:-0}" -v frames=$((after - before)) -v name="$name" \
        'BEGIN { if (frames > 0) printf "%s_syscalls_per_frame=%.2f\n", name, calls / frames }'
}
Phase menu
"$work/x_window" key Pelko-Dog Return >/dev/null 2>&1 || true
sleep 1
Phase play
