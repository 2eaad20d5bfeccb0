// The clock of the web page: a millisecond tick count from performance.now()
// that stands still while the game is paused, and an idle wait that gives the
// browser its turn (emscripten_sleep under ASYNCIFY) until the tick is due.
// A replay runs on a virtual clock instead, 31 ms a frame like the runner's;
// a fast one gives the browser a turn only every 25 ms of real time. While
// the game played here is recorded, every reading within one frame gives
// the same tick (run_record.h), the one its recording keeps.
// A run watched in the page (Watch) may go at another pace, one frame at a
// time while paused, or start at a later frame: the frames before it run
// as a fast replay's do, unseen and unheard.
// The browser's timers wake a little late, which would make most frames
// late by a millisecond or two (and give each a tick line in the recording).
// The handset's loop polled the clock to start each frame on its very tick;
// polling costs the page's main thread, so instead the game's clock runs
// behind performance.now() by a lag of at most kMostLagMs, which the frame
// wait moves so that a frame woken a little late or early still starts on
// its tick. Only a frame later than the lag can take is late for the game.
#include <emscripten.h>

#include <cmath>

#include "platform/common/run_record.h"
#include "platform/platform.h"
#include "platform/web/web_backend.h"

namespace {

constexpr int kPausedNapMs = 50;    // while paused the page only looks now and then
constexpr double kFastTurnMs = 25;  // a fast replay lets the browser draw this often
constexpr int32_t kLongestReplayWaitMs = 1000;
constexpr double kMostLagMs = 6;  // how far the game's clock may run behind the real one

bool virtualClock = false;
bool fastReplay = false;
uint32_t virtualTick = 100000;
double tickOffsetMs = 0;
double pausedSinceMs = 0;       // performance.now() when the pause began
double pausedTotalMs = 0;       // time spent paused, kept out of the tick count
double lagMs = kMostLagMs / 2;  // how far the game's clock runs behind the real one now
bool paused = false;
bool firstTickTaken = false;
uint32_t firstTick = 0;
bool yielded = false;
double lastTurnMs = 0;  // performance.now() when the browser last had a turn
bool stopRequested = false;
int speedHalves = 2;    // a watched replay's pace, in halves of the game's own
double pacedDueMs = 0;  // performance.now() when its next frame is due
bool stepRequested = false;
long fastUntilFrame = -1;  // Watch: the frame shown first (-1: none)
bool pauseThere = false;   // and paused on it

double LiveNowMs()
{
    return (paused ? pausedSinceMs : emscripten_get_now()) - pausedTotalMs - lagMs;
}

uint32_t LiveTick()
{
    // Whole milliseconds, wrapping modulo 2^32 as the handset's count did.
    const double ms = std::floor(tickOffsetMs + LiveNowMs());
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

void Nap(int ms)
{
    yielded = true;
    emscripten_sleep(static_cast<unsigned>(ms));
    lastTurnMs = emscripten_get_now();
}

// The real tick count, as the game sees it.
uint32_t LiveGameTick()
{
    return WebRunsRecording() ? RunClockRead(LiveTick()) : LiveTick();
}

void WaitWhilePaused()
{
    // A watched run looks more often, so that a step follows its key at once.
    while (paused && !stopRequested && !stepRequested) Nap(virtualClock ? kPausedNapMs / 5 : kPausedNapMs);
    stepRequested = false;
}

// A watched replay's wait for ms of the game's time at the pace chosen; a
// frame shown late is not made up for.
void PacedNap(int32_t ms)
{
    const double now = emscripten_get_now();
    pacedDueMs += ms * 2.0 / speedHalves;
    if (pacedDueMs < now - 100) pacedDueMs = now;
    const double wait = pacedDueMs - now;
    Nap(wait > 0 ? static_cast<int>(wait + 0.5) : 0);
}

}  // namespace

void WebStartClock(bool replay, uint32_t startTick, bool fast)
{
    virtualClock = replay;
    fastReplay = fast;
    virtualTick = startTick;
    firstTickTaken = false;
    // Like the desktop: somewhere between 100 and 1,100 seconds, so that the
    // random numbers seeded from it differ from visit to visit.
    // (Counted from the clock as the game reads it, time paused before left out.)
    tickOffsetMs = 100000.0 + std::floor(emscripten_random() * 1000000.0) - LiveNowMs();
}

void WebSetPausedState(bool pause)
{
    if (pause == paused) return;
    const double now = emscripten_get_now();
    if (pause) {
        pausedSinceMs = now;
    } else {
        pausedTotalMs += now - pausedSinceMs;
    }
    paused = pause;
    web_show_paused(paused ? 1 : 0);
}

bool WebIsPaused()
{
    return paused;
}

uint32_t WebFirstTick()
{
    return firstTick;
}

bool WebTakeYielded()
{
    const bool was = yielded;
    yielded = false;
    return was;
}

void WebRequestStop()
{
    stopRequested = true;
    // The clock runs again, so that the frame loop reaches its next start
    // and sees the request.
    WebSetPausedState(false);
}

bool WebTurnDue()
{
    return !fastReplay || emscripten_get_now() - lastTurnMs >= kFastTurnMs;
}

void WebGiveTurn()
{
    emscripten_sleep(0);
    lastTurnMs = emscripten_get_now();
}

bool WebFastReplay()
{
    return virtualClock && fastReplay;
}

void WebSetReplayTick(uint32_t tick)
{
    if (!virtualClock) return;
    // A late frame or a pause of the recorded game: watched at its own pace,
    // a pause cut to a moment.
    const int32_t late = static_cast<int32_t>(tick - virtualTick);
    virtualTick = tick;
    if (!fastReplay && late > 0) PacedNap(late < kLongestReplayWaitMs ? late : kLongestReplayWaitMs);
}

uint32_t PlatGetTickCount()
{
    const uint32_t tick = virtualClock ? virtualTick : LiveGameTick();
    if (!firstTickTaken) {
        firstTickTaken = true;
        firstTick = tick;
    }
    return tick;
}

void PlatIdleUntil(uint32_t target)
{
    // Key and visibility events reach the page only while it waits here, so
    // a pause always begins between two frames.
    if (virtualClock) {
        const int32_t remaining = static_cast<int32_t>(target - virtualTick);
        if (remaining > 0 && !fastReplay) {
            PacedNap(remaining);
        } else if (remaining > 0 && WebTurnDue()) {
            Nap(0);
        }
        WaitWhilePaused();  // every frame, so that a step is one frame
        if (remaining > 0) virtualTick = target;
        return;
    }
    // Nap until the tick, aiming to bring the lag back to its middle; then
    // move the lag so that the clock reads the tick itself, as far as the
    // lag allows (a frame woken later than that is late for the game too).
    for (;;) {
        const int32_t untilMs = static_cast<int32_t>(target - LiveTick());
        const double aimMs = untilMs + (kMostLagMs / 2 - lagMs);
        if (aimMs >= 1) Nap(static_cast<int>(aimMs));
        if (paused || stopRequested) break;
        const double overMs = tickOffsetMs + LiveNowMs() - target;  // 0 to 1: on the tick
        const double wanted = lagMs + overMs - 0.5;
        lagMs = wanted < 0 ? 0 : wanted > kMostLagMs ? kMostLagMs : wanted;
        if (static_cast<int32_t>(target - LiveTick()) <= 0) break;
        Nap(1);  // woken earlier than the lag can take: rare
        if (static_cast<int32_t>(target - LiveTick()) <= 0) break;
    }
    WaitWhilePaused();
    if (WebRunsRecording()) RunClockWaited(LiveTick());
}

void PlatSleep(uint32_t ms)
{
    if (virtualClock) {
        virtualTick += ms;
        return;
    }
    Nap(static_cast<int>(ms));
}

void WebWatchFrom(long frame, bool pausedThere, int halves)
{
    fastUntilFrame = frame;
    pauseThere = pausedThere;
    fastReplay = frame > 0;
    WebSetReplaySpeed(halves);
}

void WebWatchFrameDue(long frame)
{
    if (fastUntilFrame < 0 || frame < fastUntilFrame) return;
    fastUntilFrame = -1;
    fastReplay = false;
    pacedDueMs = emscripten_get_now();
    if (pauseThere) WebSetPausedState(true);
}

// Watch: the pace in halves of the game's own (1 to 16).
extern "C" EMSCRIPTEN_KEEPALIVE void WebSetReplaySpeed(int halves)
{
    speedHalves = halves < 1 ? 1 : halves > 16 ? 16 : halves;
    pacedDueMs = emscripten_get_now();
}

// Watch, paused: one frame on.
extern "C" EMSCRIPTEN_KEEPALIVE void WebStepFrame()
{
    if (paused) stepRequested = true;
}

bool PlatQuitPending()
{
    return stopRequested;
}
