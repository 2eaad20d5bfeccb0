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

// A window that reads its keys itself (the replay viewer, the Keys page
// waiting for a key): the keyboard's keys go to raw first (a true answer
// keeps the key from the key map), and, when handset is set, every handset
// key of the keyboard or a controller goes to it at once, never through the
// game's queue, so that no press of a quick burst waits for a later frame
// or finds the queue full. nullptr: the game's way.
typedef bool (*SdlRawKeyHandler)(bool down, SDL_Keycode key, bool repeat);
typedef void (*SdlHandsetKeyHandler)(bool down, int16_t code, bool repeat);
void SdlSetKeyHandlers(SdlRawKeyHandler raw, SdlHandsetKeyHandler handset);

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
