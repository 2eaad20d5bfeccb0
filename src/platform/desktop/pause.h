// Pausing the desktop game, and the picture the window shows meanwhile.
#pragma once

#include <cstdint>

// Draws the pause picture into overlay: the game's frame dimmed, with
// "PAUSED" and the pause menu, or the key overlay. frame is left as it is.
void DrawPauseOverlay(const uint16_t* frame, uint16_t* overlay);

// True while the game is paused.
bool SdlPaused();

// Pauses or resumes: the tick count stands still while paused, the window
// shows the pause picture and its title says so.
void SdlSetPaused(bool paused);

// Shows the pause picture again (after the window was uncovered or resized).
void SdlRedrawPause();
