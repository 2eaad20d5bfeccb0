// One copy at a time on the desktop. The named lock is an exclusive flock on
// a file in the user's private runtime folder, so it dies with its process;
// beside it, a local socket over which a second copy asks the first whether
// its window exists and asks it to come forward. The first copy answers from
// its message pump.
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/common/folders.h"
#include "platform/common/instance_link.h"
#include "platform/common/window_core.h"
#include "platform/desktop/instance.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_startup.h"
#include "platform/sdl/sdl_window.h"

namespace {

constexpr int kAnswerWaitMs = 300;  // the first copy's pump runs every 31 ms

PlatMutex heldLock = kNoMutex;
int requestListener = -1;
std::string socketPath;
std::string lockFilePath;

// What this copy learnt of another one, for the line it leaves at the end.
bool lockRefused = false;      // no lock could be had at all
bool sawOtherCopy = false;     // another copy held the lock
bool otherCopySilent = false;  // ... and did not answer in time: asked no more
bool raisedOtherCopy = false;
uint64_t answerWaitedMs = 0;  // spent waiting for answers, not yet taken out of a pause

// Where lock name's files live; false (with the reason) when there is no safe place.
bool InstancePaths(const char* name, std::string* lockPath, std::string* requestPath, std::string* why)
{
    if (name == nullptr || name[0] == '\0' || std::strchr(name, '/') != nullptr) {
        *why = "the lock has no usable name";
        return false;
    }
    const std::string stemName = std::string("pelkodog-") + name;
    const std::string folder = ChooseRuntimeFolder(std::getenv("XDG_RUNTIME_DIR"), std::getenv("XDG_STATE_HOME"),
                                                   std::getenv("HOME"), stemName.size() + 5, why);
    if (folder.empty()) return false;
    const std::string stem = folder + "/" + stemName;
    *lockPath = stem + ".lock";
    *requestPath = stem + ".sock";
    return true;
}

void RefuseLock(const std::string& why)
{
    PlatReportOnce("cannot take the lock that keeps to one copy at a time: " + why);
    lockRefused = true;
}

}  // namespace

bool SdlLockRefused()
{
    return lockRefused;
}

PlatMutex PlatCreateMutex(const char* name, bool* alreadyExists)
{
    *alreadyExists = false;
    std::string lockPath;
    std::string requestPath;
    std::string why;
    if (!InstancePaths(name, &lockPath, &requestPath, &why)) {
        RefuseLock(why);
        return kNoMutex;
    }
    bool heldElsewhere = false;
    const int fd = TakeInstanceLock(lockPath, &heldElsewhere);
    if (fd < 0) {
        RefuseLock(lockPath + ": " + std::strerror(errno));
        return kNoMutex;
    }
    socketPath = requestPath;
    lockFilePath = lockPath;
    *alreadyExists = heldElsewhere;
    if (heldElsewhere) sawOtherCopy = true;
    if (!heldElsewhere && heldLock == kNoMutex) {
        heldLock = fd;
        requestListener = ListenForRequests(socketPath);
        StartKnockWatch(requestListener);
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
    StopKnockWatch();
    DropPendingRequests();
    if (requestListener >= 0) {
        close(requestListener);
        unlink(socketPath.c_str());
        requestListener = -1;
    }
    const bool heldIt = heldLock != kNoMutex;
    if (heldIt) close(heldLock);
    heldLock = kNoMutex;
    // A second copy says in one line what became of it: the player who
    // started it from a shell would otherwise see it end without a word.
    if (!heldIt && raisedOtherCopy) {
        std::printf("pelkodog: Pelko-Dog is already running; brought its window forward\n");
        std::fflush(stdout);
    }
    // A second copy that could not bring the first one forward says why.
    if (!heldIt && sawOtherCopy && !raisedOtherCopy && !lockRefused) {
        PlatReportOnce(otherCopySilent
                           ? "another copy holds " + lockFilePath +
                                 " but does not answer (stopped or hung?); not starting"
                           : "another copy holds " + lockFilePath + " but its window was not found; not starting");
    }
}

// Asks the copy that holds the lock; false when it did not answer. A copy
// that keeps silent once is asked no more, so that the whole search stays
// within the game's own waits.
static bool AskOtherCopy(const char* request, char* answer, size_t answerSize)
{
    if (socketPath.empty() || otherCopySilent || PlatQuitPending()) return false;
    bool silent = false;
    const uint64_t startedMs = MonotonicMs();
    const bool answered = SendRequest(socketPath, request, answer, answerSize, kAnswerWaitMs, &silent);
    answerWaitedMs += MonotonicMs() - startedMs;
    if (answered) return true;
    // Silent, or not listening at all while it holds the lock.
    if (silent || errno == ECONNREFUSED || errno == ENOENT) otherCopySilent = true;
    return false;
}

uint32_t SdlTakeAnswerWaitMs()
{
    const uint64_t waited = answerWaitedMs;
    answerWaitedMs = 0;
    return waited > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(waited);
}

PlatWindow PlatFindWindow(const char* className, const char* title)
{
    if (OwnWindowMatches(className, title)) return kOwnWindow;
    if (className == nullptr || title == nullptr) return 0;
    const std::string request = std::string("find\t") + className + "\t" + title;
    char answer[16];
    if (!AskOtherCopy(request.c_str(), answer, sizeof answer)) return 0;
    return std::strcmp(answer, "yes") == 0 ? kSdlOtherCopyWindow : 0;
}

bool PlatSetForegroundWindow(PlatWindow window)
{
    window &= ~static_cast<PlatWindow>(1);
    if (window == kOwnWindow && SdlWindow() != nullptr) {
        SdlRaiseWindow();
        return true;
    }
    if (window != kSdlOtherCopyWindow) return false;
    char answer[16];
    if (!AskOtherCopy("raise", answer, sizeof answer) || std::strcmp(answer, "ok") != 0) return false;
    raisedOtherCopy = true;
    return true;
}

void SdlServeInstanceRequests()
{
    // The socket is looked at only once a second copy knocked.
    if (requestListener < 0 || !RequestsMayWait()) return;
    char request[512];
    int connection;
    while ((connection = TakeRequest(requestListener, request, sizeof request)) >= 0) {
        if (std::strncmp(request, "find\t", 5) == 0) {
            const char* className = request + 5;
            char* tab = std::strchr(request + 5, '\t');
            if (tab != nullptr) *tab = '\0';
            const char* title = tab != nullptr ? tab + 1 : "";
            AnswerRequest(connection, OwnWindowMatches(className, title) ? "yes" : "no");
        } else if (std::strcmp(request, "raise") == 0) {
            if (SdlDebugEnabled()) std::fprintf(stderr, "pelkodog: raise request from another copy\n");
            SdlRaiseWindow();
            AnswerRequest(connection, "ok");
        } else {
            AnswerRequest(connection, "?");
        }
    }
    RearmKnockWatch();
}
