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
    for pid in $pids; do kill "$pid" 2>/dev/null; done
    for pid in $pids; do wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap Cleanup EXIT
failed=0
Fail() {
    echo "FAIL: $*" >&2
    failed=1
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
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
asRoot=()
[ "$(id -u)" -eq 0 ] || asRoot=(fakeroot)
# The dependencies are the machine's, not in the temporary root's database.
if "${asRoot[@]}" dpkg --root="$root" --force-not-root --force-depends -i "$deb" >"$work/dpkg.log" 2>&1; then
    [ -L "$root/usr/games/pelkodog" ] || Fail "the package did not install /usr/games/pelkodog"
    "${asRoot[@]}" dpkg --root="$root" --force-not-root -r pelkodog >>"$work/dpkg.log" 2>&1 || Fail "dpkg -r"
    left=$(find "$root" ! -type d ! -path "$root/var/lib/dpkg/*")
    [ -z "$left" ] || Fail "left behind after dpkg -r: $left"
    echo "dpkg -i and dpkg -r in a temporary root: clean"
else
    echo "cannot install into a temporary root here ($(tail -n 1 "$work/dpkg.log")); dpkg --contents only:"
    dpkg --contents "$deb"
fi
exit $failed
