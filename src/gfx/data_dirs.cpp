// The Graph/ and Sound/ folders beside the executable, and the joining of a
// folder with a file name. Paths grow as long as they need.
#include "gfx/data_dirs.h"

#include "platform/platform.h"

std::string graphDir;
std::string soundDir;
std::string scratchPath;
std::string fontFilePath;
std::string barkPath;
std::string clickPath;
std::string diePath;

namespace {

// The executable's path with its file name replaced by folder and a
// separator; a path without a separator is kept as it is.
std::string BesideExecutable(const std::string& executablePath, const char* folder)
{
    const size_t lastSeparator = executablePath.rfind('/');
    if (lastSeparator == std::string::npos) {
        return executablePath;
    }
    return executablePath.substr(0, lastSeparator + 1) + folder + "/";
}

}  // namespace

void ResolveDataDirectories()
{
    const std::string executablePath = PlatGetExecutablePath();
    soundDir = BesideExecutable(executablePath, "Sound");
    graphDir = BesideExecutable(executablePath, "Graph");
}

void JoinPath(const std::string& directory, const char* name, std::string& output)
{
    // Built aside first, so that output may be directory itself.
    std::string joined = directory;
    if (name != nullptr) {
        joined += name;
    }
    output.swap(joined);
}
