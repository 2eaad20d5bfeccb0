#!/usr/bin/env bash
# How long F12 holds up the frames: the real game in a private Xvfb large
# enough for every scale, SHOTS screenshots one a second at each scale, the
# presentations logged (PELKODOG_FRAME_LOG). Prints, a line a scale, the
# picture's size, the median period between presentations and the longest
# one in the second after each F12 (the stall), as name=value pairs. It
# reports and never fails on the figures.
# Usage: screenshot_stall.sh GAME_EXE [SHOTS [SCALE...]]   (scales: 3 8 16)
set -u
GAME=$1
SHOTS=${2:-5}
shift $(($# >= 2 ? 2 : $#))
SCALES=${*:-3 8 16}
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed (Debian package xvfb)" >&2; exit 1; }
command -v xdotool >/dev/null 2>&1 || { echo "xdotool is not installed (Debian package xdotool)" >&2; exit 1; }
work=$(mktemp -d /tmp/pelko-stall-XXXXXX)
g++ -O1 -o "$work/x_window" "$(dirname "$0")/../tests/desktop/x_window.cpp" -lX11 ||
    { echo "cannot build the X tool (Debian package libx11-dev)" >&2; rm -rf "$work"; exit 1; }
# 176 x 16 by 220 x 16 fits.
Xvfb -displayfd 3 -screen 0 2900x3600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
game=""
trap '[ -n "$game" ] && kill $game 2>/dev/null; kill $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY

for scale in $SCALES; do
    home=$work/home-$scale
    mkdir -p "$home/Pictures"
    : >"$work/frames.log"
    : >"$work/shots.log"
    HOME=$home XDG_CONFIG_HOME= XDG_DATA_HOME= PELKODOG_FRAME_LOG=$work/frames.log \
        "$GAME" --scale "$scale" 2>"$work/game.err" &
    game=$!
    "$work/x_window" wait Pelko-Dog 10 || { echo "scale $scale: no window" >&2; exit 1; }
    sleep 2  # past loading and the first menu frames
    id=$(xdotool search --name '^Pelko-Dog$' | head -n 1)
    xdotool windowfocus --sync "$id" 2>/dev/null
    for _ in $(seq "$SHOTS"); do
        date +%s%N >>"$work/shots.log"
        "$work/x_window" key Pelko-Dog F12
        sleep 1
    done
    for _ in $(seq 100); do
        [ "$(grep -c 'screenshot saved' "$work/game.err")" -ge "$SHOTS" ] && break
        sleep 0.1
    done
    "$work/x_window" close Pelko-Dog
    wait "$game"
    game=""
    saved=$(grep -c 'screenshot saved' "$work/game.err")
    size=unknown
    if command -v identify >/dev/null 2>&1; then
        first=$(ls "$home/Pictures" | head -n 1)
        [ -n "$first" ] && size=$(identify -format "%wx%h" "$home/Pictures/$first")
    fi
    # The frame log holds CLOCK_MONOTONIC microseconds; the presses are on
    # the real-time clock: take both to periods. The second after each press
    # is where a stall shows; the median is over the whole run after 2 s.
    python3 - "$work/frames.log" "$work/shots.log" "$scale" "$saved" "$size" <<'EOF'
import statistics, sys, time
frames = [int(line.split()[0]) for line in open(sys.argv[1]) if line.strip()]
offset = time.clock_gettime_ns(time.CLOCK_REALTIME) // 1000 - time.clock_gettime_ns(time.CLOCK_MONOTONIC) // 1000
presses = [int(line) // 1000 - offset for line in open(sys.argv[2]) if line.strip()]
periods = [(b - a, b) for a, b in zip(frames, frames[1:])]
steady = [p for p, at in periods if at > frames[0] + 2000000]
stalls = []
for press in presses:
    after = [p for p, at in periods if press <= at <= press + 1000000]
    if after:
        stalls.append(max(after))
print("scale=%s shots=%s picture=%s median_period_ms=%.1f longest_after_f12_ms=%s worst_ms=%.1f" % (
    sys.argv[3], sys.argv[4], sys.argv[5], statistics.median(steady) / 1000 if steady else 0,
    ",".join("%.0f" % (s / 1000) for s in stalls), max(stalls) / 1000 if stalls else 0))
EOF
done
