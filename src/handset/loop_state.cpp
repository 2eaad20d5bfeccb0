// The screen id, the quit request and the frame timer.
#include "handset/loop_state.h"

#include "platform/platform.h"

int8_t screen;
int8_t quitRequested;
uint32_t frameStartTick;

uint32_t ReadTickCount()
{
    return PlatGetTickCount();
}

void StartFrameTimer()
{
    frameStartTick = ReadTickCount();
}

int32_t TimeSinceFrameStart()
{
    return static_cast<int32_t>(ReadTickCount() - frameStartTick);
}
