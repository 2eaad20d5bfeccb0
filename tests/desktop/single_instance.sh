#!/usr/bin/env bash
# One copy at a time, with two real processes under Xvfb: a second copy ends
# at once with exit code 0, without opening the sound device, and asks the
# first to come forward (the first reports the request on stderr with
# PELKODOG_DEBUG=1); the first ends with exit code 0 on a close request; a
# copy killed outright leaves no lock that would stop the next one.
# Usage: single_instance.sh GAME_EXE BUILD_DIR   (exit 77: skipped)
set -u
GAME=$1
. "$(dirname "$0")/desktop_lib.bash"
DesktopStart

export PELKODOG_DEBUG=1
DesktopStartGame "$WORK/first.err"
first=$GAME_PID
"$X_WINDOW" wait Pelko-Dog 20 || DesktopFail "the first copy opened no window"
# Past loading: the first copy's pump runs and answers requests.
DesktopWaitFrames "$GAME_FRAMES" 4 20

# The second copy opens no sound device (probing for one is slow, and it
# only hands over): with SDL's "disk" driver it would make its output file.
started=$(date +%s%N)
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$WORK/second.raw "$GAME" >"$WORK/second.out" 2>"$WORK/second.err" &
second=$!
DesktopWaitExit "$second" 10
elapsedMs=$((($(date +%s%N) - started) / 1000000))
echo "second copy: exit code $EXIT_CODE after $elapsedMs ms"
[ "$EXIT_CODE" = 0 ] || DesktopFail "second copy: exit code $EXIT_CODE"
# A copy that finds the first one ends at once; one that never finds it
# retries five times and takes 2.5 s of sleep alone. The bound leaves room
# for a slow start on a busy machine.
[ "$elapsedMs" -lt 2500 ] || DesktopFail "second copy took $elapsedMs ms"
[ "$("$X_WINDOW" count Pelko-Dog)" = 1 ] || DesktopFail "the second copy opened a window"
[ ! -e "$WORK/second.raw" ] || DesktopFail "the second copy opened the sound device"
# It says so in one line, and nothing more.
[ "$(cat "$WORK/second.out")" = "pelkodog: Pelko-Dog is already running; brought its window forward" ] ||
    DesktopFail "the second copy printed: $(cat "$WORK/second.out")"
[ ! -s "$WORK/second.err" ] || DesktopFail "the second copy wrote on stderr: $(cat "$WORK/second.err")"

for _ in $(seq 100); do
    grep -q "pelkodog: raise request from another copy" "$WORK/first.err" && break
    sleep 0.1
done
grep -q "pelkodog: raise request from another copy" "$WORK/first.err" ||
    DesktopFail "the first copy was not asked to come forward"

"$X_WINDOW" close Pelko-Dog || DesktopFail "could not ask the first copy to close"
DesktopWaitExit "$first" 20
[ "$EXIT_CODE" = 0 ] || DesktopFail "first copy: exit code $EXIT_CODE after the close request"

# A copy that dies without cleaning up leaves its socket file but no lock.
DesktopStartGame "$WORK/killed.err"
killed=$GAME_PID
"$X_WINDOW" wait Pelko-Dog 20 || DesktopFail "the copy to be killed opened no window"
DesktopWaitFrames "$GAME_FRAMES" 4 20  # it holds the lock and serves its socket
kill -9 "$killed"
wait "$killed" 2>/dev/null
for _ in $(seq 100); do
    [ "$("$X_WINDOW" count Pelko-Dog)" = 0 ] && break
    sleep 0.1
done
[ "$("$X_WINDOW" count Pelko-Dog)" = 0 ] || DesktopFail "the killed copy's window stayed"
DesktopStartGame "$WORK/next.err"
next=$GAME_PID
"$X_WINDOW" wait Pelko-Dog 20 || DesktopFail "after a killed copy, the next one opened no window"
# It runs its frames: it took the lock rather than ending as a second copy.
DesktopWaitFrames "$GAME_FRAMES" 4 20
"$X_WINDOW" close Pelko-Dog || DesktopFail "could not ask the next copy to close"
DesktopWaitExit "$next" 20
[ "$EXIT_CODE" = 0 ] || DesktopFail "next copy: exit code $EXIT_CODE"
echo "single_instance: ok"
