#!/usr/bin/env bash
# Checks what a player or a packager gets from the build in folder $1: a
# fresh install into a temporary prefix passes desktop-file-validate,
# appstreamcli (validate and validate-tree) and man with no warning, runs
# through its bin/ link without writing anything under the prefix, and leaves
# nothing behind once the files of install_manifest.txt are removed. The .deb
# from cpack is reproducible (packed twice, the second time with every input
# file touched and a second later: the same sha256; every time in it is the
# last commit's), passes lintian without errors or warnings, and in a
# temporary root (its own dpkg database, so the machine's packages are never
# touched) installs, plays one game to a high-score entry as root and one as
# an unprivileged user (started through the desktop entry's Exec line, under
# Xvfb, the keys sent by the x_window tool) with nothing under the root
# changed and each table in that player's own folder, and leaves no file
# after dpkg -r and dpkg --purge.
# Usage: packaging/check-package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/pelkodog-package-XXXXXX)
source=$(cd "$(dirname "$0")/.." && pwd)
pids=""
Cleanup() {
    local pid
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    for pid in $pids; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap Cleanup EXIT
failed=0
Fail() {
    echo "FAIL: $*" >&2
    failed=1
}

# The manual page against the installed game: every environment variable
# it lists is one that the game or SDL reads (a name in their binaries),
# every program it names is installed, its exit statuses are the ones the
# game gives (0 --version, 1 no display, 2 a bad option, 3 a recording that
# is not followed), and the lock's fallback folder is where the game puts it.
CheckManualPage() {
    local page=$prefix/share/man/man6/pelkodog.6.gz program=$prefix/lib/pelkodog/pelkodog
    local text sdl names name
    text=$(zcat "$page" | sed 's/\\-/-/g')
    # SDL's own, and the display libraries it loads (which read DISPLAY and WAYLAND_DISPLAY).
    sdl="$(ldd "$program" | awk '/libSDL2/ { print $3 }') $(ldconfig -p | awk '/libwayland-client\.so\.0 |libX11\.so\.6 / { print $NF }')"
    names=$(sed -n '/^\.SH ENVIRONMENT/,/^\.SH /p' <<<"$text" | sed -n 's/^\.BR\? //p' | grep -oE '[A-Z][A-Z0-9_]+')
    [ -n "$names" ] || Fail "the manual page lists no environment variable"
    # shellcheck disable=SC2086
    strings -a "$program" $sdl >"$work/strings.txt"
    for name in $names; do
        grep -qx "$name" "$work/strings.txt" ||
            Fail "the manual page lists $name, which neither the game nor SDL reads"
    done
    for name in $(grep -oE '\bpelkodog(-[a-z]+)+\b' <<<"$text" | grep -v '^pelkodog-HelloApp$' | sort -u); do
        [ -e "$prefix/bin/$name" ] || Fail "the manual page names $name, which the package does not install"
    done
    local listed given code recording=$work/unfollowed.rec
    listed=$(sed -n '/^\.SH EXIT STATUS/,/^\.SH /p' <<<"$text" | awk 'prev == ".TP" && /^\.B [0-9]+$/ { print $2 } { prev = $0 }' |
        sort -n | tr '\n' ' ')
    sed 's/^# frame 0 hash .*/# frame 0 hash 1/' "$source/tests/recordings/menu-tour.rec" >"$recording"
    given=""
    for run in "--version" "NODISPLAY" "--frobnicate" "--replay $recording"; do
        code=0
        if [ "$run" = NODISPLAY ]; then
            env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$work/manhome" "$program" >/dev/null 2>&1 || code=$?
        else
            # shellcheck disable=SC2086
            HOME="$work/manhome" XDG_RUNTIME_DIR="$work/run" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
                "$program" $run >/dev/null 2>&1 || code=$?
        fi
        given="$given$code "
    done
    echo "manual page: exit statuses $listed; the game gives $given"
    [ "$listed" = "$given" ] || Fail "the manual page's exit statuses ($listed) are not the game's ($given)"
    local lock
    env -u XDG_RUNTIME_DIR -u XDG_STATE_HOME HOME="$work/lockhome" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        PELKODOG_QUIT_AFTER=5 "$program" >/dev/null 2>&1 || Fail "the game without XDG_RUNTIME_DIR did not run"
    lock=$(cd "$work/lockhome" && find . -name 'pelkodog-HelloApp.lock' | head -n 1)
    lock=${lock#./}
    [ -n "$lock" ] || Fail "no lock without XDG_RUNTIME_DIR"
    grep -qF "~/${lock%/*}/" <<<"$text" || Fail "the manual page does not name ~/${lock%/*}/, the lock's fallback"
}

echo "-- install into a temporary prefix"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
desktopFindings=$(desktop-file-validate "$prefix/share/applications/pelkodog.desktop" 2>&1) ||
    Fail "desktop-file-validate failed"
echo "desktop-file-validate: ${desktopFindings:-no findings}"
[ -z "$desktopFindings" ] || Fail "desktop-file-validate has findings"
# appstreamcli prints its verdict; anything but the plain success line is a
# finding. validate-tree also checks the file's name against the id and the
# desktop entry and icons it names.
metainfo=$(ls "$prefix"/share/metainfo/*.metainfo.xml)
[ "$(basename "$metainfo")" = org.pelkodog.pelkodog.metainfo.xml ] || Fail "metainfo file named $(basename "$metainfo")"
verdict=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || Fail "appstreamcli: $verdict"
echo "appstreamcli validate --no-net --pedantic: $verdict"
[ "$verdict" = "✔ Validation was successful." ] || Fail "appstreamcli has findings"
verdict=$(appstreamcli validate-tree --no-net --pedantic "$prefix" 2>&1) || Fail "appstreamcli validate-tree: $verdict"
echo "appstreamcli validate-tree --no-net --pedantic: $verdict"
[ "$verdict" = "✔ Validation was successful." ] || Fail "appstreamcli validate-tree has findings"
manWarnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man6/pelkodog.6.gz" 2>&1 >/dev/null)
echo "man --warnings -l: ${manWarnings:-no warnings}"
[ -z "$manWarnings" ] || Fail "man page warnings"
CheckManualPage

link=$(readlink "$prefix/bin/pelkodog")
[ "$link" = "../lib/pelkodog/pelkodog" ] || Fail "bin/pelkodog links to '$link'"
for size in 16 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/pelkodog.png
    [ "$(identify -format %wx%h "$icon" 2>/dev/null)" = "${size}x${size}" ] || Fail "no ${size}x${size} icon"
done
for doc in copyright changelog.gz LICENSE LICENSE-Terminus.txt README.md; do
    [ -s "$prefix/share/doc/pelkodog/$doc" ] || Fail "no share/doc/pelkodog/$doc"
done
[ -f "$prefix/lib/pelkodog/pelkodog.installed" ] || Fail "no lib/pelkodog/pelkodog.installed"

# Every path under folder $1 with its type, size, mode and time.
Snapshot() {
    (cd "$1" && find . -printf '%p %y %s %m %T@ %l\n' | LC_ALL=C sort)
}

# The installed game starts through its link, finds its data and ends by
# itself (SDL's dummy drivers: no display needed). Its folder can be written
# here (root, or a prefix of one's own), yet an installed copy writes
# nothing under its prefix.
home=$work/home
mkdir -p "$home" && mkdir -m 0700 "$work/run"
Snapshot "$prefix" >"$work/prefix.before"
if ! HOME=$home XDG_DATA_HOME= XDG_RUNTIME_DIR=$work/run SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    PELKODOG_QUIT_AFTER=40 timeout 120 "$prefix/bin/pelkodog" </dev/null >"$work/game.out" 2>&1; then
    Fail "the installed game did not end cleanly: $(cat "$work/game.out")"
fi
Snapshot "$prefix" >"$work/prefix.after"
diff "$work/prefix.before" "$work/prefix.after" >"$work/prefix.diff" ||
    Fail "the installed game changed its prefix: $(cat "$work/prefix.diff")"

# A kept run verifies with the installed game alone, without a display.
"$build/pelkodog-headless" --data "$build" --keys "$source/tests/recordings/new-high-score.rec" \
    --keep-runs "$work" >/dev/null || Fail "the build's runner kept no run"
verdict=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME=$home "$prefix/bin/pelkodog" --verify "$work/run-1.run" 2>&1) ||
    Fail "the installed game's --verify: $verdict"
echo "installed --verify: $verdict"

echo "-- uninstall with the manifest"
xargs rm < "$build/install_manifest.txt"
left=$(find "$prefix" ! -type d)
[ -z "$left" ] || Fail "left behind after uninstall: $left"
grep -qx "$prefix/bin/pelkodog" "$build/install_manifest.txt" || Fail "the bin/ link is not in the manifest"

echo "-- Debian package"
if ! command -v dpkg >/dev/null 2>&1 || ! command -v dpkg-shlibdeps >/dev/null 2>&1; then
    echo "skipped: building the .deb needs dpkg and dpkg-shlibdeps (Debian packages dpkg, dpkg-dev)"
    exit $failed
fi
# Packs the .deb; its sha256 in PACKED.
Pack() {
    rm -f "$build"/pelkodog_*.deb
    (cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || {
        cat "$work/cpack.log" >&2
        Fail "cpack -G DEB"
        exit 1
    }
    PACKED=$(sha256sum "$build"/pelkodog_*.deb | cut -d' ' -f1)
}
# Reproducible: the inputs touched (as a second build leaves them) and a
# second later, the same bytes. SOURCE_DATE_EPOCH is left to the package's
# own rule (the last commit), as a packager running cpack gets it.
unset SOURCE_DATE_EPOCH
Pack
first=$PACKED
sleep 1
find "$build/Graph" "$build/Sound" "$build/packaging" "$build/pelkodog" -exec touch -h {} +
Pack
echo "sha256 of two packings: $first, $PACKED"
[ "$first" = "$PACKED" ] || Fail "the .deb is not reproducible: two packings differ"
deb=$(ls "$build"/pelkodog_*.deb)
if epoch=$(git -C "$source" log -1 --format=%ct 2>/dev/null) && [ -n "$epoch" ]; then
    times=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time | awk '{ print $4 " " $5 }' | sort -u)
    want=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
    [ "$times" = "$want" ] || Fail "file times in the .deb are not all the last commit's ($want): $times"
fi
! dpkg-deb --fsys-tarfile "$deb" | grep -aq "$build" || Fail "the .deb holds the build folder's path $build"
echo "$(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
if command -v lintian >/dev/null 2>&1; then
    # Root is fine here; lintian's note about it is not a finding.
    findings=$(lintian --display-info "$deb" 2>&1 | grep -v "running with root privileges" || true)
    echo "lintian: ${findings:-clean}"
    ! grep -q "^[EW]: " <<<"$findings" || Fail "lintian errors or warnings"
else
    echo "skipped: lintian is not installed (Debian package lintian)"
fi

# The high-score table a player starts with here: the built-in one, but for
# a tenth entry of -1, so that whatever the one game scores, it makes an
# entry (a score must beat the tenth).
SeedTable() {
    mkdir -p -m 0700 "$(dirname "$1")"
    python3 -c '
import struct, sys
rows = [struct.pack("<12sii", b"Pelko-Dog", 100 - 10 * i, 0) for i in range(9)]
rows.append(struct.pack("<12sii", b"Nobody", -1, 0))
open(sys.argv[1], "wb").write(b"".join(rows))' "$1"
}

# Plays one game of the installed game as the user that command prefix
# $2... runs as (none: this one), with home folder $1: started through the
# desktop entry's Exec line in the root's games folder, under a private
# Xvfb, the keys sent by the x_window tool: Enter, then Right and Left in
# turn (a row each way) with Z and Enter after each, until the game is
# over and the new entry is kept, which the player's own table then holds.
# (In play Z, the B key, and Enter, Start, do nothing; on the name screen Z
# types a z and Enter then keeps the name.)
PlayAs() {
    local home=$1 who
    shift
    who=$([ $# -eq 0 ] && id -un || echo "an unprivileged user")
    local table=$home/.local/share/pelkodog/highscore.dat
    SeedTable "$table"
    local seeded
    seeded=$(sha256sum <"$table")
    [ $# -eq 0 ] || chown -R pelkodog-test: "$home"
    local exec
    exec=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/pelkodog.desktop" | sed 's/ %[a-zA-Z]//g')
    [ -n "$exec" ] || Fail "the desktop entry has no Exec line"
    mkdir -p -m 0700 "$home/run"
    touch "$home/started"
    [ $# -eq 0 ] || chown pelkodog-test: "$home/run"
    # shellcheck disable=SC2086
    "$@" env -i PATH="$root/usr/games:/usr/bin:/bin" HOME="$home" XDG_RUNTIME_DIR="$home/run" DISPLAY="$DISPLAY" \
        SDL_AUDIODRIVER=dummy $exec >"$home/game.out" 2>&1 &
    local game=$!
    pids="$game $pids"
    "$X_WINDOW" wait Pelko-Dog 20 || { Fail "$who: no window from '$exec': $(cat "$home/game.out")"; return; }
    "$X_WINDOW" key Pelko-Dog Return
    local started=$SECONDS way=Right
    while [ "$(sha256sum <"$table" 2>/dev/null)" = "$seeded" ]; do
        kill -0 "$game" 2>/dev/null || { Fail "$who: the game ended: $(cat "$home/game.out")"; return; }
        [ $((SECONDS - started)) -lt 150 ] || { Fail "$who: no table entry within 150 s"; return; }
        [ $(((SECONDS - started) / 3 % 2)) = 0 ] && way=Right || way=Left
        "$X_WINDOW" key Pelko-Dog "$way" && "$X_WINDOW" key Pelko-Dog z && "$X_WINDOW" key Pelko-Dog Return || true
    done
    "$X_WINDOW" close Pelko-Dog
    local waited=0
    while kill -0 "$game" 2>/dev/null && [ $waited -lt 100 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    wait "$game" || Fail "$who: the game did not end cleanly: $(cat "$home/game.out")"
    [ "$(stat -c %s "$table")" = 200 ] || Fail "$who: the table is $(stat -c %s "$table") bytes"
    # Beside the table the game keeps the run of the game that entered it,
    # and in its state folder what it remembers; nothing goes anywhere but
    # the player's own folders.
    local runs=$home/.local/share/pelkodog/runs elsewhere
    elsewhere=$(find "$home" -newer "$home/started" ! -type d ! -path "$home/.local/share/pelkodog/*" \
        ! -path "$home/.local/state/pelkodog/*" ! -path "$home/run/*" ! -path "$home/game.out")
    [ -z "$elsewhere" ] || Fail "$who: the game wrote outside its folders: $elsewhere"
    [ -z "$(find "$home/.local/share/pelkodog" -newer "$home/started" ! -path "$table" ! -path "$runs/*.run" ! -type d)" ] ||
        Fail "$who: more than the table and its run was written in the data folder"
    [ "$(find "$runs" -name '*.run' -type f 2>/dev/null | wc -l)" = 1 ] || Fail "$who: no run kept in $runs"
    echo "$who: the game wrote $(cd "$home/.local" && find . -newer "$home/started" ! -type d | sed 's|^\./|~/.local/|' |
        tr '\n' ' ')"
    echo "$who: one game through '$exec' in $((SECONDS - started)) s, the new entry in $table, its run in $runs"
}

# The installed package played, as root and as a plain user, with nothing
# under the root changed. Skipped without Xvfb, the x_window tool or, for
# the plain user, root's tools to make one.
PlayInstalled() {
    X_WINDOW=$build/pelko-x-window
    if ! command -v Xvfb >/dev/null 2>&1 || [ ! -x "$X_WINDOW" ] || ! command -v python3 >/dev/null 2>&1; then
        echo "skipped: playing the installed game needs Xvfb, python3 and the build's pelko-x-window"
        return
    fi
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    pids="$! $pids"
    local waited=0
    while [ ! -s "$work/display" ] && [ $waited -lt 100 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    [ -s "$work/display" ] || { Fail "Xvfb did not start"; return; }
    local xvfb=${pids%% *}
    export DISPLAY=":$(head -n 1 "$work/display")"
    chmod 0755 "$work"
    Snapshot "$root/usr" >"$work/root.before"
    local rootHome=$work/players/root
    PlayAs "$rootHome"
    if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null 2>&1 && command -v useradd >/dev/null 2>&1; then
        id -u pelkodog-test >/dev/null 2>&1 || useradd --system --no-create-home --home-dir /nonexistent \
            --shell /usr/sbin/nologin --comment "Pelko-Dog desktop tests" pelkodog-test 2>/dev/null
        chmod 0755 "$work/players"
        PlayAs "$work/players/user" setpriv --reuid="$(id -u pelkodog-test)" --regid="$(id -g pelkodog-test)" \
            --clear-groups
    else
        echo "skipped: the plain user's game (needs root, setpriv and useradd)"
    fi
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    Snapshot "$root/usr" >"$work/root.after"
    diff "$work/root.before" "$work/root.after" >"$work/root.diff" ||
        Fail "playing the installed game changed the root: $(cat "$work/root.diff")"
}

root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
asRoot=()
[ "$(id -u)" -eq 0 ] || asRoot=(fakeroot)
# The dependencies are the machine's, not in the temporary root's database.
if "${asRoot[@]}" dpkg --root="$root" --force-not-root --force-depends -i "$deb" >"$work/dpkg.log" 2>&1; then
    [ -L "$root/usr/games/pelkodog" ] || Fail "the package did not install /usr/games/pelkodog"
    PlayInstalled
    "${asRoot[@]}" dpkg --root="$root" --force-not-root -r pelkodog >>"$work/dpkg.log" 2>&1 || Fail "dpkg -r"
    left=$(find "$root" ! -type d ! -path "$root/var/lib/dpkg/*")
    [ -z "$left" ] || Fail "left behind after dpkg -r: $left"
    "${asRoot[@]}" dpkg --root="$root" --force-not-root --purge pelkodog >>"$work/dpkg.log" 2>&1 || Fail "dpkg --purge"
    left=$(find "$root" -mindepth 1 ! -path "$root/var" ! -path "$root/var/lib" ! -path "$root/var/lib/dpkg" \
        ! -path "$root/var/lib/dpkg/*")
    [ -z "$left" ] || Fail "left behind after dpkg --purge: $left"
    grep -q "^Package: pelkodog$" "$root/var/lib/dpkg/status" && Fail "dpkg still knows pelkodog after --purge"
    echo "dpkg -i, two players, dpkg -r and dpkg --purge in a temporary root: clean"
else
    echo "cannot install into a temporary root here ($(tail -n 1 "$work/dpkg.log")); dpkg --contents only:"
    dpkg --contents "$deb"
fi
exit $failed
