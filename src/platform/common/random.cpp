// The game's random numbers: the classic 31-bit linear congruential
// generator, so that one seed gives one sequence on every machine.
#include "platform/plat_random.h"

namespace {

uint32_t randomState = 1;  // as if seeded with 1, like the C library

}  // namespace

void PlatSeedRandom(uint32_t seed)
{
    randomState = seed;
}

int PlatRandom()
{
    randomState = randomState * 1103515245u + 12345u;  // unsigned: wraps modulo 2^32
    return static_cast<int>((randomState >> 16) & 0x7FFF);
}
