// Game controllers as the handset's keys.
#pragma once

#include <SDL.h>

// A controller event (added, removed, button, axis) becomes the handset
// keys it holds; forgetting closes them all.
void SdlHandleControllerEvent(const SDL_Event& event);
void SdlForgetControllers();

// A program that reads the pad's buttons itself for a while (the pause
// menu's Keys page, waiting for the button to bind): every button goes to
// handler first, and a true answer keeps it from the handset's keys and the
// commands. nullptr: the usual way.
typedef bool (*SdlButtonHandler)(bool down, int button);
void SdlSetButtonHandler(SdlButtonHandler handler);
