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
constexpr int kMaxButtonsPerAction = 4;

// What a key or a button can be bound to: the handset's keys (their
// indexes first), then the desktop's own commands that a player rebinds.
enum BindAction {
    kBindPause = kHandsetKeyCount,  // the pause menu, and resume
    kBindFullScreen,
    kBindScreenshot,
    kBindKeys,  // the key overlay
    kBindMute,
    kBindActionCount
};

// The desktop keys and controller buttons that stand for each action.
// SDLK_UNKNOWN marks a free key place; a button place holds the SDL button
// plus one, so that 0 marks a free one (and a zeroed table is empty).
struct KeyBindingTable {
    SDL_Keycode keys[kBindActionCount][kMaxKeysPerHandsetKey];
    uint8_t buttons[kBindActionCount][kMaxButtonsPerAction];
};

// Arrows; A: X and Escape; B: Z; C: C; Start: Enter, keypad Enter, Space;
// the pause menu: P and Pause; full screen: F11 (and Alt+Enter, which is no
// binding and never moves); screenshot: F12; the key overlay: F1; mute: M.
// Buttons: the d-pad, A, B, X for C, Start, and Back for the pause menu.
KeyBindingTable DefaultKeyBindings();

// Binds button (an SDL_GameControllerButton) to action as well; false when
// it holds kMaxButtonsPerAction buttons.
bool AddButtonBinding(KeyBindingTable* table, int action, int button);

// The action a key or a button is bound to first (handset keys before
// commands), or -1.
int ActionOfKey(const KeyBindingTable& table, SDL_Keycode key);
int ActionOfButton(const KeyBindingTable& table, int button);

// The desktop's command of a command action (kBindPause ...), and back.
enum DesktopCommand : int;
DesktopCommand CommandOfAction(int action);

// A controller button's name in a file ("a", "leftshoulder", "dpup": SDL's
// names), and the button of a name (-1 for none).
const char* ButtonFileName(int button);
int ButtonNamed(const char* name);

// The handset's key code of a handset key (kHandsetUp ... kHandsetStart).
int16_t HandsetKeyCode(int handsetKey);

// The name of a handset key in the settings file: up, down, left, right,
// a, b, c, start.
const char* HandsetKeyName(int handsetKey);

// Binds key to action (a handset key or a command) as well; false when it
// holds kMaxKeysPerHandsetKey keys.
bool AddKeyBinding(KeyBindingTable* table, int handsetKey, SDL_Keycode key);

// What the desktop itself does with a key; such keys never reach the game.
enum DesktopCommand : int {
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

// True for a key that the defaults give a desktop command (Enter only with
// Alt): the settings file binds handset keys only, and none of these.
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
int HandsetKeyOfButton(const KeyBindingTable& table, uint8_t button);

// The desktop's command a controller button gives when pressed (Back: the
// pause menu), or kCommandNone.
DesktopCommand CommandOfButton(const KeyBindingTable& table, uint8_t button);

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
