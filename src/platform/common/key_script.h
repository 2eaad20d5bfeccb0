// Key scripts, for the runner and the page's replays: one event a line,
// "FRAME down KEY", "FRAME up KEY" or "FRAME close"; '#' starts a comment. The
// format, and the recorded games that extend it, are read in
// platform/common/recording.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/common/recording.h"

// Parses the script text into events in frame order (file order within a
// frame). On a malformed line returns false with error naming its line.
bool ParseKeyScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error);
