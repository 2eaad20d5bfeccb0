# Shared by the desktop tests (sourced, so not a test itself): a private Xvfb, the x_window tool
# (the build's pelko-x-window, named by PELKO_X_WINDOW; built into a temporary
# folder when a test runs by hand without it), a private runtime folder for the game's
# lock, the player's folders inside it, waits on the game's own frame log,
# and clean-up of everything started. Sets DISPLAY, WORK, X_WINDOW.

DesktopSkip() {
    echo "skipped: $*"
    exit 77
}

DesktopFail() {
    echo "FAIL: $*" >&2
    # What the copies of the game wrote (a sanitizer's report, for one).
    local log
    for log in "${WORK:-/nonexistent}"/*.err; do
        [ -s "$log" ] || continue
        echo "--- $(basename "$log"):" >&2
        tail -n 40 "$log" >&2
    done
    exit 1
}

DesktopCleanup() {
    local pid killer
    for pid in ${DESKTOP_PIDS:-}; do
        kill "$pid" 2>/dev/null
        kill -CONT "$pid" 2>/dev/null  # a stopped one would never take the signal
    done
    # One stuck in a call that the signal does not end (an open of a FIFO
    # that a fault made blocking) is killed after 5 s, so that the failing
    # test ends within seconds.
    [ -z "${DESKTOP_PIDS:-}" ] || { sleep 5; kill -9 ${DESKTOP_PIDS}; } >/dev/null 2>&1 &
    killer=$!
    for pid in ${DESKTOP_PIDS:-}; do
        wait "$pid" 2>/dev/null
    done
    kill "$killer" 2>/dev/null
    [ -n "${WORK:-}" ] && rm -rf "$WORK"
}

# Starts Xvfb on a free display number (a screen of DESKTOP_SCREEN, default
# 1024x768) and finds (or builds) the X tool.
DesktopStart() {
    command -v Xvfb >/dev/null 2>&1 || DesktopSkip "Xvfb is not installed (Debian package xvfb)"
    [ -n "${PELKO_X_WINDOW:-}" ] || command -v g++ >/dev/null 2>&1 || DesktopSkip "g++ is not installed"
    [ -z "${DESKTOP_NEEDS_XDOTOOL:-}" ] || command -v xdotool >/dev/null 2>&1 ||
        DesktopSkip "xdotool is not installed (Debian package xdotool)"
    WORK=$(mktemp -d /tmp/pelko-desktop-XXXXXX)
    trap DesktopCleanup EXIT
    if [ -n "${PELKO_X_WINDOW:-}" ]; then
        [ -x "$PELKO_X_WINDOW" ] || DesktopFail "PELKO_X_WINDOW=$PELKO_X_WINDOW is not a program (build pelko-x-window)"
        X_WINDOW=$PELKO_X_WINDOW
    else
        if ! g++ -O1 -o "$WORK/x_window" "$(dirname "${BASH_SOURCE[0]}")/x_window.cpp" -lX11 2>"$WORK/gxx.log"; then
            cat "$WORK/gxx.log" >&2
            DesktopSkip "cannot build the X tool (Debian package libx11-dev)"
        fi
        X_WINDOW=$WORK/x_window
    fi
    # -noreset: the server stays up when its last client leaves (a killed
    # copy, or the gap between two short x_window calls), so a connection
    # made in that gap never meets a server in the middle of its reset.
    Xvfb -displayfd 3 -screen 0 "${DESKTOP_SCREEN:-1024x768}x24" -nolisten tcp -noreset 3>"$WORK/display" 2>"$WORK/xvfb.log" &
    DESKTOP_PIDS="$!"
    local waited=0
    while [ ! -s "$WORK/display" ]; do
        sleep 0.1
        waited=$((waited + 1))
        [ $waited -lt 100 ] || DesktopFail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
    done
    export DISPLAY=":$(head -n 1 "$WORK/display")"
    unset WAYLAND_DISPLAY
    # The game's lock and socket go here, away from any copy the user runs.
    mkdir -m 0700 "$WORK/run"
    export XDG_RUNTIME_DIR=$WORK/run
    # The player's own high-score file stays out of the tests.
    export HOME=$WORK/home XDG_DATA_HOME=$WORK/data
    DesktopPastFirstStart "$HOME"
}

# Not the first start for a game with home folder $1: the first start's
# "F1: keys" hint over the picture would stand in the way of tests that
# compare the window with the game's frames (the hint's own test gives the
# game a state folder of its own).
DesktopPastFirstStart() {
    mkdir -p -m 0700 "$1/.local/state/pelkodog"
    printf '[choices]\nkeys_hint_shown = yes\n' >"$1/.local/state/pelkodog/choices.ini"
}

# Starts the game in the background: GAME_PID; its stderr goes to file $1
# and its frame log (one line per presentation) to GAME_FRAMES, $1 with
# .frames in place of .err.
DesktopStartGame() {
    GAME_FRAMES=${1%.err}.frames
    : >"$GAME_FRAMES"
    PELKODOG_FRAME_LOG=$GAME_FRAMES "$GAME" 2>"$1" &
    GAME_PID=$!
    DESKTOP_PIDS="$GAME_PID $DESKTOP_PIDS"
}

# Presentations in frame log $1 so far.
DesktopFrameCount() {
    wc -l <"$1"
}

# Waits until frame log $1 holds at least $2 presentations, for at most $3
# seconds; fails the test on timeout or when the game has ended.
DesktopWaitFrames() {
    local log=$1 count=$2 limit=$3 waited=0
    while [ "$(DesktopFrameCount "$log")" -lt "$count" ]; do
        [ -z "${GAME_PID:-}" ] || kill -0 "$GAME_PID" 2>/dev/null ||
            DesktopFail "the game ended after $(DesktopFrameCount "$log") of $count presentations"
        sleep 0.05
        waited=$((waited + 1))
        [ $waited -lt $((limit * 20)) ] ||
            DesktopFail "only $(DesktopFrameCount "$log") of $count presentations within $limit s"
    done
}

# Waits for $2 more presentations in frame log $1 than it holds now.
DesktopWaitMoreFrames() {
    DesktopWaitFrames "$1" $(($(DesktopFrameCount "$1") + $2)) "$3"
}

# Waits up to $2 seconds for process $1 to end; its exit code in EXIT_CODE.
DesktopWaitExit() {
    local pid=$1 limit=$2 waited=0
    while kill -0 "$pid" 2>/dev/null; do
        sleep 0.1
        waited=$((waited + 1))
        if [ $waited -ge $((limit * 10)) ]; then
            kill -9 "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
            EXIT_CODE=timeout
            return
        fi
    done
    wait "$pid"
    EXIT_CODE=$?
}

# The X window id of the game's window titled $1 (default Pelko-Dog).
DesktopWindowId() {
    local title
    title=$(printf '%s' "${1:-Pelko-Dog}" | sed 's/[][()^$.*+?|\\]/\\&/g')
    xdotool search --name "^$title\$" 2>/dev/null | head -n 1
}

# Gives the game's window the keyboard focus, as a click on it would.
DesktopFocusGame() {
    local id
    id=$(DesktopWindowId "${1:-Pelko-Dog}")
    [ -n "$id" ] || DesktopFail "no game window to focus"
    xdotool windowfocus --sync "$id" || DesktopFail "could not focus the game's window"
}

# Takes the keyboard focus from the game's window titled $1.
DesktopFocusElsewhere() {
    "$X_WINDOW" unfocus "${1:-Pelko-Dog}" || DesktopFail "could not take the focus away"
}

# Waits up to $2 seconds for the game's window to carry title $1.
DesktopWaitTitle() {
    "$X_WINDOW" wait "$1" "$2" || DesktopFail "the window's title did not become '$1' within $2 s"
}

# The CPU time process $1 has used so far, in microseconds (from its
# scheduler statistics, which count nanoseconds).
DesktopCpuMicros() {
    awk '{ printf "%d\n", $1 / 1000 }' "/proc/$1/schedstat"
}

# Waits up to $3 seconds until file $1 has more than $2 lines.
DesktopWaitLines() {
    local file=$1 count=$2 limit=$3 waited=0
    while [ "$({ wc -l <"$file"; } 2>/dev/null || echo 0)" -le "$count" ]; do
        sleep 0.05
        waited=$((waited + 1))
        [ $waited -lt $((limit * 20)) ] || DesktopFail "$file did not grow past $count lines within $limit s"
    done
}
