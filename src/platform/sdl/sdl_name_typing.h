// Typing the name on the desktop's keyboard in the game's name entry:
// letters, digits and the name keyboard's other characters (as the keyboard
// layout gives them), Backspace, and Enter to keep a name typed this way.
// Each becomes handset key messages (platform/common/typed_name.h), sent a
// frame at a time; the keys that type are not the handset keys they are
// bound to meanwhile (X types an x, and does not keep the name).
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/common/name_typing.h"

// How the backend reads the game's name keyboard (set by main).
void SdlSetNameKeyboardReader(NameKeyboardReader reader);

// True when the key event is the name typing's (the game is in name entry):
// then it is not mapped to the handset keys.
bool SdlNameTypingTakesKey(const SDL_KeyboardEvent& key);

// Text the keyboard typed (SDL_TEXTINPUT).
void SdlNameTypingText(const char* text);

// Before each pump of the game's messages: sends the next frame's keys.
void SdlNameTypingPump();

// The player moved on the game's keyboard with a handset key: Enter is
// Start again.
void SdlNameTypingSawHandsetKey(int16_t code);

// Forgets what is waiting (the window is gone).
void SdlNameTypingReset();
