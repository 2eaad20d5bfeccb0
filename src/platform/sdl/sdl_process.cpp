// Facts about the running program on the desktop.
#include "platform/common/instance_link.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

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

uintptr_t PlatGetInstanceHandle()
{
    // Nothing on the desktop needs it; any non-zero value will do.
    return 0x400000;
}
