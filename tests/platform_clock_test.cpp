// The idle wait of the frame loop against the loop's own test, over the
// whole window where a signed "target passed" test disagrees with it.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/common/tick_wait.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/mainloop.h"

namespace {

// The loop's wait as RunGame runs it, with a bound on the rounds: true when
// the frame may start.
bool LoopWaitEnds(int maxRounds)
{
    for (int round = 0; round < maxRounds; ++round) {
        if (TimeSinceFrameStart() > 30) return true;
        PlatIdleUntil(frameStartTick + 31);
    }
    return TimeSinceFrameStart() > 30;
}

}  // namespace

TEST(PlatformClock, TheTargetIsReachedExactlyWhenTheLoopWouldGoOn)
{
    struct Case {
        uint32_t frameStart;
        uint32_t now;
        bool reached;
    };
    const Case cases[] = {
        {1000, 1000, false},
        {1000, 1030, false},
        {1000, 1031, true},
        {1000, 1032, true},
        {0xFFFFFFF0u, 0x0000000Fu, true},  // the count wrapped
        {0xFFFFFFF0u, 0x0000000Eu, false},
        {0, 0x7FFFFFFFu, true},
        {0, 0x80000000u, false},
        {0, 0x8000001Fu, false},
        {0, 0x80000020u, false},
        {0, 0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        const bool loopGoesOn = static_cast<int32_t>(c.now - c.frameStart) > 30;
        EXPECT_EQ(loopGoesOn, c.reached) << c.frameStart << " " << c.now;
        EXPECT_EQ(TickTargetReached(c.now, c.frameStart + 31), c.reached) << c.frameStart << " " << c.now;
    }
    // Everywhere in the window around the half circle, for several starts.
    for (uint32_t frameStart : {0u, 31u, 0x7FFFFFFFu, 0xFFFFFFE0u})
        for (uint32_t offset = 0x7FFFFFC0u; offset != 0x80000040u; ++offset) {
            const uint32_t now = frameStart + offset;
            ASSERT_EQ(TickTargetReached(now, frameStart + 31), static_cast<int32_t>(now - frameStart) > 30)
                << frameStart << " " << offset;
        }
}

TEST(PlatformClock, TheFirstFrameStartsFromEveryTickOfTheWrapWindow)
{
    // frameStartTick is 0 before the first frame; a start from 2^31 to
    // 2^31 + 31 once stopped the headless clock for good.
    for (uint32_t start = 0x80000000u - 2; start != 0x80000000u + 34; ++start) {
        HeadlessReset();
        HeadlessSetTick(start);
        frameStartTick = 0;
        ASSERT_TRUE(LoopWaitEnds(4)) << "start tick " << start;
    }
    HeadlessReset();
}
