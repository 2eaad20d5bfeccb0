// The desktop's window: SDL's window for the game's one window, and SDL's
// events fed to the game or handed to the desktop program.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

// The window's SDL window, or nullptr when there is none.
SDL_Window* SdlWindow();

// A handset key message for the game, as if the keyboard had sent it.
void SdlPostHandsetKey(bool down, int16_t code);

// Releases the window (and its display) without messages, at shutdown.
void SdlReleaseWindow();

// Sets the window's title: the game's, then " (paused)" and " (muted)".
void SdlUpdateTitle();
// Text put after the window's own title (before "(paused)"), "" for none.
void SdlSetTitleExtra(const std::string& extra);

// Raises the window over the others, restoring it when minimised.
void SdlRaiseWindow();

// Posts a message to the game's window, when it exists.
void SdlPostToWindow(uint32_t message, uintptr_t wParam, intptr_t lParam);
