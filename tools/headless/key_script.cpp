// Parsing the runner's key scripts.
#include "key_script.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "platform/platform.h"

// Turns key script text into a list of events ordered by frame, rejecting the whole script at the
// first line it cannot read. ParseKeyScript splits each line into words, ParseFrame checks the
// first as a frame number, and KeyCodeForName maps the last word of a key event to its code.
int KeyCodeForName(const std::string& name)
{
    static const struct {
        const char* name;
        int16_t code;
    } keys[] = {{"up", kKeyCodeUp}, {"down", kKeyCodeDown}, {"left", kKeyCodeLeft}, {"right", kKeyCodeRight},
                {"a", kKeyCodeA},   {"b", kKeyCodeB},       {"c", kKeyCodeC},       {"start", kKeyCodeStart}};
    for (const auto& key : keys)
        if (name == key.name) return key.code;
    return -1;
}

namespace {

bool ParseFrame(const std::string& word, long& frame)
{
    // strtol alone would accept a sign or leading blanks, so only digits may reach it; "-1" and
    // "+5" are refused here.
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    frame = std::strtol(word.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && frame <= 1000000000L;
}

}  // namespace

bool ParseKeyScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error)
{
    events.clear();
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        size_t hash = line.find('#');
        // The comment goes before the split, so a line holding nothing else has no words and is
        // skipped, though still counted.
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string word; words >> word;) parts.push_back(word);
        if (parts.empty()) continue;

        ScriptEvent event{0, ScriptClose, 0};
        bool good = ParseFrame(parts[0], event.frame);
        if (good && parts.size() == 2 && parts[1] == "close") {
            event.kind = ScriptClose;
        } else if (good && parts.size() == 3 && (parts[1] == "down" || parts[1] == "up")) {
            // "up" and "down" are also key names, so position decides: "5 down up" presses the up
            // key at frame 5.
            event.kind = parts[1] == "down" ? ScriptKeyDown : ScriptKeyUp;
            int code = KeyCodeForName(parts[2]);
            good = code >= 0;
            event.keyCode = static_cast<int16_t>(code);
        } else {
            good = false;
        }
        if (!good) {
            error = "line " + std::to_string(lineNumber) +
                    ": expected \"FRAME down KEY\", \"FRAME up KEY\" or \"FRAME close\" (KEY: up down left right a b "
                    "c start), got \"" +
                    line + "\"";
            events.clear();
            return false;
        }
        events.push_back(event);
    }
    // Stable, so that "5 down a" followed by "5 up a" stays a press and then a release.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return true;
}
