// Facts about the running program on the desktop: where its data lies and
// whether it is an installed copy. The game never includes this.
#pragma once

#include <string>
#include <vector>

// Where the game's data lies instead of beside the executable (--data).
void SdlSetDataFolder(const std::string& folder);

// Starts the program at words[0] with words as its arguments, as a child
// of ours. With out given, the child's stdout is a pipe whose reading end
// (closed in any later child) goes to *out. The child's pid, or -1 when it
// could not start.
int StartChildProgram(const std::vector<std::string>& words, int* out);

// The file that marks an installed copy's data folder (PlatIsInstalledCopy).
constexpr char kSdlInstalledMarker[] = "pelkodog.installed";
