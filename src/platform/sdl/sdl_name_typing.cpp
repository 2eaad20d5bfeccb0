// The desktop's side of typing the name (platform/common/name_typing): SDL's
// key and text events become typed characters, and the typing's handset key
// messages go to the window as the keyboard's would.
#include "platform/sdl/sdl_name_typing.h"

#include <array>

#include "platform/common/name_typing.h"
#include "platform/sdl/sdl_program.h"
#include "platform/sdl/sdl_window.h"

namespace {

std::array<SDL_Keycode, 16> swallowed{};  // keys down whose release is ours too

bool TypingHeld()
{
    return SdlGameHeld();
}

bool IsTextKey(SDL_Keycode key)
{
    return (key >= SDLK_SPACE && key <= SDLK_z) || (key >= SDLK_KP_1 && key <= SDLK_KP_0) || key == SDLK_KP_PERIOD;
}

bool Swallowed(SDL_Keycode key, bool forget)
{
    for (SDL_Keycode& place : swallowed)
        if (place == key) {
            if (forget) place = SDLK_UNKNOWN;
            return true;
        }
    return false;
}

void Swallow(SDL_Keycode key)
{
    if (Swallowed(key, false)) return;
    for (SDL_Keycode& place : swallowed)
        if (place == SDLK_UNKNOWN) {
            place = key;
            return;
        }
}

}  // namespace

void SdlSetNameKeyboardReader(NameKeyboardReader newReader)
{
    NameTypingSetReader(newReader);
    NameTypingSetHooks(NameTypingHooks{SdlPostHandsetKey, TypingHeld});
}

bool SdlNameTypingTakesKey(const SDL_KeyboardEvent& key)
{
    const SDL_Keycode sym = key.keysym.sym;
    if (key.type == SDL_KEYUP) return Swallowed(sym, true);
    NameKeyboardView view;
    if (!NameTypingInEntry(&view)) return false;
    if ((key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return false;
    if (sym == SDLK_BACKSPACE) {
        NameTypingType(kTypedBackspace);  // repeats too: held, it deletes on
    } else if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) {
        if (!NameTypingEnter(key.repeat != 0)) return false;  // Start, as on the handset
    } else if (!IsTextKey(sym)) {
        return false;
    }
    // Letters and the like come as text (SDL_TEXTINPUT), in the keyboard's layout.
    Swallow(sym);
    return true;
}

void SdlNameTypingText(const char* text)
{
    NameKeyboardView view;
    if (text == nullptr || !NameTypingInEntry(&view)) return;
    for (const char* letter = text; *letter != '\0'; ++letter)
        if (*letter != kTypedBackspace) NameTypingType(*letter);
}

void SdlNameTypingSawHandsetKey(int16_t)
{
    NameTypingSawHandsetKey();
}

void SdlNameTypingPump()
{
    switch (NameTypingPump()) {
    case kNameEntryLeft:
        if (SDL_IsTextInputActive()) SDL_StopTextInput();
        break;
    case kNameEntryHeld: break;
    case kNameEntryOpen:
        if (!SDL_IsTextInputActive()) SDL_StartTextInput();
        break;
    }
}

void SdlNameTypingReset()
{
    NameTypingReset();
    swallowed.fill(SDLK_UNKNOWN);
}
