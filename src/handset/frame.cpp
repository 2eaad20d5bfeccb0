// The off-screen frame: clearing it, copying it to display memory (one block
// where the display lays its rows out as the frame does, else pixel by pixel
// along both pitches), and pumping the window's messages afterwards.
#include "handset/frame.h"

#include <cstring>

#include "platform/platform.h"

uint16_t* frameBuffer = nullptr;
bool pictureSkipped = false;
int32_t xPitch;
int32_t yPitch;

void ClearFrame(int value)
{
    std::memset(frameBuffer, value & 0xFF, kFrameBytes);
}

uint16_t* GetFrameBuffer()
{
    return frameBuffer;
}

int PresentFrame()
{
    uint8_t* start = static_cast<uint8_t*>(PlatBeginDraw());
    if (pictureSkipped) return PlatEndDraw();
    // Display memory that runs bottom to top starts 220 pixels further on.
    if (yPitch < 0) start += 440;
    // Each pitch with its lowest bit cleared, counted in 16-bit units.
    const intptr_t pixelStep = xPitch >> 1;
    const intptr_t rowStep = yPitch >> 1;
    uint16_t* rowStart = reinterpret_cast<uint16_t*>(start);
    if (pixelStep == 1 && rowStep == kFrameWidth) {
        std::memcpy(rowStart, frameBuffer, kFrameBytes);
        return PlatEndDraw();
    }
    const uint16_t* source = frameBuffer;
    for (int y = 0; y < kFrameHeight; ++y) {
        uint16_t* destination = rowStart + y * rowStep;
        for (int x = 0; x < kFrameWidth; ++x) {
            *destination = *source++;
            destination += pixelStep;
        }
    }
    return PlatEndDraw();
}

void PresentAndPump()
{
    PresentFrame();
    PlatMessage message;
    // Never waits, and stops at a paint request without taking it.
    while (PlatPeekMessage(&message) && message.message != kMsgPaint) {
        PlatGetMessage(&message);
        PlatTranslateMessage(&message);
        PlatDispatchMessage(&message);
    }
}
