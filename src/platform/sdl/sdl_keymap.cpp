// The desktop's keys and controller buttons for the handset's keys, and the
// keys of the desktop's own commands.
#include "platform/sdl/sdl_keymap.h"

#include <string>

#include "platform/plat_display.h"

namespace {

// Turns keyboard and controller events into handset key codes or desktop commands, by looking them
// up in a binding table that the caller owns and passes in. The default tables fill such a table
// through the two Add functions, and the lookups then scan it by action index, handset keys before
// commands. Keyboard events go through MapKeyEvent, which tries commands first and handset keys
// after. Buttons resolve to one action, which is then read either as a handset key or as a
// command. What must last between events, the Enter of a chord and the keys held by the stick, is
// kept by the caller.
static_assert(static_cast<size_t>(kHandsetKeyCount) == kDefaultKeyCodes.size(),
              "a handset key for each code of the key list");
// Indexed by HandsetKey, so the order of both lists must follow that enum. The references also fix
// each length at 8: a list of another size would not compile here.
constexpr const std::array<int16_t, 8>& kCodes = kDefaultKeyCodes;
constexpr const std::array<const char*, 8>& kNames = kDefaultKeyNames;

// The eight handset keys are 0 to 7, so each has its own bit in one byte: kHandsetRight is 3 and
// gives 8.
uint8_t Bit(int handsetKey)
{
    return static_cast<uint8_t>(1u << handsetKey);
}

bool IsEnter(SDL_Keycode key)
{
    return key == SDLK_RETURN || key == SDLK_KP_ENTER;
}

// The keys the handset's keys have until the settings file says otherwise,
// with the words --help names them by.
struct DefaultKey {
    int handsetKey;
    SDL_Keycode key;
    const char* words;
};
constexpr DefaultKey kDefaultKeys[] = {
    {kHandsetUp, SDLK_UP, "arrow keys"},
    {kHandsetDown, SDLK_DOWN, "arrow keys"},
    {kHandsetLeft, SDLK_LEFT, "arrow keys"},
    {kHandsetRight, SDLK_RIGHT, "arrow keys"},
    {kHandsetA, SDLK_x, "X"},
    {kHandsetA, SDLK_ESCAPE, "Escape"},
    {kHandsetB, SDLK_z, "Z"},
    {kHandsetC, SDLK_c, "C"},
    {kHandsetStart, SDLK_RETURN, "Enter"},
    {kHandsetStart, SDLK_KP_ENTER, "keypad Enter"},
    {kHandsetStart, SDLK_SPACE, "Space"},
};

// The keys of the desktop's own commands; withAlt: only with Alt held.
struct CommandKey {
    DesktopCommand command;
    SDL_Keycode key;
    bool withAlt;
    const char* words;  // nullptr: named with the key before it
};
// Row order matters to CommandKeyWords: AddWords skips words already found inside the list, so "P"
// has to come before "Pause".
constexpr CommandKey kCommandKeyRows[] = {
    {kCommandPause, SDLK_p, false, "P"},
    {kCommandPause, SDLK_PAUSE, false, "Pause"},
    {kCommandKeys, SDLK_F1, false, "F1"},
    {kCommandMute, SDLK_m, false, "M"},
    {kCommandFullScreen, SDLK_F11, false, "F11"},
    {kCommandFullScreen, SDLK_RETURN, true, "Alt+Enter"},
    {kCommandFullScreen, SDLK_KP_ENTER, true, nullptr},
    {kCommandScreenshot, SDLK_F12, false, "F12"},
};

// The inverse of CommandOfAction. A command without an action gives -1, which AddKeyBinding
// refuses.
int ActionOfCommand(DesktopCommand command)
{
    switch (command) {
    case kCommandPause: return kBindPause;
    case kCommandFullScreen: return kBindFullScreen;
    case kCommandScreenshot: return kBindScreenshot;
    case kCommandKeys: return kBindKeys;
    case kCommandMute: return kBindMute;
    default: return -1;
    }
}

// A chord (Alt+Enter) is full screen whatever the bindings; any other key
// gives the command it is bound to.
DesktopCommand CommandOf(const KeyBindingTable& table, SDL_Keycode key, uint16_t modifiers)
{
    for (const CommandKey& row : kCommandKeyRows)
        if (row.withAlt && row.key == key && (modifiers & KMOD_ALT) != 0) return row.command;
    // Starts at kBindPause so that handset bindings are passed over. Free places hold SDLK_UNKNOWN
    // and must be skipped, or an event with an unknown key would match the first of them.
    for (int action = kBindPause; action < kBindActionCount; ++action)
        for (SDL_Keycode bound : table.keys[action])
            if (bound != SDLK_UNKNOWN && bound == key) return CommandOfAction(action);
    return kCommandNone;
}

// Words joined with ", ", each once.
void AddWords(std::string* list, const char* words)
{
    // This is a substring search: "Enter" followed by "keypad Enter" gives both, while the
    // opposite order would drop "Enter".
    if (words == nullptr || list->find(words) != std::string::npos) return;
    if (!list->empty()) *list += ", ";
    *list += words;
}

}  // namespace

DesktopCommand CommandOfAction(int action)
{
    switch (action) {
    case kBindPause: return kCommandPause;
    case kBindFullScreen: return kCommandFullScreen;
    case kBindScreenshot: return kCommandScreenshot;
    case kBindKeys: return kCommandKeys;
    case kBindMute: return kCommandMute;
    default: return kCommandNone;
    }
}

bool AddButtonBinding(KeyBindingTable* table, int action, int button)
{
    if (action < 0 || action >= kBindActionCount || button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return false;
    // SDL numbers its buttons from 0, so button 0 is stored as 1 and stays distinct from a free
    // place.
    const uint8_t stored = static_cast<uint8_t>(button + 1);
    for (uint8_t& place : table->buttons[action]) {
        // Places fill from the front without gaps, so a duplicate is met before the first free
        // place and counts as success without using another one.
        if (place == stored) return true;
        if (place == 0) {
            place = stored;
            return true;
        }
    }
    return false;
}

// With a key bound to several actions the lowest index wins, so a handset key is reported ahead of
// a command. MapKeyEvent decides the other way round and runs the command.
int ActionOfKey(const KeyBindingTable& table, SDL_Keycode key)
{
    if (key == SDLK_UNKNOWN) return -1;
    for (int action = 0; action < kBindActionCount; ++action)
        for (SDL_Keycode bound : table.keys[action])
            if (bound == key) return action;
    return -1;
}

int ActionOfButton(const KeyBindingTable& table, int button)
{
    // The range check comes first because -1 plus one is 0, which would match a free place.
    if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return -1;
    for (int action = 0; action < kBindActionCount; ++action)
        for (uint8_t bound : table.buttons[action])
            if (bound == button + 1) return action;
    return -1;
}

KeyBindingTable DefaultKeyBindings()
{
    KeyBindingTable table{};  // SDLK_UNKNOWN is 0: every place free
    for (const DefaultKey& row : kDefaultKeys) AddKeyBinding(&table, row.handsetKey, row.key);
    // Rows with Alt stay out of the table, since it cannot record modifiers. Bound there, plain
    // Enter would become full screen and never reach Start, because commands are looked up first.
    for (const CommandKey& row : kCommandKeyRows)
        if (!row.withAlt) AddKeyBinding(&table, ActionOfCommand(row.command), row.key);
    AddButtonBinding(&table, kHandsetUp, SDL_CONTROLLER_BUTTON_DPAD_UP);
    AddButtonBinding(&table, kHandsetDown, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    AddButtonBinding(&table, kHandsetLeft, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    AddButtonBinding(&table, kHandsetRight, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    AddButtonBinding(&table, kHandsetA, SDL_CONTROLLER_BUTTON_A);
    AddButtonBinding(&table, kHandsetB, SDL_CONTROLLER_BUTTON_B);
    AddButtonBinding(&table, kHandsetC, SDL_CONTROLLER_BUTTON_X);
    AddButtonBinding(&table, kHandsetStart, SDL_CONTROLLER_BUTTON_START);
    AddButtonBinding(&table, kBindPause, SDL_CONTROLLER_BUTTON_BACK);
    return table;
}

std::string DefaultKeyWords(int handsetKey)
{
    std::string words;
    for (const DefaultKey& row : kDefaultKeys)
        if (row.handsetKey == handsetKey) AddWords(&words, row.words);
    return words;
}

std::string CommandKeyWords(DesktopCommand command)
{
    std::string words;
    for (const CommandKey& row : kCommandKeyRows)
        if (row.command == command) AddWords(&words, row.words);
    return words;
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
    // Despite the parameter's name, command actions are accepted too. Refusing SDLK_UNKNOWN keeps
    // the free marker from being stored as a key.
    if (handsetKey < 0 || handsetKey >= kBindActionCount || key == SDLK_UNKNOWN) return false;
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
    // Built once, on the first call, and independent of the player's own bindings. Passing no
    // modifiers below leaves the chords out, so plain Enter is not a command key.
    static const KeyBindingTable defaults = DefaultKeyBindings();
    return CommandOf(defaults, key, 0) != kCommandNone;
}

KeyMapOutcome MapKeyEvent(const KeyBindingTable& table, const KeyEventIn& event, bool* altEnterHeld)
{
    KeyMapOutcome outcome{};
    outcome.down = event.down;
    outcome.repeat = event.down && event.repeat;
    // This comes before the lookup because Alt may already be up: the Enter would then be taken
    // for Start. Repeats return an empty outcome, and the key-up also ends the hold. Both Enter
    // keys share the one flag.
    if (IsEnter(event.key) && *altEnterHeld) {
        if (!event.down) *altEnterHeld = false;
        return outcome;
    }
    const DesktopCommand command = CommandOf(table, event.key, event.modifiers);
    if (command != kCommandNone) {
        // Set for repeats as well, so pressing Alt while Enter is already held down also claims
        // its later release, though no command runs.
        if (IsEnter(event.key) && event.down) *altEnterHeld = true;
        if (event.down && !event.repeat) outcome.command = command;
        // Returns for key-ups and repeats too, so a key bound to both a command and a handset key
        // sends no handset code.
        return outcome;
    }
    // Every handset key bound to this key gets the event; a repeat is one
    // more key-down, as the handset's keyboard sent them.
    for (int handsetKey = 0; handsetKey < kHandsetKeyCount; ++handsetKey) {
        for (SDL_Keycode bound : table.keys[handsetKey]) {
            if (bound == SDLK_UNKNOWN || bound != event.key) continue;
            outcome.codes[outcome.codeCount++] = kCodes[handsetKey];
            // One code per handset key, even if the key is listed twice, which keeps codeCount
            // within the kHandsetKeyCount entries of codes.
            break;
        }
    }
    return outcome;
}

int HandsetKeyOfButton(const KeyBindingTable& table, uint8_t button)
{
    const int action = ActionOfButton(table, button);
    // An unbound button's -1 also passes this comparison and is returned unchanged.
    return action < kHandsetKeyCount ? action : -1;
}

DesktopCommand CommandOfButton(const KeyBindingTable& table, uint8_t button)
{
    // By default a pad's Back (Select, View) is the pad's way to the pause
    // menu, as P is the keyboard's: Start is the handset's Start.
    const int action = ActionOfButton(table, button);
    return action >= kBindPause ? CommandOfAction(action) : kCommandNone;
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
    // Clears only the moved axis's two directions, so the other axis keeps its key. With Up and
    // Right held (1 + 8 = 9), a horizontal move to -20000 at dead zone 12000 leaves 1, then adds
    // Left (4), giving 5.
    uint8_t keys = static_cast<uint8_t>(before & ~(Bit(negative) | Bit(positive)));
    // Both comparisons are strict: at dead zone 12000, a value of 12000 holds nothing and 12001
    // holds the positive direction.
    if (value < -deadZone) keys = static_cast<uint8_t>(keys | Bit(negative));
    if (value > deadZone) keys = static_cast<uint8_t>(keys | Bit(positive));
    return keys;
}

// SDL owns the returned text and may overwrite it on the next call, so copy it before asking for
// another name.
const char* KeyName(SDL_Keycode key)
{
    return SDL_GetKeyName(key);
}

const char* ButtonFileName(int button)
{
    const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
    // SDL gives null for a button it has no name for; callers get an empty string instead.
    return name != nullptr ? name : "";
}

int ButtonNamed(const char* name)
{
    return SDL_GameControllerGetButtonFromString(name);
}

SDL_Keycode KeyNamed(const char* name)
{
    return SDL_GetKeyFromName(name);
}
