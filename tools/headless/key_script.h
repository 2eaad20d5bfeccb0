// The runner's key scripts: one event a line, "FRAME down KEY",
// "FRAME up KEY" or "FRAME close"; '#' starts a comment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum ScriptEventKind { ScriptKeyDown, ScriptKeyUp, ScriptClose };

struct ScriptEvent {
    long frame;
    ScriptEventKind kind;
    int16_t keyCode;  // for key events
};

// Parses the script text into events in frame order (file order within a
// frame). On a malformed line returns false with error naming its line.
bool ParseKeyScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error);

// The handset key code of a key name (up down left right a b c start); -1 if none.
int KeyCodeForName(const std::string& name);
