# Shared set-up of play.sh and test.sh: installs the Debian packages that are
# missing and builds the project. Sourced, not run.

# Installs the given Debian packages that are not installed yet: as root
# directly, else through sudo, else prints the exact command and fails.
# Without dpkg (not a Debian-like system) it says what is needed and leaves
# the rest to the build.
EnsurePackages() {
    if ! command -v dpkg-query >/dev/null 2>&1; then
        echo "No dpkg here: skipping the package step. Install by hand: a C++17 compiler, CMake 3.16 or later," \
            "pkg-config, SDL2, libpng, inih and xxHash with their headers (and for the tests GoogleTest, Xvfb, libX11," \
            "ImageMagick); see the README for the package names." >&2
        return 0
    fi
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local prefix=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            prefix=(sudo)
        else
            echo "These Debian packages are missing; install them as root with:" >&2
            echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
            return 1
        fi
    fi
    "${prefix[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update &&
        "${prefix[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# Configures and builds into folder $1 with build type $2 and further CMake
# options after them. The benchmarks are always asked for, so that an option
# cached by an earlier configuration never takes their target away.
BuildInto() {
    local folder=$1 type=$2
    shift 2
    cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE="$type" -DPELKO_BUILD_BENCHMARKS=ON "$@" >/dev/null &&
        cmake --build "$folder" --parallel "$(nproc)"
}

# What building and playing needs (the X library's headers for the game's X error
# handlers; SDL's own package brings them too; libdecor's plugin draws the
# window's title bar on Wayland desktops that leave it to the program).
PELKO_BUILD_PACKAGES=(g++ make cmake pkg-config libsdl2-dev libx11-dev libpng-dev libinih-dev libxxhash-dev zlib1g-dev
    libdecor-0-plugin-1-cairo)
# What the tests need on top: GoogleTest, a virtual X server, the X library
# and xdotool for the real-window tests, ImageMagick for their screenshots, clang
# (with its libFuzzer) for the fuzz build, and for the install and package
# checks the validators of desktop entries, AppStream files and manual pages,
# the .deb tools and lintian. The tests on real desktops: sway (a Wayland
# compositor, run headless) with Xwayland, grim for its screenshots and
# wtype for its keyboard, openbox (an X11 window manager) with x11-utils'
# xprop to see it start, python3 to read sway's window tree and to write
# test tables, binutils' strings for the manual page check, and util-linux's
# setpriv and passwd's useradd to run the compositor and a player as an
# unprivileged user; weston (nested on Xvfb, and headless without a seat) and
# cage, the kiosk compositor, beside sway.
PELKO_TEST_PACKAGES=(libgtest-dev xvfb libx11-dev xdotool imagemagick clang clang-format-14
    desktop-file-utils appstream man-db dpkg-dev fakeroot lintian
    sway xwayland grim wtype openbox x11-utils python3 binutils util-linux passwd
    weston cage)
# What the web build and its browser test need: Debian's emscripten (its
# tools need node-acorn), node and npm for the test, and the browser.
PELKO_WEB_PACKAGES=(emscripten node-acorn nodejs chromium)
# What ./bench.sh needs on top of building: Google Benchmark, a virtual X
# server and xdotool to resize the window and start a game in it, strace to
# count system calls and GNU time for the reader's memory.
PELKO_BENCH_PACKAGES=(libbenchmark-dev xvfb xdotool strace time)
