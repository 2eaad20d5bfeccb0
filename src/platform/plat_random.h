// The game's one random number generator: the same seed gives the same
// numbers on every machine and C library.
#pragma once

#include <cstdint>

// Seeds the generator; called once at start-up.
void PlatSeedRandom(uint32_t seed);

// The next number, 0 to 32767.
int PlatRandom();
