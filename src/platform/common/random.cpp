// The game's random numbers: the classic 31-bit linear congruential
// generator, so that one seed gives one sequence on every machine. The
// draws are counted, so that a run that starts at a game can say where the
// sequence stood and its replay can stand there too.
#include "platform/plat_random.h"

namespace {

constexpr uint32_t kMultiplier = 1103515245u;
constexpr uint32_t kIncrement = 12345u;

uint32_t randomState = 1;  // as if seeded with 1, like the C library
uint32_t randomSeed = 1;
uint64_t randomDraws = 0;

}  // namespace

void PlatSeedRandom(uint32_t seed)
{
    randomState = seed;
    randomSeed = seed;
    randomDraws = 0;
}

int PlatRandom()
{
    randomState = randomState * kMultiplier + kIncrement;  // unsigned: wraps modulo 2^32
    ++randomDraws;
    return static_cast<int>((randomState >> 16) & 0x7FFF);
}

void PlatRandomPosition(uint32_t& seed, uint64_t& draws)
{
    seed = randomSeed;
    draws = randomDraws;
}

void PlatSetRandomPosition(uint32_t seed, uint64_t draws)
{
    // n steps of x -> a x + c are one step of x -> A x + C; the step for 2n
    // is the step for n taken twice, so any n takes some 64 squarings.
    uint32_t stepMultiplier = kMultiplier;
    uint32_t stepIncrement = kIncrement;
    uint32_t multiplier = 1;
    uint32_t increment = 0;
    for (uint64_t left = draws; left != 0; left >>= 1) {
        if ((left & 1) != 0) {
            multiplier = multiplier * stepMultiplier;
            increment = increment * stepMultiplier + stepIncrement;
        }
        stepIncrement = stepIncrement * (stepMultiplier + 1);
        stepMultiplier = stepMultiplier * stepMultiplier;
    }
    randomState = seed * multiplier + increment;
    randomSeed = seed;
    randomDraws = draws;
}
