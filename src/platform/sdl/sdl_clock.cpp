// The clock of the desktop: a millisecond tick count from the monotonic
// clock, an idle wait that sleeps to the very millisecond the frame loop
// wants, and the quit request from termination signals.
#include <time.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_record.h"

namespace {

volatile std::sig_atomic_t quitSignalled = 0;
long presentationsBeforeQuit = -1;  // PELKODOG_QUIT_AFTER; -1: no limit
long presentations = 0;

// Milliseconds of the monotonic clock (time since boot), in 64 bits.
uint64_t MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

// Sleeps until the monotonic clock reads atMs milliseconds; a signal that
// asks the game to end cuts the sleep short.
void SleepUntilMs(uint64_t atMs)
{
    timespec at{};
    at.tv_sec = static_cast<time_t>(atMs / 1000u);
    at.tv_nsec = static_cast<long>(atMs % 1000u) * 1000000L;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        if (quitSignalled) return;
    }
}

}  // namespace

void SdlQuitSignalHandler(int)
{
    quitSignalled = 1;
}

void SdlNotePresentation()
{
    if (presentationsBeforeQuit < 0) {
        const char* limit = std::getenv("PELKODOG_QUIT_AFTER");
        presentationsBeforeQuit = limit != nullptr && std::atol(limit) > 0 ? std::atol(limit) : 0;
    }
    ++presentations;
}

// The tick count runs from the program's start rather than the machine's:
// the frame timer starts at 0, and a count of 2^31 ms or more (a machine up
// for 25 days) would read as a negative time and hold the first frame back
// until the count wrapped. It starts somewhere between 100 and 1,100 seconds,
// taken from the clock, so that the random numbers seeded from it differ
// from run to run.
static int64_t TickOffsetMs()
{
    static const int64_t offset = [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        int64_t start = static_cast<int64_t>(MonotonicMs());
        return 100000 + (static_cast<int64_t>(now.tv_nsec / 1000) + now.tv_sec * 7919) % 1000000 - start;
    }();
    return offset;
}

uint32_t PlatGetTickCount()
{
    if (SdlRecordClockRuns()) return SdlRecordTick();  // a recorded game's clock: 31 ms a frame
    // Wraps after 2^32 ms, as the handset's count did.
    return static_cast<uint32_t>(static_cast<int64_t>(MonotonicMs()) + TickOffsetMs());
}

void PlatIdleUntil(uint32_t target)
{
    if (SdlRecordClockRuns()) {  // a recorded game's clock (sdl_record.h)
        SleepUntilMs(SdlRecordIdleUntil(target, MonotonicMs()));
        return SdlRecordFrameBegins(MonotonicMs());
    }
    const uint64_t now = MonotonicMs();
    const uint32_t tick = static_cast<uint32_t>(static_cast<int64_t>(now) + TickOffsetMs());
    const int32_t remaining = static_cast<int32_t>(target - tick);
    if (remaining <= 0) return;
    // The tick count reaches target exactly when the monotonic clock reaches
    // this millisecond: waking there starts the frame on time at ~0% CPU.
    SleepUntilMs(now + static_cast<uint64_t>(remaining));
}

void PlatSleep(uint32_t ms)
{
    SleepUntilMs(MonotonicMs() + ms);
}

bool PlatQuitPending()
{
    if (quitSignalled) return true;
    return presentationsBeforeQuit > 0 && presentations >= presentationsBeforeQuit;
}
