#!/usr/bin/env bash
# One copy at a time, with two real processes under Xvfb: a second copy ends
# at once with exit code 0 and asks the first to come forward (the first
# reports the request on stderr with PELKODOG_DEBUG=1); the first ends with
# exit code 0 on a close request; a copy killed outright leaves no lock that
# would stop the next one.
# Usage: single_instance.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
. "$(dirname "$0")/desktop_lib.bash"
DesktopStart

export PELKODOG_DEBUG=1
DesktopStartGame "$WORK/first.err"
first=$GAME_PID
"$X_WINDOW" wait Pelko-Dog 10 || DesktopFail "the first copy opened no window"
sleep 1  # past loading: the first copy's pump runs

started=$(date +%s%N)
"$GAME" 2>"$WORK/second.err" &
second=$!
DesktopWaitExit "$second" 5
elapsedMs=$((($(date +%s%N) - started) / 1000000))
echo "second copy: exit code $EXIT_CODE after $elapsedMs ms"
[ "$EXIT_CODE" = 0 ] || DesktopFail "second copy: exit code $EXIT_CODE"
[ "$elapsedMs" -le 1500 ] || DesktopFail "second copy took $elapsedMs ms"
[ "$("$X_WINDOW" count Pelko-Dog)" = 1 ] || DesktopFail "the second copy opened a window"

for _ in $(seq 20); do
    grep -q "pelkodog: raise request from another copy" "$WORK/first.err" && break
    sleep 0.1
done
grep -q "pelkodog: raise request from another copy" "$WORK/first.err" ||
    DesktopFail "the first copy was not asked to come forward"

"$X_WINDOW" close Pelko-Dog || DesktopFail "could not ask the first copy to close"
DesktopWaitExit "$first" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "first copy: exit code $EXIT_CODE after the close request"

# A copy that dies without cleaning up leaves its socket file but no lock.
DesktopStartGame "$WORK/killed.err"
killed=$GAME_PID
"$X_WINDOW" wait Pelko-Dog 10 || DesktopFail "the copy to be killed opened no window"
kill -9 "$killed"
wait "$killed" 2>/dev/null
for _ in $(seq 50); do
    [ "$("$X_WINDOW" count Pelko-Dog)" = 0 ] && break
    sleep 0.1
done
DesktopStartGame "$WORK/next.err"
next=$GAME_PID
"$X_WINDOW" wait Pelko-Dog 10 || DesktopFail "after a killed copy, the next one opened no window"
kill -0 "$next" 2>/dev/null || DesktopFail "after a killed copy, the next one ended"
"$X_WINDOW" close Pelko-Dog
DesktopWaitExit "$next" 10
[ "$EXIT_CODE" = 0 ] || DesktopFail "next copy: exit code $EXIT_CODE"
echo "single_instance: ok"
