// Writing and reading the kept bindings (kept_bindings.h).
#include "platform/desktop/kept_bindings.h"

#include <cstdlib>
#include <cstring>

namespace {

// A key whose name a list cannot hold (a comma, none at all) goes by its number.
std::string KeyWord(SDL_Keycode key)
{
    const char* name = KeyName(key);
    // A leading '#' would read back as a number, a lone "-" stands for an empty list, and inih can
    // take a ';' after a space as the start of a comment. A key named "," with code 44 is
    // therefore written as "#44".
    if (name == nullptr || name[0] == '\0' || std::strchr(name, ',') != nullptr || name[0] == '#' || name[0] == ' ' ||
        name[0] == '-' || name[0] == ';')
        return "#" + std::to_string(key);
    return name;
}

SDL_Keycode KeyOfWord(const std::string& word)
{
    // A lone "#" is looked up as a key name. After '#', trailing characters or a number of 0 or
    // less give SDLK_UNKNOWN, which ParseBindingLine skips.
    if (word.size() > 1 && word[0] == '#') {
        char* end = nullptr;
        const long number = std::strtol(word.c_str() + 1, &end, 10);
        return end != nullptr && *end == '\0' && number > 0 ? static_cast<SDL_Keycode>(number) : SDLK_UNKNOWN;
    }
    return KeyNamed(word.c_str());
}

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// Both FormatBindings and ParseBindingLine go by these names, so renaming one makes lines already
// kept under the old name go unrecognised.
const char* BindingFileName(int action)
{
    switch (action) {
    case kBindPause: return "pause";
    case kBindFullScreen: return "fullscreen";
    case kBindScreenshot: return "screenshot";
    case kBindKeys: return "keys";
    case kBindMute: return "mute";
    default: return HandsetKeyName(action);
    }
}

std::string FormatBindings(const KeyBindingTable& table)
{
    std::string keys = "[keys]\n";
    std::string buttons = "[buttons]\n";
    for (int action = 0; action < kBindActionCount; ++action) {
        std::string list;
        for (SDL_Keycode key : table.keys[action])
            if (key != SDLK_UNKNOWN) list += (list.empty() ? "" : ", ") + KeyWord(key);
        // The "-" keeps an action without keys unbound: with no line at all, reading would leave
        // it the default keys the table starts with.
        keys += std::string(BindingFileName(action)) + " = " + (list.empty() ? "-" : list) + "\n";
        list.clear();
        // Buttons are stored one higher than their number, so that 0 can mark a free slot.
        for (uint8_t button : table.buttons[action])
            if (button != 0) list += (list.empty() ? "" : ", ") + std::string(ButtonFileName(button - 1));
        buttons += std::string(BindingFileName(action)) + " = " + (list.empty() ? "-" : list) + "\n";
    }
    return keys + buttons;
}

// True means the section and action were known, even if no word in the list was; HandleChoice then
// sets hasBindings.
bool ParseBindingLine(const char* section, const char* name, const char* value, KeyBindingTable* table)
{
    const bool keys = std::strcmp(section, "keys") == 0;
    if (!keys && std::strcmp(section, "buttons") != 0) return false;
    int action = -1;
    for (int candidate = 0; candidate < kBindActionCount; ++candidate)
        if (std::strcmp(name, BindingFileName(candidate)) == 0) action = candidate;
    if (action < 0) return false;
    // The row is emptied first, so the line replaces the defaults or an earlier line for the same
    // action.
    if (keys) {
        for (SDL_Keycode& key : table->keys[action]) key = SDLK_UNKNOWN;
    } else {
        for (uint8_t& button : table->buttons[action]) button = 0;
    }
    const std::string list = value;
    size_t start = 0;
    // For "A, B" (size 4) start goes 0, 2, 5, and 5 ends the loop. A trailing comma yields one
    // empty word, which is skipped.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        const std::string word = Trimmed(list.substr(start, comma - start));
        start = comma + 1;
        if (word.empty() || word == "-") continue;
        if (keys) {
            const SDL_Keycode key = KeyOfWord(word);
            if (key != SDLK_UNKNOWN) AddKeyBinding(table, action, key);
        } else {
            const int button = ButtonNamed(word.c_str());
            if (button >= 0) AddButtonBinding(table, action, button);
        }
    }
    return true;
}

// Takes each key of a fixed action away from the actions that are not fixed. Two fixed actions
// sharing a key both keep it, and buttons are left alone.
void SettleFixedBindings(DesktopOptions* options)
{
    KeyBindingTable& table = options->keys;
    for (int fixed = 0; fixed < kBindActionCount; ++fixed) {
        if (!options->fixedKeys.keys[fixed]) continue;
        for (SDL_Keycode key : table.keys[fixed]) {
            if (key == SDLK_UNKNOWN) continue;
            for (int other = 0; other < kBindActionCount; ++other) {
                if (other == fixed || options->fixedKeys.keys[other]) continue;
                for (SDL_Keycode& bound : table.keys[other])
                    if (bound == key) bound = SDLK_UNKNOWN;
            }
        }
    }
}
