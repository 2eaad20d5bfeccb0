// The data folders beside the executable and the joining of file paths.
#pragma once

#include <string>

extern std::string graphDir;      // ends in the separator
extern std::string soundDir;      // ends in the separator
extern std::string scratchPath;   // the picture being loaded; the high-score file
extern std::string fontFilePath;  // Antique.fnt
extern std::string barkPath;
extern std::string clickPath;
extern std::string diePath;

// Builds graphDir and soundDir from the executable's path.
void ResolveDataDirectories();

// output = directory followed by name; grows as long as it needs.
void JoinPath(const std::string& directory, const char* name, std::string& output);
