// The off-screen frame, its copy to the display and the message pump.
#pragma once

#include <cstdint>

#include "platform/plat_display.h"

// The game's frame is the handset's picture.
constexpr int kFrameWidth = kPictureWidth;
constexpr int kFrameHeight = kPictureHeight;
constexpr int kFramePixels = kFrameWidth * kFrameHeight;
constexpr int kFrameBytes = kFramePixels * 2;

// The one frame: 176 x 220 RGB565 pixels, row-major. Null while no window exists.
extern uint16_t* frameBuffer;
extern int32_t xPitch;
extern int32_t yPitch;

// Sets every byte of the frame to the low 8 bits of value.
void ClearFrame(int value);

// The frame's address.
uint16_t* GetFrameBuffer();

// Copies the whole frame to display memory, honouring both pitches; returns
// the display's end-of-drawing result.
int PresentFrame();

// True while the frame being played is not drawn (PlatPictureWanted): its
// presentation then copies nothing to display memory.
extern bool pictureSkipped;

// Presents the frame, then dispatches the waiting messages up to a paint request.
void PresentAndPump();
