// Fuzzes the runner's key-script parser: any text either parses into events
// in frame order or is refused with a line number.
#include <cstdlib>
#include <string>
#include <vector>

#include "key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptEvent> events;
    std::string error;
    if (ParseKeyScript(text, events, error)) {
        for (size_t i = 1; i < events.size(); ++i)
            if (events[i].frame < events[i - 1].frame) std::abort();
    } else if (error.compare(0, 5, "line ") != 0 || !events.empty()) {
        std::abort();
    }
    return 0;
}
