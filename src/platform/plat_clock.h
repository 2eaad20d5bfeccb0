// The millisecond tick counter and the idle wait of the frame loop.
#pragma once

#include <cstdint>

// Milliseconds since an arbitrary start, unsigned 32-bit, wrapping modulo 2^32.
uint32_t PlatGetTickCount();

// Blocks until the tick count is about to reach target (returns at once when
// target is not ahead); callers poll PlatGetTickCount for the last moment.
// The headless clock jumps to target instead.
void PlatIdleUntil(uint32_t target);

// Blocks the thread for ms milliseconds (the headless clock moves by ms).
void PlatSleep(uint32_t ms);

// True once the platform wants the game to end as if the player chose EXIT
// (a termination signal, or the headless runner's frame limit).
bool PlatQuitPending();
