// Typing the name on a real keyboard: the game's name keyboard takes only
// the handset's keys, so a typed character becomes the key presses that type
// it there: the direction keys held until the highlight stands on its key
// (by way of Shf or Caps when the layer is wrong), then Start. The game's
// rules and its recordings stay as they are: a recording of a typed name
// holds only handset key messages and replays bit for bit.
//
// Pure: the caller reads the game's keyboard before each frame, asks for the
// next step and sends the key messages it names.
#pragma once

#include <cstdint>

// The name keyboard as the last frame left it.
struct NameKeyboardView {
    int row = 0;     // 0 to 3 the character rows, 4 the row of wide keys
    int column = 0;  // 0 to 9 (0, 2, 4, 6 on row 4)
    int slideX = 0;  // the highlight's slide, in pixels, toward 0 by 4 a frame
    int slideY = 0;
    bool shift = false;
    bool caps = false;
    int length = 0;  // letters in the name
};

constexpr char kTypedBackspace = '\b';
constexpr int kNameKeyboardMaxLength = 10;

// A key of the name keyboard, and whether the character is on its upper layer.
struct NameKeyPlace {
    int row;
    int column;
    bool upper;     // the upper layer (shift or caps) types it
    bool anyLayer;  // a wide key (Spc, Bk): either layer
};

// Where character is typed; false for a character the keyboard does not have.
// kTypedBackspace is Bk; ' ' is Spc.
bool FindNameKey(char character, NameKeyPlace* place);

// True when character can be typed on the game's keyboard (Bk included).
bool IsTypeableOnNameKeyboard(char character);

// The direction keys of a step, as bits.
enum NameStepKeys : uint8_t { kStepUp = 1, kStepDown = 2, kStepLeft = 4, kStepRight = 8 };

struct NameTypingStep {
    uint8_t held = 0;             // the direction keys to hold during the next frame (others let go)
    bool pressStart = false;      // press Start for the next frame
    bool typesCharacter = false;  // that Start types the character itself (not Shf or Caps on the way)
    bool nothingToDo = false;     // the character cannot be typed now (the name is full): drop it
};

// The next frame's keys on the way to typing character from view.
NameTypingStep NextNameTypingStep(const NameKeyboardView& view, char character);
