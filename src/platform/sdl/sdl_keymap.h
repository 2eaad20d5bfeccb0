// The desktop's keyboard and game controllers as the handset's keys and the
// desktop's own commands. Pure functions over a binding table: no window or
// SDL start-up behind them, so they can be tried key by key.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

// The handset's keys, in the order of its default key list; a key's index is
// also its bit in a controller's mask of held keys.
enum HandsetKey {
    kHandsetUp,
    kHandsetDown,
    kHandsetLeft,
    kHandsetRight,
    kHandsetA,
    kHandsetB,
    kHandsetC,
    kHandsetStart,
    kHandsetKeyCount
};

constexpr int kMaxKeysPerHandsetKey = 8;

// The desktop keys that stand for each handset key; SDLK_UNKNOWN marks a
// free place.
struct KeyBindingTable {
    SDL_Keycode keys[kHandsetKeyCount][kMaxKeysPerHandsetKey];
};

// Arrows; A: X and Escape; B: Z; C: C; Start: Enter, keypad Enter, Space.
KeyBindingTable DefaultKeyBindings();

// The handset's key code of a handset key (kHandsetUp ... kHandsetStart).
int16_t HandsetKeyCode(int handsetKey);

// The name of a handset key in the settings file: up, down, left, right,
// a, b, c, start.
const char* HandsetKeyName(int handsetKey);

// Binds key to handsetKey as well; false when it holds kMaxKeysPerHandsetKey keys.
bool AddKeyBinding(KeyBindingTable* table, int handsetKey, SDL_Keycode key);

// What the desktop itself does with a key; such keys never reach the game.
enum DesktopCommand {
    kCommandNone,
    kCommandPause,       // P, Pause: pause or resume
    kCommandScreenshot,  // F12
    kCommandFullScreen,  // F11, Alt+Enter
    kCommandMute,        // M
    kCommandKeys,        // F1: the key overlay
};

// The default keys of a handset key, and the keys of a command, as --help
// names them ("X, Escape"; "F11, Alt+Enter").
std::string DefaultKeyWords(int handsetKey);
std::string CommandKeyWords(DesktopCommand command);

// True for a key that belongs to a desktop command (Enter only with Alt).
bool IsCommandKey(SDL_Keycode key);

struct KeyEventIn {
    bool down;
    bool repeat;
    SDL_Keycode key;
    uint16_t modifiers;  // SDL's KMOD_ bits
};

struct KeyMapOutcome {
    DesktopCommand command;           // kCommandNone, or the command to run
    int codeCount;                    // handset key messages to send...
    int16_t codes[kHandsetKeyCount];  // ...for these key codes,
    bool down;                        // all key-downs or all key-ups,
    bool repeat;                      // key-downs repeated by the keyboard
};

// What one keyboard event means. A command runs on its key's first key-down;
// its repeats and key-up do nothing. *altEnterHeld carries the Enter of an
// Alt+Enter from its key-down to its key-up, so that its repeats and release
// stay the desktop's even when Alt is let go first.
KeyMapOutcome MapKeyEvent(const KeyBindingTable& table, const KeyEventIn& event, bool* altEnterHeld);

// The handset key a controller button holds, or -1 for a button of none.
int HandsetKeyOfButton(uint8_t button);

// The desktop's command a controller button gives when pressed (Back: the
// pause menu), or kCommandNone.
DesktopCommand CommandOfButton(uint8_t button);

// The handset keys (bits of HandsetKey) that the left stick holds after
// axis moved to value, from those it held before: beyond the dead zone (an
// absolute value greater than deadZone) an axis holds one of its two
// directions. Other axes change nothing.
uint8_t StickKeys(uint8_t axis, int16_t value, int deadZone, uint8_t before);

constexpr int kDefaultStickDeadZone = 12000;  // of 32767: a resting stick never turns the dog

// A key's name as the desktop shows it ("" for none), and the key of a name
// (SDLK_UNKNOWN for none).
const char* KeyName(SDL_Keycode key);
SDL_Keycode KeyNamed(const char* name);
