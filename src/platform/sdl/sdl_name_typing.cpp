// The typed characters wait in a small queue; before each frame the first of
// them gets its next step (typed_name.cpp) as handset key messages. A Start
// pressed for one frame is let go at the next pump, when the frame has used it.
#include "platform/sdl/sdl_name_typing.h"

#include <array>

#include "platform/plat_display.h"
#include "platform/sdl/sdl_program.h"
#include "platform/sdl/sdl_window.h"

namespace {

constexpr char kConfirm = '\n';  // Enter after typing: keep the name (A)
constexpr size_t kQueueSize = 32;

NameKeyboardReader reader = nullptr;
std::array<char, kQueueSize> queue;
size_t queueCount = 0;

uint8_t heldNow = 0;                      // the direction keys we hold (NameStepKeys)
bool startDown = false;                   // we pressed Start for the frame that just ran
bool startTypes = false;                  // ...and it typed the first character
bool confirmDown = false;                 // we pressed A for it
bool typing = false;                      // the player typed since touching a handset key
bool sending = false;                     // our own key messages are on their way
std::array<SDL_Keycode, 16> swallowed{};  // keys down whose release is ours too

void Send(bool down, int16_t code)
{
    sending = true;
    SdlPostHandsetKey(down, code);
    sending = false;
}

void SetHeld(uint8_t keys)
{
    constexpr struct {
        uint8_t bit;
        int16_t code;
    } kWays[] = {
        {kStepUp, kKeyCodeUp}, {kStepDown, kKeyCodeDown}, {kStepLeft, kKeyCodeLeft}, {kStepRight, kKeyCodeRight}};
    // Releases first, so that no frame sees two ways it was not meant to.
    for (const auto& way : kWays)
        if ((heldNow & way.bit) != 0 && (keys & way.bit) == 0) Send(false, way.code);
    for (const auto& way : kWays)
        if ((heldNow & way.bit) == 0 && (keys & way.bit) != 0) Send(true, way.code);
    heldNow = keys;
}

void Pop()
{
    if (queueCount == 0) return;
    for (size_t i = 1; i < queueCount; ++i) queue[i - 1] = queue[i];
    --queueCount;
}

void Push(char character)
{
    if (queueCount < kQueueSize) queue[queueCount++] = character;
}

bool InNameEntry(NameKeyboardView* view)
{
    return reader != nullptr && reader(view) && !SdlGameHeld();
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
    reader = newReader;
}

bool SdlNameTypingTakesKey(const SDL_KeyboardEvent& key)
{
    const SDL_Keycode sym = key.keysym.sym;
    if (key.type == SDL_KEYUP) return Swallowed(sym, true);
    NameKeyboardView view;
    if (!InNameEntry(&view)) return false;
    if ((key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return false;
    if (sym == SDLK_BACKSPACE) {
        Push(kTypedBackspace);  // repeats too: held, it deletes on
        typing = true;
    } else if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) {
        if (!typing) return false;  // Start, as on the handset
        if (key.repeat == 0) Push(kConfirm);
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
    if (text == nullptr || !InNameEntry(&view)) return;
    for (const char* letter = text; *letter != '\0'; ++letter) {
        if (!IsTypeableOnNameKeyboard(*letter) || *letter == kTypedBackspace) continue;
        Push(*letter);
        typing = true;
    }
}

void SdlNameTypingSawHandsetKey(int16_t)
{
    if (!sending) typing = false;
}

void SdlNameTypingPump()
{
    // What the last frame was given is let go now that it has run.
    if (startDown) {
        Send(false, kKeyCodeStart);
        startDown = false;
        if (startTypes) Pop();
    }
    if (confirmDown) {
        Send(false, kKeyCodeA);
        confirmDown = false;
        Pop();
    }
    NameKeyboardView view;
    if (!InNameEntry(&view)) {
        SetHeld(0);
        // What was typed for this name entry goes with it.
        if (reader != nullptr && !reader(&view)) {
            queueCount = 0;
            typing = false;
            if (SDL_IsTextInputActive()) SDL_StopTextInput();
        }
        return;
    }
    if (!SDL_IsTextInputActive()) SDL_StartTextInput();
    while (queueCount > 0) {
        if (queue[0] == kConfirm) {
            SetHeld(0);
            Send(true, kKeyCodeA);
            confirmDown = true;
            return;
        }
        const NameTypingStep step = NextNameTypingStep(view, queue[0]);
        if (step.nothingToDo) {
            Pop();
            continue;
        }
        SetHeld(step.held);
        if (step.pressStart) {
            Send(true, kKeyCodeStart);
            startDown = true;
            startTypes = step.typesCharacter;
        }
        return;
    }
    SetHeld(0);
}

void SdlNameTypingReset()
{
    queueCount = 0;
    heldNow = 0;
    startDown = startTypes = confirmDown = typing = false;
    swallowed.fill(SDLK_UNKNOWN);
}
