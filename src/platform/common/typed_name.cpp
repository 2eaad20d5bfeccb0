// The way from the highlighted key to a character's key on the game's name
// keyboard, one frame at a time, under the keyboard's own movement rules: a
// move starts only when the highlight has stopped sliding; row 4 holds the
// wide keys on even columns; nothing lies below columns 8 and 9 of row 3.
#include "platform/common/typed_name.h"

namespace {

// The game's layouts (its name keyboard draws the same).
constexpr const char* kLower[4] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm."};
constexpr const char* kUpper[4] = {"!@#$%^&*()", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM,"};

constexpr int kWideRow = 4;
constexpr int kSpaceColumn = 0;
constexpr int kBackColumn = 2;
constexpr int kShiftColumn = 4;
constexpr int kCapsColumn = 6;

int Absolute(int value)
{
    return value < 0 ? -value : value;
}

// The keys to hold to go from (row, column) toward (targetRow, targetColumn).
uint8_t WayToward(int row, int column, int targetRow, int targetColumn)
{
    uint8_t keys = 0;
    if (targetRow == kWideRow && row != kWideRow) {
        // Down first; from the blank keys at the end of row 3 nothing lies below.
        if (row == kWideRow - 1 && column >= 8) return kStepLeft;
        return kStepDown;
    }
    if (row == kWideRow && targetRow != kWideRow) return kStepUp;  // the column stays
    // On the same kind of row: both ways at once (Left and Right come before
    // Up and Down in the game's checks, and no row change here is refused).
    if (column > targetColumn) keys |= kStepLeft;
    if (column < targetColumn) keys |= kStepRight;
    if (row > targetRow) keys |= kStepUp;
    if (row < targetRow) keys |= kStepDown;
    return keys;
}

}  // namespace

bool FindNameKey(char character, NameKeyPlace* place)
{
    if (character == kTypedBackspace) {
        *place = NameKeyPlace{kWideRow, kBackColumn, false, true};
        return true;
    }
    if (character == ' ') {
        *place = NameKeyPlace{kWideRow, kSpaceColumn, false, true};
        return true;
    }
    if (character == '\0') return false;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; kLower[row][column] != '\0'; ++column) {
            if (kLower[row][column] == character) {
                *place = NameKeyPlace{row, column, false, false};
                return true;
            }
            if (kUpper[row][column] == character) {
                *place = NameKeyPlace{row, column, true, false};
                return true;
            }
        }
    return false;
}

bool IsTypeableOnNameKeyboard(char character)
{
    NameKeyPlace place{};
    return FindNameKey(character, &place);
}

NameTypingStep NextNameTypingStep(const NameKeyboardView& view, char character)
{
    NameTypingStep step;
    NameKeyPlace place{};
    if (!FindNameKey(character, &place)) {
        step.nothingToDo = true;
        return step;
    }
    // A full name takes nothing but Bk; an empty one has nothing to delete.
    if ((character != kTypedBackspace && view.length >= kNameKeyboardMaxLength) ||
        (character == kTypedBackspace && view.length <= 0)) {
        step.nothingToDo = true;
        return step;
    }
    // The key to use first: the character's own, or Shf or Caps to change
    // the layer. Caps off clears shift too; shift alone goes off with Shf.
    int targetRow = place.row;
    int targetColumn = place.column;
    bool typesCharacter = true;
    const bool upperNow = view.shift || view.caps;
    if (!place.anyLayer && place.upper != upperNow) {
        targetRow = kWideRow;
        targetColumn = place.upper || !view.caps ? kShiftColumn : kCapsColumn;
        typesCharacter = false;
    }
    if (view.row == targetRow && view.column == targetColumn) {
        // Start counts only once the slide is over at the next frame's
        // check, and no direction key may start another move before it.
        if (Absolute(view.slideX) <= 4 && Absolute(view.slideY) <= 4) {
            step.pressStart = true;
            step.typesCharacter = typesCharacter;
        }
        return step;
    }
    step.held = WayToward(view.row, view.column, targetRow, targetColumn);
    return step;
}
