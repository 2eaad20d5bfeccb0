// The desktop's keys and controller buttons for the handset's keys, and the
// keys of the desktop's own commands.
#include "platform/sdl/sdl_keymap.h"

#include "platform/plat_display.h"

namespace {

static_assert(static_cast<size_t>(kHandsetKeyCount) == kDefaultKeyCodes.size(), "a handset key for each code of the key list");
constexpr const std::array<int16_t, 8>& kCodes = kDefaultKeyCodes;
constexpr const std::array<const char*, 8>& kNames = kDefaultKeyNames;

uint8_t Bit(int handsetKey)
{
    return static_cast<uint8_t>(1u << handsetKey);
}

bool IsEnter(SDL_Keycode key)
{
    return key == SDLK_RETURN || key == SDLK_KP_ENTER;
}

DesktopCommand CommandOf(SDL_Keycode key, uint16_t modifiers)
{
    switch (key) {
    case SDLK_p:
    case SDLK_PAUSE: return kCommandPause;
    case SDLK_F12: return kCommandScreenshot;
    case SDLK_F1: return kCommandKeys;
    case SDLK_F11: return kCommandFullScreen;
    case SDLK_m: return kCommandMute;
    default: break;
    }
    if (IsEnter(key) && (modifiers & KMOD_ALT) != 0) return kCommandFullScreen;
    return kCommandNone;
}

}  // namespace

KeyBindingTable DefaultKeyBindings()
{
    KeyBindingTable table{};  // SDLK_UNKNOWN is 0: every place free
    AddKeyBinding(&table, kHandsetUp, SDLK_UP);
    AddKeyBinding(&table, kHandsetDown, SDLK_DOWN);
    AddKeyBinding(&table, kHandsetLeft, SDLK_LEFT);
    AddKeyBinding(&table, kHandsetRight, SDLK_RIGHT);
    AddKeyBinding(&table, kHandsetA, SDLK_x);
    AddKeyBinding(&table, kHandsetA, SDLK_ESCAPE);
    AddKeyBinding(&table, kHandsetB, SDLK_z);
    AddKeyBinding(&table, kHandsetC, SDLK_c);
    AddKeyBinding(&table, kHandsetStart, SDLK_RETURN);
    AddKeyBinding(&table, kHandsetStart, SDLK_KP_ENTER);
    AddKeyBinding(&table, kHandsetStart, SDLK_SPACE);
    return table;
}

int16_t HandsetKeyCode(int handsetKey)
{
    return handsetKey >= 0 && handsetKey < kHandsetKeyCount ? kCodes[handsetKey] : 0;
}

const char* HandsetKeyName(int handsetKey)
{
    return handsetKey >= 0 && handsetKey < kHandsetKeyCount ? kNames[handsetKey] : "";
}

bool AddKeyBinding(KeyBindingTable* table, int handsetKey, SDL_Keycode key)
{
    if (handsetKey < 0 || handsetKey >= kHandsetKeyCount || key == SDLK_UNKNOWN) return false;
    for (SDL_Keycode& place : table->keys[handsetKey]) {
        if (place == key) return true;
        if (place == SDLK_UNKNOWN) {
            place = key;
            return true;
        }
    }
    return false;
}

bool IsCommandKey(SDL_Keycode key)
{
    return CommandOf(key, 0) != kCommandNone;
}

KeyMapOutcome MapKeyEvent(const KeyBindingTable& table, const KeyEventIn& event, bool* altEnterHeld)
{
    KeyMapOutcome outcome{};
    outcome.down = event.down;
    outcome.repeat = event.down && event.repeat;
    if (IsEnter(event.key) && *altEnterHeld) {
        if (!event.down) *altEnterHeld = false;
        return outcome;
    }
    const DesktopCommand command = CommandOf(event.key, event.modifiers);
    if (command != kCommandNone) {
        if (IsEnter(event.key) && event.down) *altEnterHeld = true;
        if (event.down && !event.repeat) outcome.command = command;
        return outcome;
    }
    // Every handset key bound to this key gets the event; a repeat is one
    // more key-down, as the handset's keyboard sent them.
    for (int handsetKey = 0; handsetKey < kHandsetKeyCount; ++handsetKey) {
        for (SDL_Keycode bound : table.keys[handsetKey]) {
            if (bound == SDLK_UNKNOWN || bound != event.key) continue;
            outcome.codes[outcome.codeCount++] = kCodes[handsetKey];
            break;
        }
    }
    return outcome;
}

int HandsetKeyOfButton(uint8_t button)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return kHandsetUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return kHandsetDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return kHandsetLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return kHandsetRight;
    case SDL_CONTROLLER_BUTTON_A: return kHandsetA;
    case SDL_CONTROLLER_BUTTON_B: return kHandsetB;
    case SDL_CONTROLLER_BUTTON_X: return kHandsetC;
    case SDL_CONTROLLER_BUTTON_START: return kHandsetStart;
    default: return -1;
    }
}

DesktopCommand CommandOfButton(uint8_t button)
{
    // A pad's Back (Select, View) is the pad's way to the pause menu, as P is
    // the keyboard's: Start is the handset's Start.
    return button == SDL_CONTROLLER_BUTTON_BACK ? kCommandPause : kCommandNone;
}

uint8_t StickKeys(uint8_t axis, int16_t value, int deadZone, uint8_t before)
{
    int negative = 0;
    int positive = 0;
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
        negative = kHandsetLeft;
        positive = kHandsetRight;
    } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
        negative = kHandsetUp;
        positive = kHandsetDown;
    } else {
        return before;
    }
    uint8_t keys = static_cast<uint8_t>(before & ~(Bit(negative) | Bit(positive)));
    if (value < -deadZone) keys = static_cast<uint8_t>(keys | Bit(negative));
    if (value > deadZone) keys = static_cast<uint8_t>(keys | Bit(positive));
    return keys;
}

const char* KeyName(SDL_Keycode key)
{
    return SDL_GetKeyName(key);
}

SDL_Keycode KeyNamed(const char* name)
{
    return SDL_GetKeyFromName(name);
}
