// The Keys page's rules (what a press for a row does to the bindings) and
// its picture; the running menu drives it (pause_menu.cpp).
#include "platform/desktop/keys_page.h"

#include <cstring>
#include <vector>

#include "platform/common/overlay_font.h"
#include "platform/plat_display.h"

namespace {

// Edits and draws a binding table that the caller owns. BindKeyTo and BindButtonTo work alike:
// they list the other actions that hold the pressed key or button, let CheckMove refuse, ask or
// allow, and change the table after it has allowed the move. A caller passes confirmed as false
// first and, after kBindAsk, true when the same key or button is pressed again. RowTop places the
// rows both for DrawKeysPage and for KeysPageRowAt, so that a click finds the row that was drawn
// there. Nothing is remembered between calls: selection, waiting and message come in with
// KeysPageState.
constexpr int kWidth = kPictureWidth;
constexpr int kHeight = kPictureHeight;
constexpr int kTitleTop = 3;
constexpr int kHeadingTop = 14;
constexpr int kFirstRowTop = 25;
constexpr int kRowPitch = 10;
constexpr int kNameX = 4;
constexpr int kKeysX = 76;
constexpr int kPadX = 142;
constexpr int kKeysColumns = 10;  // letters between kKeysX and kPadX, a space left
constexpr int kPadColumns = 5;
constexpr int kMessageColumns = 28;

constexpr uint16_t kYellow = 0xFFE0;
constexpr uint16_t kWhite = 0xFFFF;
constexpr uint16_t kGrey = 0xB5B6;
constexpr uint16_t kCyan = 0x87FF;
constexpr uint16_t kBar = 0x2945;

// The actions a player cannot do without: every handset key the game reads
// (C does nothing) and the way to this menu.
bool Needed(int action)
{
    // Full screen, screenshot, key list and sound are left out, so another action may take their
    // last key or button.
    return (action >= 0 && action < kHandsetKeyCount && action != kHandsetC) || action == kBindPause;
}

// Looks at every slot instead of stopping at the first empty one: a key moved to another action
// leaves SDLK_UNKNOWN in its place, perhaps before a slot still in use.
int KeyCount(const KeyBindingTable& table, int action)
{
    int count = 0;
    for (SDL_Keycode key : table.keys[action]) count += key != SDLK_UNKNOWN;
    return count;
}

int ButtonCount(const KeyBindingTable& table, int action)
{
    int count = 0;
    for (uint8_t button : table.buttons[action]) count += button != 0;
    return count;
}

bool HoldsKey(const KeyBindingTable& table, int action, SDL_Keycode key)
{
    for (SDL_Keycode bound : table.keys[action])
        if (bound == key) return true;
    return false;
}

// Takes SDL's button number, while the table stores that number plus one so that 0 can mean an
// empty slot: SDL_CONTROLLER_BUTTON_A is 0 and is held as 1.
bool HoldsButton(const KeyBindingTable& table, int action, int button)
{
    for (uint8_t bound : table.buttons[action])
        if (bound == button + 1) return true;
    return false;
}

// Never gives an empty name, so a message about a key that SDL has no name for still reads as a
// sentence.
std::string BoundKeyName(SDL_Keycode key)
{
    const char* name = KeyName(key);
    return name != nullptr && name[0] != '\0' ? name : "that key";
}

// The two dots count towards the width: with 10 columns a text of 11 letters becomes its first 8
// and "..". columns must be at least 2, or the length passed to substr would turn negative and
// wrap to a huge one.
std::string Cut(const std::string& text, int columns)
{
    if (static_cast<int>(text.size()) <= columns) return text;
    return text.substr(0, static_cast<size_t>(columns - 2)) + "..";
}

// Row 2 starts at 25 + 2 * 10 = 45; Defaults and Back sit 3 pixels lower than the pitch alone
// would put them, which sets them apart from the actions.
int RowTop(int row)
{
    return kFirstRowTop + row * kRowPitch + (row >= kKeysRowDefaults ? 3 : 0);
}

// The shared part of a key's and a button's binding: who holds it now, and
// whether it may move. holders: the actions other than action that hold it.
BindResult CheckMove(const FixedBindings& fixed, int action, const std::vector<int>& holders, const std::string& what,
                     bool lastOneCounts, bool confirmed, bool keys, std::string* message)
{
    for (int holder : holders) {
        // Tested for keys alone, since FixedBindings is not consulted for buttons. confirmed does
        // not get past either refusal in this loop.
        if (keys && fixed.keys[holder]) {
            *message = what + " is " + BindActionName(holder) + "'s in pelkodog.conf: it stays there.";
            return kBindRefused;
        }
        if (lastOneCounts && Needed(holder)) {
            *message = "Refused: " + std::string(BindActionName(holder)) + " would have no " +
                       (keys ? "key" : "button") + " left. Give it another first.";
            return kBindRefused;
        }
    }
    // Comes after the loop so that the player is not asked to confirm a move that would then be
    // refused.
    if (!holders.empty() && !confirmed) {
        *message = what + " is " + BindActionName(holders.front()) + "'s. Press it again to make it " +
                   BindActionName(action) + "'s; Esc: keep it.";
        return kBindAsk;
    }
    return kBindDone;
}

}  // namespace

const char* BindActionName(int action)
{
    switch (action) {
    case kHandsetUp: return "Up";
    case kHandsetDown: return "Down";
    case kHandsetLeft: return "Left";
    case kHandsetRight: return "Right";
    case kHandsetA: return "A";
    case kHandsetB: return "B";
    case kHandsetStart: return "Start";
    case kHandsetC: return "C";
    case kBindPause: return "Pause menu";
    case kBindFullScreen: return "Full screen";
    case kBindScreenshot: return "Screenshot";
    case kBindKeys: return "Key list";
    case kBindMute: return "Sound";
    default: return "";
    }
}

// button is SDL's own number, not the table's stored value. The paddles are named by their
// distance from PADDLE1, P1 to P4, and a number without a name here shows as "#" and the number.
std::string ButtonName(int button)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return "A";
    case SDL_CONTROLLER_BUTTON_B: return "B";
    case SDL_CONTROLLER_BUTTON_X: return "X";
    case SDL_CONTROLLER_BUTTON_Y: return "Y";
    case SDL_CONTROLLER_BUTTON_BACK: return "Back";
    case SDL_CONTROLLER_BUTTON_GUIDE: return "Guide";
    case SDL_CONTROLLER_BUTTON_START: return "Start";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "LS";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "RS";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "LB";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "RB";
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return "d-up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "d-dn";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "d-lt";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "d-rt";
    case SDL_CONTROLLER_BUTTON_MISC1: return "Misc";
    case SDL_CONTROLLER_BUTTON_TOUCHPAD: return "Touch";
    default:
        if (button >= SDL_CONTROLLER_BUTTON_PADDLE1 && button <= SDL_CONTROLLER_BUTTON_PADDLE4)
            return "P" + std::to_string(button - SDL_CONTROLLER_BUTTON_PADDLE1 + 1);
        return "#" + std::to_string(button);
    }
}

std::string ActionKeyNames(const KeyBindingTable& table, int action)
{
    std::string names;
    for (SDL_Keycode key : table.keys[action]) {
        if (key == SDLK_UNKNOWN) continue;
        names += (names.empty() ? "" : ", ") + BoundKeyName(key);
    }
    return names.empty() ? "-" : names;
}

// KeyOverlayLines compares this result with "-" to leave an action without buttons blank, so the
// mark must change in both places.
std::string ActionButtonNames(const KeyBindingTable& table, int action)
{
    std::string names;
    for (uint8_t button : table.buttons[action]) {
        if (button == 0) continue;
        names += (names.empty() ? "" : ", ") + ButtonName(button - 1);
    }
    return names.empty() ? "-" : names;
}

BindResult BindKeyTo(KeyBindingTable* table, const FixedBindings& fixed, int action, SDL_Keycode key, bool confirmed,
                     std::string* message)
{
    // Returns before action is used as an index into the table or into fixed.
    if (action < 0 || action >= kBindActionCount || key == SDLK_UNKNOWN) return kBindRefused;
    const std::string name = BoundKeyName(key);
    if (fixed.keys[action]) {
        *message = std::string(BindActionName(action)) + "'s keys are set in pelkodog.conf: change them there.";
        return kBindRefused;
    }
    std::vector<int> holders;
    bool lastOne = false;
    // The table is just read here, so a refusal or a question leaves it as it was. KeyCount has to
    // run before the key is taken away: a count of 1 means that this key is the holder's last.
    for (int other = 0; other < kBindActionCount; ++other) {
        if (other == action || !HoldsKey(*table, other, key)) continue;
        holders.push_back(other);
        lastOne = lastOne || (KeyCount(*table, other) == 1 && Needed(other));
    }
    const BindResult checked = CheckMove(fixed, action, holders, name, lastOne, confirmed, true, message);
    if (checked != kBindDone) return checked;
    for (int other : holders)
        for (SDL_Keycode& bound : table->keys[other])
            if (bound == key) bound = SDLK_UNKNOWN;
    // Empties the action's own slots too, which makes the new key its one key. If the action has X
    // and Escape and X is pressed, there are no other holders, both slots are cleared and X alone
    // is added again.
    for (SDL_Keycode& bound : table->keys[action]) bound = SDLK_UNKNOWN;
    AddKeyBinding(table, action, key);
    *message = std::string(BindActionName(action)) + ": " + name +
               (holders.empty() ? "" : std::string(", no longer ") + BindActionName(holders.front()) + "'s") + ".";
    return kBindDone;
}

BindResult BindButtonTo(KeyBindingTable* table, const FixedBindings& fixed, int action, int button, bool confirmed,
                        std::string* message)
{
    if (action < 0 || action >= kBindActionCount || button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX)
        return kBindRefused;
    const std::string name = "Pad " + ButtonName(button);
    std::vector<int> holders;
    bool lastOne = false;
    for (int other = 0; other < kBindActionCount; ++other) {
        if (other == action || !HoldsButton(*table, other, button)) continue;
        holders.push_back(other);
        lastOne = lastOne || (ButtonCount(*table, other) == 1 && Needed(other));
    }
    const BindResult checked = CheckMove(fixed, action, holders, name, lastOne, confirmed, false, message);
    if (checked != kBindDone) return checked;
    // Compares with button + 1, the stored form; AddButtonBinding below is given SDL's plain
    // number.
    for (int other : holders)
        for (uint8_t& bound : table->buttons[other])
            if (bound == button + 1) bound = 0;
    for (uint8_t& bound : table->buttons[action]) bound = 0;
    AddButtonBinding(table, action, button);
    *message = std::string(BindActionName(action)) + ": " + name +
               (holders.empty() ? "" : std::string(", no longer ") + BindActionName(holders.front()) + "'s") + ".";
    return kBindDone;
}

void RestoreDefaultBindings(KeyBindingTable* table, const FixedBindings& fixed)
{
    const KeyBindingTable defaults = DefaultKeyBindings();
    for (int action = 0; action < kBindActionCount; ++action) {
        // sizeof covers all the slots of one action. Keys fixed by the settings file stay, but the
        // same action's buttons still go back to their defaults.
        if (!fixed.keys[action]) std::memcpy(table->keys[action], defaults.keys[action], sizeof table->keys[action]);
        std::memcpy(table->buttons[action], defaults.buttons[action], sizeof table->buttons[action]);
    }
}

int KeysPageRowAt(int x, int y)
{
    if (x < 0 || x >= kWidth) return -1;
    // Each row takes the 10 pixels from one above its text, the same band as the selection bar:
    // row 0 answers for y 24 to 33. The 3 pixels above Defaults belong to no row and give -1.
    for (int row = 0; row < kKeysRowCount; ++row)
        if (y >= RowTop(row) - 1 && y < RowTop(row) - 1 + kRowPitch) return row;
    return -1;
}

void DrawKeysPage(const uint16_t* frame, uint16_t* picture, const KeysPageState& state, const KeyBindingTable& table,
                  const FixedBindings& fixed)
{
    // The copy leaves frame untouched; the two buffers must not overlap, and picture needs room
    // for the whole screen.
    std::memcpy(picture, frame, sizeof(uint16_t) * kWidth * kHeight);
    OverlayPicture target{picture, kWidth, kHeight};
    DimOverlayRect(target, 0, 0, kWidth, kHeight, 3);
    DrawOverlayTextCentred(target, kTitleTop, "KEYS", kYellow);
    DrawOverlayText(target, kNameX, kHeadingTop, "Key", kGrey);
    DrawOverlayText(target, kKeysX, kHeadingTop, "Keyboard", kGrey);
    DrawOverlayText(target, kPadX, kHeadingTop, "Pad", kGrey);
    for (int row = 0; row < kKeysRowCount; ++row) {
        const int top = RowTop(row);
        const bool selected = row == state.selected;
        if (selected) {
            for (int y = top - 1; y < top - 1 + kRowPitch; ++y)
                for (int x = 1; x < kWidth - 1; ++x) picture[y * kWidth + x] = kBar;
        }
        // These two rows lie past the last action, so they must leave the loop before table and
        // fixed are indexed by row.
        if (row == kKeysRowDefaults || row == kKeysRowBack) {
            DrawOverlayText(target, kNameX, top, row == kKeysRowDefaults ? "Defaults" : "Back",
                            selected ? kYellow : kWhite);
            continue;
        }
        const bool waiting = selected && state.waiting;
        DrawOverlayText(target, kNameX, top, BindActionName(row), kYellow);
        DrawOverlayText(target, kKeysX, top, waiting ? "press..." : Cut(ActionKeyNames(table, row), kKeysColumns),
                        fixed.keys[row] ? kGrey : kWhite);
        DrawOverlayText(target, kPadX, top, waiting ? "" : Cut(ActionButtonNames(table, row), kPadColumns), kCyan);
    }
    // Under the rows: what the page has to say, else the selected row in full.
    std::string text = state.message;
    // A message wins over the prompt even while waiting, so that the question from kBindAsk or the
    // reason for a refusal stays readable until the next press.
    if (state.waiting) {
        text = "Press a key or a pad button for " + std::string(BindActionName(state.selected)) +
               ". Esc or a click: cancel.";
        if (!state.message.empty()) text = state.message;
    } else if (text.empty() && state.selected < kBindActionCount) {
        text = std::string(BindActionName(state.selected)) + ": " + ActionKeyNames(table, state.selected) + "; pad " +
               ActionButtonNames(table, state.selected) +
               (fixed.keys[state.selected] ? " (keys set in pelkodog.conf)" : "");
    } else if (text.empty()) {
        text = state.selected == kKeysRowDefaults ? "Every key and button as it came." : "Back to the menu.";
    }
    std::vector<std::string> lines = WrapOverlayText(text, kMessageColumns);
    if (lines.size() > 3) lines.resize(3);
    // With the thirteen actions that BindActionName knows, Back starts at 25 + 14 * 10 + 3 = 168
    // and the text at 182, 191 and 200. A fourth line would land at 209 and run into the footer at
    // 210, hence the limit of three.
    int top = RowTop(kKeysRowBack) + kRowPitch + 4;
    for (const std::string& line : lines) {
        DrawOverlayTextCentred(target, top, line, state.waiting ? kYellow : kWhite);
        top += 9;
    }
    DrawOverlayTextCentred(target, kHeight - 10, "Enter: bind   Esc: back", kGrey);
}
