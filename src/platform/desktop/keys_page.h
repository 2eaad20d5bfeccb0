// The pause menu's Keys page: every handset key and every key of the
// desktop's own with its keyboard keys and gamepad buttons, bound anew by
// choosing one and pressing the key or button it is to have. A key taken
// from another binding is named first and moves on a second press; a
// binding that would leave a handset key or the pause menu without a key
// (or a button, for the pad) is refused with the reason, and one that the
// settings file fixes is not changed here. Defaults puts every binding the
// file leaves alone back. Recordings never see any of it: the game gets
// the handset's keys whatever stands for them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/desktop/options.h"
#include "platform/sdl/sdl_keymap.h"

// The page's rows: each action (kHandsetUp ... kBindMute), then these two.
constexpr int kKeysRowDefaults = kBindActionCount;
constexpr int kKeysRowBack = kBindActionCount + 1;
constexpr int kKeysRowCount = kBindActionCount + 2;

struct KeysPageState {
    int selected = 0;
    bool waiting = false;                 // for the next key or button of the selected row
    SDL_Keycode askedKey = SDLK_UNKNOWN;  // a key taken elsewhere, named once: pressed again, it moves
    int askedButton = -1;                 // the same for a button
    std::string message;                  // what the page says under the rows ("" for the row's own line)
};

// What an action is called on the page and in its messages ("Left",
// "Full screen", "Pause menu").
const char* BindActionName(int action);

// A button as the page names it ("A", "Back", "d-left", "LB").
std::string ButtonName(int button);

// The keyboard keys and the buttons of an action as the page lists them
// ("X, Escape"; "A"), "-" for none.
std::string ActionKeyNames(const KeyBindingTable& table, int action);
std::string ActionButtonNames(const KeyBindingTable& table, int action);

// The outcome of a key or button pressed for an action.
enum BindResult {
    kBindDone,     // bound: *table changed
    kBindAsk,      // taken from another action: said so, moves when pressed again
    kBindRefused,  // not bound: message says why
};

// Binds key as the one keyboard key of action in *table (taking it from any
// other action), unless that is refused; confirmed: the player has been told
// where the key comes from. *message says what happened, in the page's words.
BindResult BindKeyTo(KeyBindingTable* table, const FixedBindings& fixed, int action, SDL_Keycode key, bool confirmed,
                     std::string* message);
// The same for a gamepad button, as the one button of action.
BindResult BindButtonTo(KeyBindingTable* table, const FixedBindings& fixed, int action, int button, bool confirmed,
                        std::string* message);

// Every binding back to its default, but those the settings file fixes,
// which keep what *table holds for them.
void RestoreDefaultBindings(KeyBindingTable* table, const FixedBindings& fixed);

// The row under picture point (x, y), or -1.
int KeysPageRowAt(int x, int y);

// Draws the page over frame (176 x 220 RGB565) into picture.
void DrawKeysPage(const uint16_t* frame, uint16_t* picture, const KeysPageState& state, const KeyBindingTable& table,
                  const FixedBindings& fixed);
