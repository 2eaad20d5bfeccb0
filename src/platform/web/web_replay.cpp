// Replays in the page: a recording of a game, or one of the runner's key
// scripts, played on the virtual clock with the runner's timing, each frame's
// hash handed to the page. The events are read by the runner's own parser;
// the comment lines of a recording's header are read here: "# format N" (the
// hash of its hash lines), "# start-tick T", the starting high-score table as
// 400 hex digits, and "# frame N hash H" checks. Other comments are ignored.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/common/key_script.h"
#include "platform/common/recording.h"
#include "platform/platform.h"
#include "platform/web/web_backend.h"

namespace {

constexpr uint32_t kDefaultStartTick = 100000;  // the runner's
constexpr size_t kTableBytes = 200;

struct HashCheck {
    long frame;
    uint32_t hash;
};

bool replaying = false;
uint32_t startTick = kDefaultStartTick;
int format = kRecordingFormatFnv;
bool haveTable = false;
std::vector<uint8_t> table(kTableBytes);
std::vector<ScriptEvent> events;
size_t nextEvent = 0;
std::vector<HashCheck> checks;
size_t nextCheck = 0;

bool ParseUnsigned(const std::string& word, uint64_t maximum, uint64_t& value)
{
    if (word.empty()) return false;
    const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    const std::string digits = hex ? word.substr(2) : word;
    if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
        return false;
    if (digits.size() > 16) return false;
    value = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    return value <= maximum;
}

bool ParseTable(const std::string& word)
{
    if (word.size() != kTableBytes * 2 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    for (size_t i = 0; i < kTableBytes; ++i)
        table[i] = static_cast<uint8_t>(std::strtoul(word.substr(2 * i, 2).c_str(), nullptr, 16));
    return true;
}

// One comment line of the header (without its '#').
void ReadComment(const std::string& comment)
{
    std::istringstream words(comment);
    std::vector<std::string> parts;
    for (std::string word; words >> word;) parts.push_back(word);
    if (parts.empty()) return;
    uint64_t value = 0;
    // The key-script reader has refused any format but the known ones.
    if (parts[0] == "format" && parts.size() == 2 && ParseUnsigned(parts[1], 1000000000ull, value) &&
        IsKnownRecordingFormat(static_cast<long>(value))) {
        format = static_cast<int>(value);
        return;
    }
    if (parts[0] == "start-tick" && parts.size() >= 2 && ParseUnsigned(parts[1], 0xFFFFFFFFull, value)) {
        startTick = static_cast<uint32_t>(value);
        return;
    }
    uint64_t frame = 0;
    if (parts[0] == "frame" && parts.size() >= 4 && parts[2] == "hash" &&
        ParseUnsigned(parts[1], 1000000000ull, frame) && ParseUnsigned(parts[3], 0xFFFFFFFFull, value)) {
        checks.push_back(HashCheck{static_cast<long>(frame), static_cast<uint32_t>(value)});
        return;
    }
    for (const std::string& part : parts)
        if (ParseTable(part)) haveTable = true;
}

}  // namespace

bool WebLoadReplay(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    if (!ParseKeyScript(text, events, error)) return false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) ReadComment(line.substr(hash + 1));
    }
    std::stable_sort(checks.begin(), checks.end(),
                     [](const HashCheck& a, const HashCheck& b) { return a.frame < b.frame; });
    replaying = true;
    return true;
}

bool WebReplaying()
{
    return replaying;
}

uint32_t WebReplayStartTick()
{
    return startTick;
}

bool WebReplayHasTable()
{
    return haveTable;
}

const uint8_t* WebReplayTable()
{
    return table.data();
}

int WebReplayFormat()
{
    return format;
}

void WebReplayPresented(int presentation, const uint16_t* frame)
{
    if (presentation < 1) return;
    const long shown = FrameOfPresentation(presentation);  // -1: the loading screen
    // A replay hands the page every frame's hash (window.pelko.hashes).
    const uint32_t hash = shown >= 0 ? HashFrameFor(format, frame) : 0;
    if (shown >= 0) web_frame_hashed(static_cast<int>(shown), hash);
    while (shown >= 0 && nextCheck < checks.size() && checks[nextCheck].frame <= shown) {
        const HashCheck& check = checks[nextCheck++];
        if (check.frame == shown) web_replay_checked(static_cast<int>(shown), check.hash, hash);
    }
    // The pump after this presentation hands the events of the next frame
    // to the window, as the runner does.
    const long next = shown + 1;
    while (nextEvent < events.size() && events[nextEvent].frame <= next) {
        const ScriptEvent& event = events[nextEvent++];
        if (event.frame < next) continue;
        switch (event.kind) {
        case ScriptKeyDown: WebPostToWindow(kMsgKeyDown, static_cast<uint16_t>(event.keyCode), 0); break;
        case ScriptKeyUp: WebPostToWindow(kMsgKeyUp, static_cast<uint16_t>(event.keyCode), 0); break;
        case ScriptClose: WebPostToWindow(kMsgClose, 0, 0); break;
        }
    }
}
