// The game's one random number generator: the same seed gives the same
// numbers on every machine and C library.
#pragma once

#include <cstdint>

// Seeds the generator; called once at start-up.
void PlatSeedRandom(uint32_t seed);

// The next number, 0 to 32767.
int PlatRandom();

// Where the generator stands: the seed it was last given and how many
// numbers it has drawn since.
void PlatRandomPosition(uint32_t& seed, uint64_t& draws);

// Puts the generator where PlatRandomPosition said it stood (seeded with
// seed, then draws numbers drawn), at once however many that was.
void PlatSetRandomPosition(uint32_t seed, uint64_t draws);
