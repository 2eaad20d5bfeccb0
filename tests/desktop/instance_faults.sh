#!/usr/bin/env bash
# The single-instance rule when things go wrong, with real processes under
# Xvfb: a first copy stopped with SIGSTOP (a second copy gives up after its tries,
# exit code 0, with its one line, every time, and a SIGTERM ends it at once);
# and lock folders that cannot be trusted (another folder is used, or the
# game says why and ends with status 1). PELKO_STOPPED_ROUNDS second copies
# are started against the stopped one (default 3).
# Usage: instance_faults.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
. "$(dirname "$0")/desktop_lib.bash"
DesktopStart
rounds=${PELKO_STOPPED_ROUNDS:-3}

DesktopStartGame "$WORK/first.err"
first=$GAME_PID
trap 'kill -CONT "$first" 2>/dev/null; DesktopCleanup' EXIT  # a stopped process would hold the clean-up
"$X_WINDOW" wait Pelko-Dog 20 || DesktopFail "the first copy opened no window"
DesktopWaitFrames "$GAME_FRAMES" 4 30  # past loading: the first copy's pump runs
kill -STOP "$first"

worst=0
for round in $(seq "$rounds"); do
    started=$(date +%s%N)
    "$GAME" 2>"$WORK/second.err" &
    second=$!
    DesktopWaitExit "$second" 10
    elapsedMs=$((($(date +%s%N) - started) / 1000000))
    [ "$EXIT_CODE" = 0 ] || DesktopFail "round $round: second copy: exit code $EXIT_CODE"
    # Its five tries take about 2.5 s; a busy machine stretches them, a
    # hang never ends (DesktopWaitExit gives up at 10 s).
    [ "$elapsedMs" -le 8000 ] || DesktopFail "round $round: the second copy took $elapsedMs ms"
    grep -q "^pelkodog: another copy holds .* but does not answer" "$WORK/second.err" ||
        DesktopFail "round $round: no line from the second copy: $(cat "$WORK/second.err")"
    [ "$(wc -l <"$WORK/second.err")" = 1 ] || DesktopFail "round $round: more than one line: $(cat "$WORK/second.err")"
    [ "$elapsedMs" -gt "$worst" ] && worst=$elapsedMs
done
echo "stopped first copy: $rounds second copies, each ended with its line, $worst ms at worst"

# A termination request ends a second copy that is still asking.
"$GAME" 2>"$WORK/term.err" &
second=$!
sleep 0.2
kill -TERM "$second"
DesktopWaitExit "$second" 2
[ "$EXIT_CODE" != timeout ] || DesktopFail "a second copy ignored SIGTERM"

kill -CONT "$first"
for _ in $(seq 50); do
    "$X_WINDOW" close Pelko-Dog 2>/dev/null && break
    sleep 0.1
done
DesktopWaitExit "$first" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "first copy: exit code $EXIT_CODE after the close request"

# Lock folders: the runtime folder writable by others is passed over for
# the private state folder, which is made with mode 0700.
mkdir -m 0777 "$WORK/open-run"
chmod 0777 "$WORK/open-run"
mkdir -m 0700 "$WORK/home"
XDG_RUNTIME_DIR=$WORK/open-run HOME=$WORK/home XDG_STATE_HOME= DesktopStartGame "$WORK/fallback.err"
game=$GAME_PID
"$X_WINDOW" wait Pelko-Dog 20 || DesktopFail "with an open runtime folder the game opened no window: $(cat "$WORK/fallback.err")"
[ "$(stat -c %a "$WORK/home/.local/state/pelkodog")" = 700 ] || DesktopFail "the state folder is not private"
[ -e "$WORK/home/.local/state/pelkodog/pelkodog-HelloApp.lock" ] || DesktopFail "no lock in the state folder"
[ -z "$(ls -A "$WORK/open-run" | grep pelkodog)" ] || DesktopFail "the lock went into the open runtime folder"
# Frames run: the window is the final one (SDL may make it anew while it
# sets up its renderer, and a close request to the first one is lost).
DesktopWaitFrames "$GAME_FRAMES" 4 30
for _ in $(seq 50); do
    "$X_WINDOW" close Pelko-Dog 2>/dev/null && break
    sleep 0.1
done
DesktopWaitExit "$game" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "fallback copy: exit code $EXIT_CODE"

# No folder to be trusted at all: said on stderr, status 1, no window.
mkdir -m 0777 "$WORK/open-state"
chmod 0777 "$WORK/open-state"
mkdir -m 0700 "$WORK/open-state/pelkodog"
chmod 0777 "$WORK/open-state/pelkodog"
XDG_RUNTIME_DIR=$WORK/open-run XDG_STATE_HOME=$WORK/open-state "$GAME" 2>"$WORK/refused.err" &
refused=$!
DesktopWaitExit "$refused" 10
[ "$EXIT_CODE" = 1 ] || DesktopFail "no lock to be had: exit code $EXIT_CODE"
grep -q "^pelkodog: cannot take the lock that keeps to one copy at a time: " "$WORK/refused.err" ||
    DesktopFail "no lock to be had: no line on stderr: $(cat "$WORK/refused.err")"
[ "$("$X_WINDOW" count Pelko-Dog)" = 0 ] || DesktopFail "a window without a lock"
echo "instance_faults: ok"
