#!/usr/bin/env bash
# Everything that writes the date, run with the wall clock moved by
# libfaketime (into each program alone; the monotonic clock left as it is):
# a kept run's claim (the runner's --keep-runs), the list of kept runs
# (pelkodog --runs, which verifies each) and a screenshot's name (the
# desktop unit test that takes one). Each date given must come out as the
# date the clock was moved to, at 2031-03-01 and past 32-bit seconds at
# 2038-01-20.
# Usage: moved_clock.sh RUNNER GAME DESKTOP_TESTS DATA_DIR   (exit 77: skipped)
set -u
# The library that moves the clock goes into each program below alone
# (AtClock), not into this script's own short processes: libfaketime loses
# its state shared between them now and then (each then fails at start).
if [ -n "${LD_PRELOAD:-}" ]; then exec env -u LD_PRELOAD bash "$0" "$@"; fi
RUNNER=$1 GAME=$2 DESKTOP_TESTS=$3 DATA=$4
TESTS=$(cd "$(dirname "$0")" && pwd)
lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
[ -n "$lib" ] || { echo "skipped: libfaketime is not installed (Debian package faketime)"; exit 77; }
work=$(mktemp -d /tmp/pelko-clock-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
Fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}
# Runs a program at the moved clock $1 (with a home of its own).
AtClock() {
    local when=$1
    shift
    # A sanitizer build's programs take the preloaded library too.
    env ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}verify_asan_link_order=0" TZ=UTC HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy \
        FAKETIME="@$when" FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD="$lib" "$@"
}

for when in "2031-03-01 12:00:00" "2038-01-20 12:00:00"; do
    day=${when% *}
    stamp=${day//-/}
    rm -rf "$work/game" "$work/home" "$work/data" "$work/runs"
    mkdir -p "$work/game/Graph/runs" "$work/home" "$work/runs"
    cp -r "$DATA/Graph/." "$work/game/Graph/"
    cp -r "$DATA/Sound" "$work/game/"
    rm -rf "$work/game/Graph/highscore.dat" "$work/game/Graph/runs"/*

    # The claim of a run kept now.
    AtClock "$when" "$RUNNER" --data "$work/game" --keys "$TESTS/recordings/new-high-score.rec" \
        --keep-runs "$work/runs" >"$work/keep.out" 2>&1 || Fail "$day: the runner kept no run: $(cat "$work/keep.out")"
    claim=$(tail -n 1 "$work/runs/run-1.run" 2>/dev/null)
    case "$claim" in
    *" date ${day}T12:0"[0-9]":"[0-9][0-9]"Z") echo "ok   $day: the run's claim: $claim" ;;
    *) Fail "$day: the run's claim: $claim" ;;
    esac

    # The list of kept runs: the run beside the table it entered, dated.
    cp "$work/runs/run-1.run" "$work/game/Graph/runs/${stamp}-120000-12.run"
    listed=$(AtClock "$when" "$GAME" --data "$work/game" --runs 2>&1)
    if printf '%s\n' "$listed" | grep -q "00o  *${day}T12:0[0-9]:[0-9][0-9]Z  *verifies"; then
        echo "ok   $day: --runs lists the run"
    else
        Fail "$day: --runs: $listed"
    fi

    # A screenshot's name.
    shot=$(AtClock "$when" "$DESKTOP_TESTS" --gtest_filter='DesktopScreenshot.AShotIsNamedByTheTimeItIsTaken' 2>&1)
    name=$(printf '%s\n' "$shot" | sed -n 's/^screenshot name: //p')
    case "$name" in
    "pelkodog-${stamp}-"[0-9][0-9][0-9][0-9][0-9][0-9]".png") echo "ok   $day: the screenshot's name: $name" ;;
    *) Fail "$day: the screenshot's name: '$name': $(printf '%s\n' "$shot" | tail -n 5)" ;;
    esac
done
[ "$failures" = 0 ] || exit 1
echo "moved clock: ok"
