// The frame that every drawing routine writes into, and the copy of
// full-width pictures into it.
#pragma once

#include <cstdint>

#include "platform/plat_display.h"

// Taken from the window's frame at loading; every routine of gfx draws here.
extern uint16_t* drawTarget;

// The pixel value that marks a transparent pixel in a source picture.
constexpr uint16_t ColourKey = 0xF800;

// Copies a 176-pixel-wide picture of rows rows into frame rows top onwards.
void CopyImageRows(const uint16_t* image, int top, int rows);

// The same copy with every pixel's 16 bits inverted (the menu highlight).
void CopyImageRowsInverted(const uint16_t* image, int top, int rows);

// Writes one pixel at element offset of the frame (y * 176 + x, so a pixel
// past the right edge lands in the next row); an offset outside the frame's
// 176 x 220 pixels is dropped rather than written past the buffer.
inline void PutFramePixel(int64_t offset, uint16_t value)
{
    if (drawTarget != nullptr && offset >= 0 && offset < kPicturePixels) {
        drawTarget[offset] = value;
    }
}
