# Shared by the desktop tests (sourced, so not a test itself): a private Xvfb, the x_window tool
# built into a temporary folder, a private runtime folder for the game's
# lock, and clean-up of everything started. Sets DISPLAY, WORK, X_WINDOW.

DesktopSkip() {
    echo "skipped: $*"
    exit 77
}

DesktopFail() {
    echo "FAIL: $*" >&2
    exit 1
}

DesktopCleanup() {
    local pid
    for pid in ${DESKTOP_PIDS:-}; do
        kill "$pid" 2>/dev/null
    done
    for pid in ${DESKTOP_PIDS:-}; do
        wait "$pid" 2>/dev/null
    done
    [ -n "${WORK:-}" ] && rm -rf "$WORK"
}

# Starts Xvfb on a free display number and builds the X tool.
DesktopStart() {
    command -v Xvfb >/dev/null 2>&1 || DesktopSkip "Xvfb is not installed (Debian package xvfb)"
    command -v g++ >/dev/null 2>&1 || DesktopSkip "g++ is not installed"
    WORK=$(mktemp -d /tmp/pelko-desktop-XXXXXX)
    trap DesktopCleanup EXIT
    if ! g++ -O1 -o "$WORK/x_window" "$(dirname "${BASH_SOURCE[0]}")/x_window.cpp" -lX11 2>"$WORK/gxx.log"; then
        cat "$WORK/gxx.log" >&2
        DesktopSkip "cannot build the X tool (Debian package libx11-dev)"
    fi
    X_WINDOW=$WORK/x_window
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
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
}

# Starts the game in the background: GAME_PID; its stderr goes to file $1.
DesktopStartGame() {
    "$GAME" 2>"$1" &
    GAME_PID=$!
    DESKTOP_PIDS="$GAME_PID $DESKTOP_PIDS"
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
