// The direct display on the desktop: the game's frame, and the pictures the
// desktop program shows in its place.
#pragma once

#include <cstdint>

// The point of the 176 x 220 picture under window point (x, y) as a mouse
// event gives it; false when the point lies outside the picture.
bool SdlWindowPointToPicture(int x, int y, int* pictureX, int* pictureY);

// Releases the renderer and texture of the window.
void SdlReleaseDisplay();

// PELKODOG_FRAME_LOG.
void SdlStartFrameLog();
void SdlStopFrameLog();

// The game's last presented frame, 176 x 220 RGB565.
const uint16_t* SdlGameFramePixels();

// Puts a 176 x 220 RGB565 picture of the backend's own (the pause picture)
// on the screen in place of the game's frame, which stays as it was.
void SdlPresentPicture(const uint16_t* picture);
