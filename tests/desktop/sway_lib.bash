# Shared by the Wayland tests (sourced, so not a test itself): a headless
# sway of the test's own, run as an unprivileged user since sway refuses
# root (as root, the dedicated user pelkodog-test, made with useradd when
# missing), the game and its data copied where that user can read and write
# them, a virtual keyboard held for the whole test (a seat without a keyboard
# gives no window the keyboard focus), and helpers that run programs as that
# user in the compositor's session, read its tree and take grim screenshots.
# Sets WORK, GAME_COPY, SWAY_RUN, SWAY_LOGS; the test's frame logs and stderr
# files go to SWAY_LOGS.

. "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.bash"
. "$(dirname "${BASH_SOURCE[0]}")/picture_lib.bash"

SWAY_TEST_USER=pelkodog-test

SwayCleanup() {
    local pid
    for pid in ${DESKTOP_PIDS:-}; do
        kill "$pid" 2>/dev/null
    done
    for pid in ${DESKTOP_PIDS:-}; do
        wait "$pid" 2>/dev/null
    done
    [ -n "${WORK:-}" ] && [ -z "${KEEP_WORK:-}" ] && rm -rf "$WORK"
}

# The user that runs sway and the game, made when missing: SWAY_AS_USER, the
# command prefix that runs a program as that user (empty when not root).
SwayChooseUser() {
    SWAY_AS_USER=()
    [ "$(id -u)" -eq 0 ] || return 0
    command -v setpriv >/dev/null 2>&1 || DesktopSkip "setpriv is not installed (Debian package util-linux)"
    if ! id -u "$SWAY_TEST_USER" >/dev/null 2>&1; then
        command -v useradd >/dev/null 2>&1 || DesktopSkip "useradd is not installed (Debian package passwd)"
        # Another test may make it at the same moment: only its absence afterwards is a failure.
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
            --comment "Pelko-Dog desktop tests" "$SWAY_TEST_USER" 2>/dev/null
        id -u "$SWAY_TEST_USER" >/dev/null 2>&1 || DesktopFail "could not make the user $SWAY_TEST_USER"
    fi
    SWAY_AS_USER=(setpriv --reuid="$(id -u "$SWAY_TEST_USER")" --regid="$(id -g "$SWAY_TEST_USER")" --clear-groups)
}

# The command prefix that runs a program as the test user in the
# compositor's session, in SWAY_CMD: a clean environment (no DISPLAY: the
# game has only the Wayland socket), SWAY_EXTRA_ENV's assignments on top.
AsUserCommand() {
    local keep=()
    local name
    [ -n "${SWAY_WAYLAND:-}" ] && keep+=("WAYLAND_DISPLAY=$SWAY_WAYLAND")
    [ -n "${SWAY_SOCK:-}" ] && keep+=("SWAYSOCK=$SWAY_SOCK")
    for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
        [ -n "${!name:-}" ] && keep+=("$name=${!name}")
    done
    # shellcheck disable=SC2206
    SWAY_CMD=("${SWAY_AS_USER[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 HOME="$WORK/home"
        XDG_RUNTIME_DIR="$SWAY_RUN" XDG_DATA_HOME="$WORK/home/data" XDG_CONFIG_HOME="$WORK/home/config"
        ${SWAY_EXTRA_ENV:-} "${keep[@]}")
}

# Runs a program as the test user in the compositor's session.
AsUser() {
    AsUserCommand
    "${SWAY_CMD[@]}" "$@"
}

# Starts a program so in the background, its output to file $1 and the rest
# its command: USER_PID is the program's own pid (setpriv and env hand over
# by exec).
AsUserBackground() {
    local log=$1
    shift
    AsUserCommand
    (exec "${SWAY_CMD[@]}" "$@") >"$log" 2>&1 &
    USER_PID=$!
    DESKTOP_PIDS="$USER_PID ${DESKTOP_PIDS:-}"
}

# Gives path $1 (and what is in it) to the test user.
SwayOwn() {
    [ ${#SWAY_AS_USER[@]} -eq 0 ] || chown -R "$SWAY_TEST_USER:" "$1"
}

# Makes the work folder, copies the game ($GAME and Graph/, Sound/ of
# $BUILD_DIR, no high-score file) and builds the other window's program.
SwayPrepare() {
    command -v sway >/dev/null 2>&1 || DesktopSkip "sway is not installed (Debian package sway)"
    command -v swaymsg >/dev/null 2>&1 || DesktopSkip "swaymsg is not installed (Debian package sway)"
    command -v grim >/dev/null 2>&1 || DesktopSkip "grim is not installed (Debian package grim)"
    command -v wtype >/dev/null 2>&1 || DesktopSkip "wtype is not installed (Debian package wtype)"
    command -v python3 >/dev/null 2>&1 || DesktopSkip "python3 is not installed (Debian package python3)"
    command -v convert >/dev/null 2>&1 && command -v compare >/dev/null 2>&1 ||
        DesktopSkip "ImageMagick is not installed (Debian package imagemagick)"
    command -v g++ >/dev/null 2>&1 && pkg-config --exists sdl2 ||
        DesktopSkip "g++ and SDL2's headers are needed for the other window (Debian packages g++, libsdl2-dev)"
    SwayChooseUser
    WORK=$(mktemp -d /tmp/pelko-sway-XXXXXX)
    chmod 0755 "$WORK"
    trap SwayCleanup EXIT
    GAME_COPY=$WORK/game
    SWAY_RUN=$WORK/run
    SWAY_LOGS=$WORK/logs
    mkdir -p "$GAME_COPY" "$WORK/home/data" "$WORK/home/config" "$SWAY_LOGS"
    mkdir -m 0700 "$SWAY_RUN"
    cp "$GAME" "$GAME_COPY/pelkodog"
    cp -r "$BUILD_DIR/Graph" "$BUILD_DIR/Sound" "$GAME_COPY/"
    rm -f "$GAME_COPY/Graph/highscore.dat"*
    # shellcheck disable=SC2046
    g++ -O1 -o "$WORK/other_window" "$(dirname "${BASH_SOURCE[0]}")/other_window.cpp" \
        $(pkg-config --cflags --libs sdl2) 2>"$WORK/gxx.log" || {
        cat "$WORK/gxx.log" >&2
        DesktopFail "cannot build the other window's program"
    }
    chmod -R a+rX "$GAME_COPY" "$WORK/other_window"
    DesktopPastFirstStart "$WORK/home"
    SwayOwn "$WORK/home"
    SwayOwn "$SWAY_RUN"
    SwayOwn "$SWAY_LOGS"
    SwayOwn "$GAME_COPY"
}

# Starts sway headless with one 1280 x 1024 output at scale $1 (default 1);
# $2 "xwayland" lets it start Xwayland. Waits until it answers; sets
# SWAY_PID, SWAY_WAYLAND, SWAY_SOCK and starts the held virtual keyboard,
# unless $3 is "no-keyboard" (the seat then has none).
SwayStartCompositor() {
    local scale=${1:-1} xwayland=${2:-} keyboard=${3:-}
    {
        echo "output HEADLESS-1 resolution 1280x1024 position 0 0 scale $scale"
        [ "$xwayland" = xwayland ] && echo "xwayland enable" || echo "xwayland disable"
    } >"$WORK/sway.conf"
    chmod a+r "$WORK/sway.conf"
    rm -f "$SWAY_RUN"/wayland-* "$SWAY_RUN"/sway-ipc.*
    SWAY_TYPED=
    SWAY_WAYLAND="" SWAY_SOCK="" SWAY_EXTRA_ENV="WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman" \
        AsUserBackground "$SWAY_LOGS/sway.log" sway -c "$WORK/sway.conf"
    SWAY_PID=$USER_PID
    local waited=0
    SWAY_WAYLAND="" SWAY_SOCK=""
    while :; do
        kill -0 "$SWAY_PID" 2>/dev/null || DesktopFail "sway ended at start: $(tail -n 5 "$SWAY_LOGS/sway.log")"
        if [ -z "$SWAY_WAYLAND" ]; then
            SWAY_WAYLAND=$(cd "$SWAY_RUN" && ls wayland-* 2>/dev/null | grep -v '\.lock$' | head -n 1)
        fi
        [ -z "$SWAY_SOCK" ] && SWAY_SOCK=$(ls "$SWAY_RUN"/sway-ipc.*.sock 2>/dev/null | head -n 1)
        if [ -n "$SWAY_WAYLAND" ] && [ -n "$SWAY_SOCK" ] && AsUser swaymsg -t get_version >/dev/null 2>&1; then
            break
        fi
        sleep 0.1
        waited=$((waited + 1))
        [ $waited -lt 200 ] || DesktopFail "sway did not answer within 20 s: $(tail -n 5 "$SWAY_LOGS/sway.log")"
    done
    if [ "$xwayland" = xwayland ]; then
        # Xwayland starts with the first X client; sway gives the programs it
        # starts its DISPLAY.
        rm -f "$SWAY_LOGS/x-display"
        AsUser swaymsg exec "echo \$DISPLAY >$SWAY_LOGS/x-display" >/dev/null || DesktopFail "swaymsg exec failed"
        waited=0
        until [ -s "$SWAY_LOGS/x-display" ]; do
            sleep 0.1
            waited=$((waited + 1))
            [ $waited -lt 100 ] || DesktopFail "sway gave no DISPLAY for Xwayland"
        done
        SWAY_X_DISPLAY=$(cat "$SWAY_LOGS/x-display")
        [ -n "$SWAY_X_DISPLAY" ] || DesktopFail "sway started no Xwayland"
    fi
    # The seat's keyboard: a virtual one that lives as long as the test. It
    # types a key no program binds (while no window exists yet) so that it has
    # a keymap: a keyboard without one crashes SDL 2.26 in a new client.
    [ "$keyboard" = no-keyboard ] && return 0
    AsUserBackground /dev/null wtype -k F24 -s 3600000
    waited=0
    until AsUser swaymsg -t get_seats | grep -q '"type": "keyboard"'; do
        sleep 0.1
        waited=$((waited + 1))
        [ $waited -lt 100 ] || DesktopFail "the virtual keyboard did not join the seat"
    done
}

# Maps the other window's program, titled $1: USER_PID.
SwayStartOtherWindow() {
    [ -z "${SWAY_TYPED:-}" ] || DesktopFail "a window to map after keys were typed (see SwayKeys)"
    AsUserBackground "$SWAY_LOGS/other.err" "$WORK/other_window" "$1"
}

# Starts the copied game natively on Wayland with arguments $2...: GAME_PID;
# stderr to $SWAY_LOGS/$1.err, its frame log to GAME_FRAMES. GAME_VIDEO_DRIVER
# names SDL's driver (set and empty: SDL chooses).
SwayStartGame() {
    local name=$1
    shift
    GAME_FRAMES=$SWAY_LOGS/$name.frames
    : >"$GAME_FRAMES"
    : >"$SWAY_LOGS/$name.err"
    SwayOwn "$GAME_FRAMES"
    SWAY_EXTRA_ENV="SDL_VIDEODRIVER=${GAME_VIDEO_DRIVER-wayland} SDL_AUDIODRIVER=dummy PELKODOG_FRAME_LOG=$GAME_FRAMES ${GAME_EXTRA_ENV:-}" \
        AsUserBackground "$SWAY_LOGS/$name.err" "$GAME_COPY/pelkodog" "$@"
    GAME_PID=$USER_PID
}

# The views of the compositor's tree, one a line:
#   NAME<TAB>APP_ID<TAB>X Y W H<TAB>FOCUSED FULLSCREEN URGENT<TAB>PID
# with X Y W H the window's content in logical pixels of the output.
SwayViews() {
    AsUser swaymsg -r -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("type") in ("con", "floating_con") and node.get("pid"):
        r, w = node["rect"], node["window_rect"]
        print("%s\t%s\t%d %d %d %d\t%d %d %d\t%d" % (node.get("name"), node.get("app_id") or node.get("window_properties", {}).get("class"),
              r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"],
              node.get("focused", False), node.get("fullscreen_mode", 0), node.get("urgent", False), node["pid"]))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}

# The line of SwayViews whose name is exactly $1, or nothing.
SwayView() {
    SwayViews | awk -F'\t' -v name="$1" '$1 == name' | head -n 1
}

# Waits up to $2 s for a view named $1 whose line also matches regex $3
# (default: any); sets VIEW (the line), VIEW_GEOMETRY (W x H + X + Y),
# VIEW_X, VIEW_Y, VIEW_W, VIEW_H.
SwayWaitView() {
    local name=$1 limit=$2 pattern=${3:-.} waited=0
    while :; do
        VIEW=$(SwayView "$name")
        [ -n "$VIEW" ] && grep -qE "$pattern" <<<"$VIEW" && break
        sleep 0.1
        waited=$((waited + 1))
        [ $waited -lt $((limit * 10)) ] ||
            DesktopFail "no view '$name' matching '$pattern' within $limit s; the views: $(SwayViews | tr '\t\n' ' |')"
    done
    read -r VIEW_X VIEW_Y VIEW_W VIEW_H <<<"$(cut -f3 <<<"$VIEW")"
    VIEW_GEOMETRY=${VIEW_W}x${VIEW_H}+${VIEW_X}+${VIEW_Y}
}

# A grim screenshot of the whole output into $1 (device pixels).
SwayShot() {
    AsUser grim "$SWAY_LOGS/shot.png" || DesktopFail "grim failed"
    cp "$SWAY_LOGS/shot.png" "$1"
}

# Types keys $@ (XKB key names) through a virtual keyboard, each held 100 ms.
# Once that keyboard is gone, sway leaves the seat with no keymap, and SDL
# 2.26 crashes in a window that maps then (a keyboard focus with no keymap):
# a test maps every other window before it types its first key.
SwayKeys() {
    SWAY_TYPED=yes
    local args=() key
    for key in "$@"; do
        args+=(-P "$key" -s 100 -p "$key" -s 50)
    done
    AsUser wtype "${args[@]}" || DesktopFail "wtype failed"
}

# The runner's menu frame and the exact check of a screenshot against it
# (picture_lib.bash), under the names the Wayland tests use.
SwayRunnerMenu() {
    DesktopRunnerMenu
}
SwayCheckMenu() {
    DesktopCheckMenu "$@"
}
