// The settings file, read with inih: full screen, scale, mute, pause on
// focus loss, the keys of each handset key and the stick's dead zone. The
// game only reads it; a player writes it by hand:
//
//   [window]
//   fullscreen = no
//   scale = 3
//   pause_on_focus_loss = yes
//   [sound]
//   mute = no
//   [keys]
//   start = Return, Keypad Enter, Space
//   left = Left, A
//   [gamepad]
//   dead_zone = 12000
#include <ini.h>

#include <strings.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/common/folders.h"
#include "platform/sdl/sdl_options.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// What the reader and the handler share while inih walks the file: the
// line the reader handed out last, and whether it reached the handler.
struct ParseState {
    std::FILE* file = nullptr;
    const std::string* path = nullptr;
    DesktopOptions* options = nullptr;
    std::vector<std::string>* warnings = nullptr;
    int line = 0;
    bool lineComplete = true;  // the last chunk read ended its line
    std::string lineText;      // the whole of the current line
    bool lineHandled = false;  // the handler saw it (or warned about it)
    std::vector<int> warnedLines;
};

std::string Trimmed(const std::string& text)
{
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return "";
    const size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

void Warn(ParseState* state, int line, const std::string& what)
{
    for (int warned : state->warnedLines)
        if (warned == line) return;  // one warning a line
    state->warnedLines.push_back(line);
    state->warnings->push_back("pelkodog: " + *state->path + ":" + std::to_string(line) + ": " + what +
                               "; line ignored");
}

// A line that reaches no handler must be blank, a comment or a section.
void CheckUnhandledLine(ParseState* state)
{
    if (state->line == 0 || state->lineHandled) return;
    const std::string text = Trimmed(state->lineText);
    if (text.empty() || text[0] == ';' || text[0] == '#') return;
    if (text[0] == '[' && text.find(']') != std::string::npos) return;
    Warn(state, state->line, "not a 'name = value' line");
}

// inih's line reader: fgets, counting the file's lines for the warnings.
char* ReadLine(char* buffer, int size, void* stream)
{
    ParseState* state = static_cast<ParseState*>(stream);
    char* got = std::fgets(buffer, size, state->file);
    if (got == nullptr) return nullptr;
    if (state->lineComplete) {
        CheckUnhandledLine(state);
        ++state->line;
        state->lineText.clear();
        state->lineHandled = false;
    }
    state->lineText += buffer;
    const size_t length = std::strlen(buffer);
    state->lineComplete = length > 0 && buffer[length - 1] == '\n';
    return got;
}

bool ParseBool(const char* text, bool* value)
{
    for (const char* yes : {"yes", "true", "on", "1"})
        if (strcasecmp(text, yes) == 0) return *value = true;
    for (const char* no : {"no", "false", "off", "0"})
        if (strcasecmp(text, no) == 0) return !(*value = false);
    return false;
}

bool ParseNumber(const char* text, long low, long high, int* value)
{
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || number < low || number > high) return false;
    *value = static_cast<int>(number);
    return true;
}

// "Return, Keypad Enter, Space": SDL key names, comma-separated. The list
// replaces the handset key's keys; "" when it is good, else why not.
std::string ParseKeyList(const char* text, int handsetKey, KeyBindingTable* table)
{
    KeyBindingTable changed = *table;
    for (SDL_Keycode& place : changed.keys[handsetKey]) place = SDLK_UNKNOWN;
    const std::string list = text;
    size_t start = 0;
    int count = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        const std::string name = Trimmed(list.substr(start, comma - start));
        start = comma + 1;
        if (name.empty()) continue;
        const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
        if (key == SDLK_UNKNOWN) return "no key called '" + name + "'";
        if (IsCommandKey(key)) return "'" + name + "' belongs to the desktop (pause, mute, screenshot, full screen)";
        if (!AddKeyBinding(&changed, handsetKey, key))
            return "more than " + std::to_string(kMaxKeysPerHandsetKey) + " keys";
        ++count;
    }
    if (count == 0) return "no key given";
    *table = changed;
    return "";
}

// Applies one setting; "" when it is good, else why it is not.
std::string ApplySetting(const std::string& section, const std::string& name, const char* value,
                         DesktopOptions* options)
{
    bool flag = false;
    int number = 0;
    if (section == "window" && name == "fullscreen") {
        if (!ParseBool(value, &flag)) return "fullscreen wants yes or no";
        options->fullScreen = flag;
    } else if (section == "window" && name == "scale") {
        if (!ParseNumber(value, 1, kMaxScale, &number))
            return "scale wants a whole number from 1 to " + std::to_string(kMaxScale);
        options->scale = number;
    } else if (section == "window" && name == "pause_on_focus_loss") {
        if (!ParseBool(value, &flag)) return "pause_on_focus_loss wants yes or no";
        options->pauseOnFocusLoss = flag;
    } else if (section == "sound" && name == "mute") {
        if (!ParseBool(value, &flag)) return "mute wants yes or no";
        options->muted = flag;
    } else if (section == "gamepad" && name == "dead_zone") {
        if (!ParseNumber(value, 0, 32767, &number)) return "dead_zone wants a whole number from 0 to 32767";
        options->stickDeadZone = number;
    } else if (section == "keys") {
        for (int handsetKey = 0; handsetKey < kHandsetKeyCount; ++handsetKey)
            if (name == HandsetKeyName(handsetKey)) return ParseKeyList(value, handsetKey, &options->keys);
        return "no handset key '" + name + "' (up, down, left, right, a, b, c, start)";
    } else {
        return "unknown setting '" + name + "' in [" + section + "]";
    }
    return "";
}

int HandleSetting(void* user, const char* section, const char* name, const char* value)
{
    ParseState* state = static_cast<ParseState*>(user);
    state->lineHandled = true;
    const std::string why = ApplySetting(section, name, value, state->options);
    if (!why.empty()) Warn(state, state->line, why);
    return 1;  // our own warning; inih goes on either way
}

}  // namespace

std::string SettingsPath()
{
    const std::string config = XdgFolder("XDG_CONFIG_HOME", ".config");
    return config.empty() ? config : config + "/pelkodog/pelkodog.conf";
}

void LoadSettings(const std::string& path, DesktopOptions* options, std::vector<std::string>* warnings)
{
    if (path.empty()) return;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "r"));
    if (!file) return;  // no file: every setting keeps its default
    // One line is one setting: an indented line is not a value's continuation.
    ini_allow_multiline = false;
    ParseState state;
    state.file = file.get();
    state.path = &path;
    state.options = options;
    state.warnings = warnings;
    const int firstError = ini_parse_stream(ReadLine, &state, HandleSetting, &state);
    CheckUnhandledLine(&state);
    // What inih refused that the checks above let through (a section
    // header it cannot read, say).
    if (firstError > 0) Warn(&state, firstError, "cannot be read");
}
