// The idle wait's end, agreeing with the frame loop's wrap-safe test (a
// signed test of now - target alone disagrees for 31 ticks each circle, and
// a clock that stops there never lets the loop go on).
#include "platform/common/tick_wait.h"

namespace {

constexpr uint32_t kFramePeriodMs = 31;  // the loop's "more than 30 ms"

}  // namespace

bool TickTargetReached(uint32_t now, uint32_t target)
{
    const uint32_t frameStart = target - kFramePeriodMs;
    return static_cast<int32_t>(now - frameStart) >= static_cast<int32_t>(kFramePeriodMs);
}
