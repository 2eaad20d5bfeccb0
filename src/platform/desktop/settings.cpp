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
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/excerpt.h"
#include "platform/common/folders.h"
#include "platform/desktop/options.h"
#include "platform/plat_files.h"

namespace {

// At most this many warnings a file; then one line with the count of the rest.
constexpr size_t kMaxWarnings = 20;

// What the reader and the handler share while inih walks the file: the
// file's lines, the one handed out last, and whether it reached the handler.
struct ParseState {
    const std::string* path = nullptr;
    DesktopOptions* options = nullptr;
    std::vector<std::string>* warnings = nullptr;
    std::vector<int>* given = nullptr;  // the ids of the settings set
    const std::string* text = nullptr;
    size_t nextLineStart = 0;
    int line = 0;              // the file's own number of the line handed out last
    std::string lineText;      // that line, without its line end
    bool lineHandled = false;  // the handler saw it (or it was warned about)
    std::vector<bool> warned;  // by line number: one warning a line
    size_t warningsLeftOut = 0;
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
    if (line < 1) return;
    if (static_cast<size_t>(line) >= state->warned.size()) state->warned.resize(static_cast<size_t>(line) + 1);
    if (state->warned[static_cast<size_t>(line)]) return;  // one warning a line
    state->warned[static_cast<size_t>(line)] = true;
    if (state->warnings->size() >= kMaxWarnings) {
        ++state->warningsLeftOut;
        return;
    }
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

// inih's line reader: one whole line of the file a call, so that inih's
// line numbers are the file's. A line too long for inih's buffer (which
// would split it, and read its tail as a line of its own) is refused whole
// and handed on as an empty line; so is one holding a zero byte.
char* ReadLine(char* buffer, int size, void* stream)
{
    ParseState* state = static_cast<ParseState*>(stream);
    CheckUnhandledLine(state);
    const std::string& text = *state->text;
    if (state->nextLineStart >= text.size() || size < 2) return nullptr;
    size_t end = text.find('\n', state->nextLineStart);
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    size_t length = end - state->nextLineStart;
    if (length > 0 && text[end - 1] == '\r') --length;
    state->lineText.assign(text, state->nextLineStart, length);
    state->nextLineStart = next;
    ++state->line;
    state->lineHandled = false;
    // Room for the line, its newline and inih's terminating zero.
    const bool tooLong = length + 2 > static_cast<size_t>(size);
    const bool zeroByte = state->lineText.find('\0') != std::string::npos;
    if (tooLong || zeroByte) {
        state->lineHandled = true;
        Warn(state, state->line,
             tooLong ? "longer than the " + std::to_string(size - 2) + " bytes a line may hold (" +
                           std::to_string(length) + " bytes)"
                     : "holds a zero byte");
        state->lineText.clear();
    }
    std::memcpy(buffer, state->lineText.data(), state->lineText.size());
    buffer[state->lineText.size()] = '\n';
    buffer[state->lineText.size() + 1] = '\0';
    return buffer;
}

// A name from the file, as the warnings quote it: in single quotes (none
// when bare), with every byte a terminal could act on escaped.
std::string Quoted(const std::string& name, bool quotes = true)
{
    std::string escaped = QuotedExcerpt(name);
    escaped = escaped.substr(1, escaped.rfind('"') - 1) + escaped.substr(escaped.rfind('"') + 1);
    return quotes ? "'" + escaped + "'" : escaped;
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
        const SDL_Keycode key = KeyNamed(name.c_str());
        if (key == SDLK_UNKNOWN) return "no key called " + Quoted(name);
        if (IsCommandKey(key)) return Quoted(name) + " belongs to the desktop (pause, mute, screenshot, full screen)";
        if (!AddKeyBinding(&changed, handsetKey, key))
            return "more than " + std::to_string(kMaxKeysPerHandsetKey) + " keys";
        ++count;
    }
    if (count == 0) return "no key given";
    *table = changed;
    return "";
}

// Applies one setting, found in the table of options (options.h), read by
// its kind and put by its setter; "" when it is good, else why it is not.
std::string ApplySetting(const std::string& section, const std::string& name, const char* value,
                         DesktopOptions* options, std::vector<int>* given)
{
    const OptionEntry* entry = SettingNamed(section, name);
    if (entry == nullptr && section == "keys")
        return "no handset key " + Quoted(name) + " (up, down, left, right, a, b, c, start)";
    if (entry == nullptr) return "unknown setting " + Quoted(name) + " in [" + Quoted(section, false) + "]";
    if (entry->id == kSetKeys) {
        for (int handsetKey = 0; handsetKey < kHandsetKeyCount; ++handsetKey)
            if (name == HandsetKeyName(handsetKey)) {
                const std::string problem = ParseKeyList(value, handsetKey, &options->keys);
                if (problem.empty()) options->fixedKeys.keys[handsetKey] = true;
                return problem;
            }
        return "";
    }
    ChoiceValue parsed;
    const std::string wants = ParseChoiceValue(*entry, value, &parsed);
    if (!wants.empty()) return std::string(entry->setting) + " wants " + wants;
    if (entry->set != nullptr) entry->set(options, parsed);
    if (given != nullptr) given->push_back(entry->id);
    return "";
}

int HandleSetting(void* user, const char* section, const char* name, const char* value)
{
    ParseState* state = static_cast<ParseState*>(user);
    state->lineHandled = true;
    const std::string why = ApplySetting(section, name, value, state->options, state->given);
    if (!why.empty()) Warn(state, state->line, why);
    return 1;  // our own warning; inih goes on either way
}

}  // namespace

std::string SettingsPath()
{
    const std::string config = XdgFolder("XDG_CONFIG_HOME", ".config");
    return config.empty() ? config : config + "/pelkodog/pelkodog.conf";
}

void LoadSettings(const std::string& path, DesktopOptions* options, std::vector<std::string>* warnings,
                  std::vector<int>* given)
{
    if (path.empty()) return;
    std::string text;
    std::string reason;
    const PlatWholeRead read = PlatReadWholeFile(path, kOutsideFileLimit, &text, &reason);
    if (read == kWholeReadMissing) return;  // no file: every setting keeps its default
    if (read == kWholeReadRefused) {
        warnings->push_back("pelkodog: " + path + ": " + reason + "; no settings read");
        return;
    }
    // A byte-order mark is no part of the first line.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    // One line is one setting: an indented line is not a value's continuation.
    ini_allow_multiline = false;
    ParseState state;
    state.path = &path;
    state.options = options;
    state.warnings = warnings;
    state.given = given;
    state.text = &text;
    const int firstError = ini_parse_stream(ReadLine, &state, HandleSetting, &state);
    CheckUnhandledLine(&state);
    // What inih refused that the checks above let through (a section
    // header it cannot read, say).
    if (firstError > 0) Warn(&state, firstError, "cannot be read");
    if (state.warningsLeftOut > 0)
        warnings->push_back("pelkodog: " + path + ": " + std::to_string(state.warningsLeftOut) +
                            " more bad lines ignored");
}
