// One copy at a time in the browser: the named lock is a Web Lock that the
// page takes (or finds held by another tab) before the game starts. A second
// tab finds the first one's "window" through the lock and, since a page
// cannot bring another tab forward, says so with a button that takes the game
// over. Facts about the running program live here too.
#include "platform/common/window_core.h"
#include "platform/platform.h"
#include "platform/web/web_backend.h"

namespace {

constexpr PlatWindow kWebOtherTabWindow = 0x200;

}  // namespace

bool WebHoldsLock()
{
    return web_lock_state() == 1;
}

PlatMutex PlatCreateMutex(const char* name, bool* alreadyExists)
{
    *alreadyExists = false;
    if (name == nullptr || name[0] == '\0') return kNoMutex;
    // A replay keeps nothing, so it never stands in another tab's way.
    if (!WebReplaying()) *alreadyExists = !WebHoldsLock();
    return 1;
}

void PlatCloseMutex(PlatMutex) {}

PlatWindow PlatFindWindow(const char* className, const char* title)
{
    if (OwnWindowMatches(className, title)) return kOwnWindow;
    if (!WebReplaying() && !WebHoldsLock()) return kWebOtherTabWindow;
    return 0;
}

bool PlatSetForegroundWindow(PlatWindow window)
{
    window &= ~static_cast<PlatWindow>(1);
    if (window == kOwnWindow) return true;
    if (window != kWebOtherTabWindow) return false;
    web_show_other_tab();
    return true;
}

std::string PlatGetExecutablePath()
{
    return std::string(kWebGameFolder) + "/pelkodog";
}

bool PlatIsInstalledCopy()
{
    // The page keeps the table in the browser's storage (web_scores).
    return false;
}
