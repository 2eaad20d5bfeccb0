// The clock of the desktop: a millisecond tick count from the monotonic
// clock, an idle wait that sleeps to the very millisecond the frame loop
// wants, and the quit request from termination signals.
#include <SDL.h>
#include <time.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/common/folders.h"
#include "platform/common/run_record.h"
#include "platform/common/tick_wait.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_program.h"

namespace {

volatile std::sig_atomic_t quitSignalled = 0;
long presentationsBeforeQuit = -1;  // PELKODOG_QUIT_AFTER; -1: no limit
long presentations = 0;

// Sleeps until the monotonic clock reads atMs milliseconds; a signal that
// asks the game to end cuts the sleep short.
void SleepUntilMs(uint64_t atMs)
{
    timespec at{};
    at.tv_sec = static_cast<time_t>(atMs / 1000u);
    at.tv_nsec = static_cast<long>(atMs % 1000u) * 1000000L;
    if (quitSignalled) return;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        if (quitSignalled) return;
    }
}

// Pause: while frozen the tick count reads frozenTick; afterwards it runs on
// from there, the paused time taken out of it.
bool ticksFrozen = false;
uint32_t frozenTick = 0;
uint64_t frozenAtMs = 0;
int64_t pausedMs = 0;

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
    return offset - pausedMs;
}

// The desktop's real tick count: frozen while paused.
static uint32_t RealTick()
{
    if (ticksFrozen) return frozenTick;
    // Wraps after 2^32 ms, as the handset's count did.
    return static_cast<uint32_t>(static_cast<int64_t>(MonotonicMs()) + TickOffsetMs());
}

uint32_t PlatGetTickCount()
{
    // Every reading within one frame gives the same tick, the one the
    // recording of the game keeps (run_record.h).
    return RunClockRead(RealTick());
}

void PlatIdleUntil(uint32_t target)
{
    const uint64_t now = MonotonicMs();
    const uint32_t tick = RealTick();
    if (!TickTargetReached(tick, target)) {
        // The tick count reaches target exactly when the monotonic clock
        // reaches this millisecond: waking there starts the frame on time at
        // ~0% CPU.
        SleepUntilMs(now + static_cast<uint64_t>(target - tick));
    }
    RunClockWaited(RealTick());
}

void PlatSleep(uint32_t ms)
{
    // The single-instance search pauses between questions to the other
    // copy; time already spent waiting for its answers counts as pause.
    SdlProgramEvent event{kProgramSleeping};
    SdlTellProgram(&event);
    const uint32_t waited = event.waitedMs;
    if (waited >= ms) return;
    SleepUntilMs(MonotonicMs() + (ms - waited));
}

bool PlatQuitPending()
{
    if (quitSignalled) return true;
    return presentationsBeforeQuit > 0 && presentations >= presentationsBeforeQuit;
}

void SdlFreezeTickCount(bool frozen)
{
    if (frozen == ticksFrozen) return;
    if (frozen) {
        frozenTick = RealTick();
        frozenAtMs = MonotonicMs();
    } else {
        pausedMs += static_cast<int64_t>(MonotonicMs() - frozenAtMs);
    }
    ticksFrozen = frozen;
}

uint64_t SdlNowMs()
{
    return SDL_GetTicks64();
}
