// The game's random numbers: the same seed must give the same sequence on
// every machine, whatever the C library's rand does.
#include <gtest/gtest.h>

#include <array>

#include "platform/plat_random.h"

TEST(PlatformRandom, SeedOneGivesTheClassicSequence)
{
    PlatSeedRandom(1);
    const std::array<int, 10> expected = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};
    for (int value : expected) EXPECT_EQ(PlatRandom(), value);
}

TEST(PlatformRandom, ReseedingRestartsTheSequence)
{
    PlatSeedRandom(12345);
    const std::array<int, 5> expected = {21468, 9988, 22117, 3498, 16927};
    for (int value : expected) EXPECT_EQ(PlatRandom(), value);
    PlatSeedRandom(12345);
    EXPECT_EQ(PlatRandom(), expected[0]);
}

TEST(PlatformRandom, LargeSeedsStayInRange)
{
    // The tick count seeds the generator, so seeds use all 32 bits.
    PlatSeedRandom(0xFFFFFFFFu);
    for (int i = 0; i < 10000; ++i) {
        const int value = PlatRandom();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
    }
}

TEST(PlatformRandom, APositionPutBackGoesOnAsTheDrawsWould)
{
    // A run that starts at a game puts the numbers where they stood: any
    // count of draws, at once, then the same numbers follow.
    for (uint64_t draws : {0ull, 1ull, 2ull, 7ull, 1000ull, 123457ull}) {
        PlatSeedRandom(104681);
        for (uint64_t i = 0; i < draws; ++i) PlatRandom();
        uint32_t seed = 0;
        uint64_t counted = 0;
        PlatRandomPosition(seed, counted);
        EXPECT_EQ(seed, 104681u);
        EXPECT_EQ(counted, draws);
        std::array<int, 4> next{};
        for (int& value : next) value = PlatRandom();
        PlatSetRandomPosition(104681, draws);
        for (int value : next) EXPECT_EQ(PlatRandom(), value) << draws;
    }
    // Far past what any session draws, the count still goes on from there.
    PlatSetRandomPosition(1, 1ull << 40);
    uint32_t seed = 0;
    uint64_t counted = 0;
    PlatRandomPosition(seed, counted);
    EXPECT_EQ(counted, (1ull << 40));
}
