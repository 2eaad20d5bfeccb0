// Parsing the runner's key scripts: the events of a script or recording.
#include "platform/common/key_script.h"

bool ParseKeyScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error)
{
    Recording recording;
    const bool parsed = ParseRecording(text, recording, error);
    events.swap(recording.events);
    return parsed;
}
