// Game controllers as the handset's keys: each controller's d-pad, buttons
// and stick hold keys (through sdl_keymap), and a key goes down or up for
// the game when the controller's combined state of it changes.
#include <array>
#include <memory>

#include "platform/platform.h"
#include "platform/sdl/sdl_controllers.h"
#include "platform/sdl/sdl_keymap.h"
#include "platform/sdl/sdl_program.h"
#include "platform/sdl/sdl_window.h"

namespace {

// The handset keys a game controller can hold, as bits of a mask.
constexpr const std::array<int16_t, 8>& kPadCodes = kDefaultKeyCodes;

struct ControllerDeleter {
    void operator()(SDL_GameController* controller) const { SDL_GameControllerClose(controller); }
};

// A controller's d-pad and buttons, and its stick, each hold keys; a key is
// down while either holds it.
struct PadSlot {
    std::unique_ptr<SDL_GameController, ControllerDeleter> controller;
    SDL_JoystickID id = -1;
    uint8_t buttonMask = 0;
    uint8_t stickMask = 0;
};

std::array<PadSlot, 4> padSlots;

PadSlot* PadOf(SDL_JoystickID id)
{
    for (PadSlot& slot : padSlots)
        if (slot.controller && slot.id == id) return &slot;
    return nullptr;
}

// Sends a key-down or key-up for each key whose combined state changed.
void SetPadMasks(PadSlot* slot, uint8_t buttonMask, uint8_t stickMask)
{
    const uint8_t before = slot->buttonMask | slot->stickMask;
    const uint8_t after = buttonMask | stickMask;
    slot->buttonMask = buttonMask;
    slot->stickMask = stickMask;
    for (size_t bit = 0; bit < kPadCodes.size(); ++bit) {
        const bool was = (before >> bit) & 1;
        const bool is = (after >> bit) & 1;
        if (was != is) SdlPostHandsetKey(is, kPadCodes[bit]);
    }
}

void AddController(int deviceIndex)
{
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (PadOf(id) != nullptr) return;
    for (PadSlot& slot : padSlots) {
        if (slot.controller) continue;
        slot.controller.reset(SDL_GameControllerOpen(deviceIndex));
        slot.id = slot.controller ? id : -1;
        slot.buttonMask = 0;
        slot.stickMask = 0;
        return;
    }
}

void RemoveController(SDL_JoystickID id)
{
    PadSlot* slot = PadOf(id);
    if (slot == nullptr) return;
    SetPadMasks(slot, 0, 0);  // what it held is let go
    slot->controller.reset();
    slot->id = -1;
}

SdlButtonHandler buttonHandler = nullptr;

void HandleControllerButton(const SDL_ControllerButtonEvent& button)
{
    PadSlot* slot = PadOf(button.which);
    if (slot != nullptr && buttonHandler != nullptr && buttonHandler(button.state == SDL_PRESSED, button.button))
        return;
    const KeyBindingTable& keys = SdlTakenChoices().keys;
    if (slot != nullptr && button.state == SDL_PRESSED && CommandOfButton(keys, button.button) != kCommandNone) {
        SdlProgramEvent event{kProgramCommand};
        event.command = CommandOfButton(keys, button.button);
        SdlTellProgram(&event);
    }
    const int bit = HandsetKeyOfButton(keys, button.button);
    if (slot == nullptr || bit < 0) return;
    uint8_t mask = slot->buttonMask;
    if (button.state == SDL_PRESSED) {
        mask = static_cast<uint8_t>(mask | (1u << bit));
    } else {
        mask = static_cast<uint8_t>(mask & ~(1u << bit));
    }
    SetPadMasks(slot, mask, slot->stickMask);
}

void HandleControllerAxis(const SDL_ControllerAxisEvent& axis)
{
    PadSlot* slot = PadOf(axis.which);
    if (slot == nullptr) return;
    SetPadMasks(slot, slot->buttonMask,
                StickKeys(axis.axis, axis.value, SdlTakenChoices().stickDeadZone, slot->stickMask));
}

}  // namespace

void SdlHandleControllerEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: AddController(event.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: RemoveController(event.cdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: HandleControllerButton(event.cbutton); break;
    case SDL_CONTROLLERAXISMOTION: HandleControllerAxis(event.caxis); break;
    default: break;
    }
}

void SdlForgetControllers()
{
    for (PadSlot& slot : padSlots) slot = PadSlot();
}

void SdlSetButtonHandler(SdlButtonHandler handler)
{
    buttonHandler = handler;
}
