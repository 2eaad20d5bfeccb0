// Facts about the running program on the desktop.
#include <sys/stat.h>

#include "platform/common/instance_link.h"
#include "platform/platform.h"
#include "platform/desktop/process.h"

namespace {

std::string dataFolder;  // --data; "": the executable's own folder

}  // namespace

void SdlSetDataFolder(const std::string& folder)
{
    dataFolder = folder;
    while (dataFolder.size() > 1 && dataFolder.back() == '/') dataFolder.pop_back();
}

std::string PlatGetExecutablePath()
{
    // The game looks for Graph/ and Sound/ beside its executable: with
    // --data, the executable stands in that folder.
    if (!dataFolder.empty()) return dataFolder + "/pelkodog";
    return ReadWholeLink("/proc/self/exe");
}

bool PlatIsInstalledCopy()
{
    // The install rules put this file beside the program and its data
    // (packaging/install.cmake); a build folder, or a copy of one, has none.
    // With --data, the folder given decides.
    const std::string program = PlatGetExecutablePath();
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos) return false;
    struct stat info {};
    return stat((program.substr(0, slash + 1) + kSdlInstalledMarker).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

