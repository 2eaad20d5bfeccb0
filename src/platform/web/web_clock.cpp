// The clock of the web page: a millisecond tick count from performance.now()
// that stands still while the game is paused, and an idle wait that gives the
// browser its turn (emscripten_sleep under ASYNCIFY) until the tick is due.
// A replay runs on a virtual clock instead, 31 ms a frame like the runner's;
// a fast one gives the browser a turn only every 25 ms of real time. While
// the game played here is recorded, every reading within one frame gives
// the same tick (run_record.h), the one its recording keeps.
#include <emscripten.h>

#include <cmath>

#include "platform/common/run_record.h"
#include "platform/platform.h"
#include "platform/web/web_backend.h"

namespace {

constexpr int kPausedNapMs = 50;  // while paused the page only looks now and then
constexpr double kFastTurnMs = 25;  // a fast replay lets the browser draw this often
constexpr int32_t kLongestReplayWaitMs = 1000;
// How long before the tick the frame wait's nap ends: the browser's timers
// mostly wake a few tenths of a millisecond late; the rest is polled.
constexpr double kWakeMarginMs = 0.5;

bool virtualClock = false;
bool fastReplay = false;
uint32_t virtualTick = 100000;
double tickOffsetMs = 0;
double pausedSinceMs = 0;  // performance.now() when the pause began
double pausedTotalMs = 0;  // time spent paused, kept out of the tick count
bool paused = false;
bool firstTickTaken = false;
uint32_t firstTick = 0;
bool yielded = false;
double lastTurnMs = 0;  // performance.now() when the browser last had a turn
bool stopRequested = false;

double LiveNowMs()
{
    return (paused ? pausedSinceMs : emscripten_get_now()) - pausedTotalMs;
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
    while (paused && !stopRequested) Nap(kPausedNapMs);
}

}  // namespace

void WebStartClock(bool replay, uint32_t startTick, bool fast)
{
    virtualClock = replay;
    fastReplay = fast;
    virtualTick = startTick;
    // Like the desktop: somewhere between 100 and 1,100 seconds, so that the
    // random numbers seeded from it differ from visit to visit.
    tickOffsetMs = 100000.0 + std::floor(emscripten_random() * 1000000.0) - emscripten_get_now();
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

void WebNoteYield()
{
    yielded = true;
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
    if (!fastReplay && late > 0) {
        Nap(late < kLongestReplayWaitMs ? late : kLongestReplayWaitMs);
        WaitWhilePaused();
    }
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
        if (remaining <= 0) return;
        if (!fastReplay) {
            Nap(remaining);
        } else if (WebTurnDue()) {
            Nap(0);
        }
        WaitWhilePaused();
        virtualTick = target;
        return;
    }
    // The browser's timers wake late: nap to just before the tick and poll
    // the clock for the rest, as the handset's loop did, so that the frame
    // starts on its very tick (and its recording needs no tick line for it).
    // The nap ends kWakeMarginMs before the tick, counted from the fraction
    // of the millisecond already gone: polling costs the page's main thread
    // while it lasts.
    const double sinceTickMs = tickOffsetMs + LiveNowMs() - std::floor(tickOffsetMs + LiveNowMs());
    const double untilMs = static_cast<int32_t>(target - LiveTick()) - sinceTickMs;
    if (untilMs >= kWakeMarginMs + 1) Nap(static_cast<int>(untilMs - kWakeMarginMs));
    while (static_cast<int32_t>(target - LiveTick()) > 0 && !paused && !stopRequested) {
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

bool PlatQuitPending()
{
    return stopRequested;
}
