// What the backends share about folders and time: the one rule for the
// player's XDG folders, the folder test, and the monotonic clock.
#pragma once

#include <cstdint>
#include <string>

// The folder of the XDG variable (XDG_DATA_HOME, XDG_CONFIG_HOME,
// XDG_STATE_HOME) when it holds an absolute path, else homeRelative under
// $HOME when HOME holds one (".local/share", ".config", ".local/state"); ""
// when neither does. A relative value is never used: it would depend on the
// folder the game was started in.
std::string XdgFolder(const char* variable, const char* homeRelative);

// The folder the running program lies in ("." when it cannot be found).
std::string ProgramFolder();

// True when path is a folder (a link to one counts).
bool IsFolder(const std::string& path);

// Milliseconds of the monotonic clock (time since boot), in 64 bits.
uint64_t MonotonicMs();
