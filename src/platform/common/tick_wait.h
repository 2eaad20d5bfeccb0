// The end of the frame loop's idle wait, read the way the loop reads it.
#pragma once

#include <cstdint>

// True once the tick count now has reached target. The loop asks for
// frameStart + 31 and goes on once now - frameStart, read as a signed 32-bit
// number, is 31 or more: target therefore counts as reached from 0 up to
// 2^31 - 32 ms after it, and as still ahead for the rest of the circle.
bool TickTargetReached(uint32_t now, uint32_t target);
