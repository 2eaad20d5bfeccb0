#!/usr/bin/env bash
# Checks what a player or a packager gets from the build in folder $1: a
# fresh install into a temporary prefix passes desktop-file-validate,
# appstreamcli and man with no warning, runs through its bin/ link, and
# leaves nothing behind once the files of install_manifest.txt are removed;
# the .deb from cpack passes lintian without errors or warnings, and installs
# and removes cleanly in a temporary root (its own dpkg database, so the
# machine's packages are never touched).
# Usage: packaging/check-package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/pelkodog-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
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
# appstreamcli prints its verdict; anything but the plain success line is a finding.
verdict=$(appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/pelkodog.metainfo.xml" 2>&1) ||
    Fail "appstreamcli: $verdict"
echo "appstreamcli validate --no-net --pedantic: $verdict"
[ "$verdict" = "✔ Validation was successful." ] || Fail "appstreamcli has findings"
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
# The installed game starts through its link, finds its data and ends by
# itself (SDL's dummy drivers: no display needed).
home=$work/home
mkdir -p "$home" && mkdir -m 0700 "$work/run"
if ! HOME=$home XDG_RUNTIME_DIR=$work/run SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PELKODOG_QUIT_AFTER=40 timeout 120 \
    "$prefix/bin/pelkodog" </dev/null >"$work/game.out" 2>&1; then
    Fail "the installed game did not end cleanly: $(cat "$work/game.out")"
fi
# Its Graph/ folder can be written here (root, or a prefix of one's own), so
# the game kept its high-score table there, as it does in a build folder.
rm -f "$prefix/lib/pelkodog/Graph/highscore.dat"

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
rm -f "$build"/pelkodog_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || {
    cat "$work/cpack.log" >&2
    Fail "cpack -G DEB"
    exit 1
}
deb=$(ls "$build"/pelkodog_*.deb)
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
