// The single-instance rule on the desktop: the lock, the socket another copy
// asks over, and the first copy's window as a second copy sees it. The game
// never includes this.
#pragma once

#include <cstdint>

// Answers what other copies ask over the instance socket (never waits long).
void SdlServeInstanceRequests();
void SdlCloseInstance();  // a second copy that could not raise the first says so here

// Milliseconds spent waiting for another copy's answers since the last
// call: PlatSleep takes them out of its pause, so that a second copy's whole
// search stays within the game's own pauses (5 x 500 ms).
uint32_t SdlTakeAnswerWaitMs();

// True when no single-instance lock could be had at all (the line saying
// why is on stderr): the program then ends with status 1.
bool SdlLockRefused();

// The handle standing for the first copy's window in the process that found
// it (bit 0 clear, as in the game's own kOwnWindow).
constexpr uintptr_t kSdlOtherCopyWindow = 0x200;
