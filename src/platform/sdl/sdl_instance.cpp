// One copy at a time on the desktop. The named lock is an exclusive flock on
// a file in the user's private runtime folder, so it dies with its process;
// beside it, a local socket over which a second copy asks the first whether
// its window exists and asks it to come forward. The first copy answers from
// its message pump.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/common/instance_link.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace {

constexpr int kAnswerWaitMs = 300;  // the first copy's pump runs every 31 ms
constexpr int kRequestWaitMs = 50;  // a connected peer sends its line at once

PlatMutex heldLock = kNoMutex;
int requestListener = -1;
std::string socketPath;

// Where lock name's files live; false when there is no safe place.
bool InstancePaths(const char* name, std::string* lockPath, std::string* requestPath)
{
    if (name == nullptr || name[0] == '\0' || std::strchr(name, '/') != nullptr) return false;
    const std::string folder = ChooseRuntimeFolder(std::getenv("XDG_RUNTIME_DIR"), "/tmp");
    if (folder.empty()) return false;
    const std::string stem = folder + "/pelkodog-" + name;
    *lockPath = stem + ".lock";
    *requestPath = stem + ".sock";
    return true;
}

}  // namespace

PlatMutex PlatCreateMutex(const char* name, bool* alreadyExists)
{
    *alreadyExists = false;
    std::string lockPath;
    std::string requestPath;
    if (!InstancePaths(name, &lockPath, &requestPath)) return kNoMutex;
    bool heldElsewhere = false;
    const int fd = TakeInstanceLock(lockPath, &heldElsewhere);
    if (fd < 0) return kNoMutex;
    socketPath = requestPath;
    *alreadyExists = heldElsewhere;
    if (!heldElsewhere && heldLock == kNoMutex) {
        heldLock = fd;
        requestListener = ListenForRequests(socketPath);
    }
    return fd;
}

void PlatCloseMutex(PlatMutex mutex)
{
    if (mutex == kNoMutex) return;
    if (mutex == heldLock) {
        SdlCloseInstance();
        return;
    }
    close(mutex);
}

void SdlCloseInstance()
{
    if (requestListener >= 0) {
        close(requestListener);
        unlink(socketPath.c_str());
        requestListener = -1;
    }
    if (heldLock != kNoMutex) close(heldLock);
    heldLock = kNoMutex;
}

PlatWindow PlatFindWindow(const char* className, const char* title)
{
    if (SdlWindowMatches(className, title)) return kSdlOwnWindow;
    if (socketPath.empty() || className == nullptr || title == nullptr) return 0;
    const std::string request = std::string("find\t") + className + "\t" + title;
    char answer[16];
    if (!SendRequest(socketPath, request.c_str(), answer, sizeof answer, kAnswerWaitMs)) return 0;
    return std::strcmp(answer, "yes") == 0 ? kSdlOtherCopyWindow : 0;
}

bool PlatSetForegroundWindow(PlatWindow window)
{
    window &= ~static_cast<PlatWindow>(1);
    if (window == kSdlOwnWindow && SdlWindow() != nullptr) {
        SdlRaiseWindow();
        return true;
    }
    if (window != kSdlOtherCopyWindow || socketPath.empty()) return false;
    char answer[16];
    return SendRequest(socketPath, "raise", answer, sizeof answer, kAnswerWaitMs) && std::strcmp(answer, "ok") == 0;
}

void SdlServeInstanceRequests()
{
    if (requestListener < 0) return;
    char request[512];
    int connection;
    while ((connection = TakeRequest(requestListener, request, sizeof request, kRequestWaitMs)) >= 0) {
        if (std::strncmp(request, "find\t", 5) == 0) {
            const char* className = request + 5;
            char* tab = std::strchr(request + 5, '\t');
            if (tab != nullptr) *tab = '\0';
            const char* title = tab != nullptr ? tab + 1 : "";
            AnswerRequest(connection, SdlWindowMatches(className, title) ? "yes" : "no");
        } else if (std::strcmp(request, "raise") == 0) {
            if (SdlDebugEnabled()) std::fprintf(stderr, "pelkodog: raise request from another copy\n");
            SdlRaiseWindow();
            AnswerRequest(connection, "ok");
        } else {
            AnswerRequest(connection, "?");
        }
    }
}
