// Facts about the running program on the desktop.
#include "platform/common/instance_link.h"
#include "platform/platform.h"

std::string PlatGetExecutablePath()
{
    return ReadWholeLink("/proc/self/exe");
}

uintptr_t PlatGetInstanceHandle()
{
    // Nothing on the desktop needs it; any non-zero value will do.
    return 0x400000;
}
