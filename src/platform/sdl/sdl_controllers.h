// Game controllers as the handset's keys.
#pragma once

#include <SDL.h>

// A controller event (added, removed, button, axis) becomes the handset
// keys it holds; forgetting closes them all.
void SdlHandleControllerEvent(const SDL_Event& event);
void SdlForgetControllers();
