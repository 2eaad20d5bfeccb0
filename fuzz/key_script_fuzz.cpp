// Fuzzes the runner's key-script parser: any text either parses into events
// in frame order, each with a frame in range and each key event with a key
// the handset has, or is refused with a line number (or, for a recording
// of other rules and for a game-start line missing from a run of one game or
// found in a recording of another format, by name) and no events.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/common/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptEvent> events;
    std::string error;
    if (ParseKeyScript(text, events, error)) {
        for (size_t i = 0; i < events.size(); ++i) {
            if (events[i].frame < 0 || events[i].frame > 1000000000L) std::abort();
            if (i > 0 && events[i].frame < events[i - 1].frame) std::abort();
            const bool key = events[i].kind == ScriptKeyDown || events[i].kind == ScriptKeyUp;
            if (key && KeyNameForCode(events[i].keyCode) == nullptr) std::abort();
        }
    } else if ((error.compare(0, 5, "line ") != 0 &&
                error.compare(0, 44, "recorded by a version with other rules (beha") != 0 &&
                error.find("without its game-start line") == std::string::npos &&
                error.compare(0, 37, "a game-start line in a recording of f") != 0) ||
               !events.empty()) {
        std::abort();
    }
    return 0;
}
