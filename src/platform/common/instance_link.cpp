// The single-instance lock and request socket of the desktop backend (see
// instance_link.h). Everything sits in a folder only this user can reach,
// and every peer's user is checked as well.
#include "platform/common/instance_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/common/folders.h"

namespace {

bool FillAddress(const std::string& path, sockaddr_un* address)
{
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool PeerIsThisUser(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == geteuid();
}

int64_t NowMs()
{
    return static_cast<int64_t>(MonotonicMs());
}

// Waits until fd is ready for events or the monotonic clock reaches
// deadlineMs, whichever is first.
bool WaitUntil(int fd, short events, int64_t deadlineMs)
{
    for (;;) {
        const int64_t left = deadlineMs - NowMs();
        if (left <= 0) return false;
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

// Sends the whole line, waiting for room no later than deadlineMs.
bool SendLine(int fd, const char* text, int64_t deadlineMs)
{
    std::string line(text);
    line += '\n';
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t put = send(fd, line.data() + done, line.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put > 0) {
            done += static_cast<size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitUntil(fd, POLLOUT, deadlineMs)) continue;
        return false;
    }
    return true;
}

// Reads one line (up to its newline or size - 1 bytes) into line,
// zero-terminated without the newline, waiting no later than deadlineMs.
// *timedOut is set when the deadline passed first.
bool ReadLine(int fd, char* line, size_t size, int64_t deadlineMs, bool* timedOut)
{
    *timedOut = false;
    if (size == 0) return false;
    size_t used = 0;
    while (used + 1 < size) {
        char c;
        const ssize_t got = recv(fd, &c, 1, MSG_DONTWAIT);
        if (got == 1) {
            if (c == '\n') break;
            line[used++] = c;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (WaitUntil(fd, POLLIN, deadlineMs)) continue;
            *timedOut = true;
        }
        line[used] = '\0';
        return false;  // the end of the stream or an error before the newline
    }
    line[used] = '\0';
    return true;
}

// The connections the pump is reading requests from.
struct PendingRequest {
    int fd = -1;
    int64_t acceptedMs = 0;
    size_t used = 0;
    char line[512];
};

constexpr size_t kPendingRequests = 4;
constexpr int64_t kRequestPatienceMs = 1000;
PendingRequest pendingRequests[kPendingRequests];

void DropPending(PendingRequest* pending)
{
    if (pending->fd >= 0) close(pending->fd);
    pending->fd = -1;
    pending->used = 0;
}

// Reads what has arrived on a pending connection; true when its line is whole.
bool ReadPending(PendingRequest* pending)
{
    for (;;) {
        char c;
        const ssize_t got = recv(pending->fd, &c, 1, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
        if (got <= 0) {
            // The peer gave up: a line without its newline still counts.
            if (pending->used > 0) return true;
            DropPending(pending);
            return false;
        }
        if (c == '\n') return true;
        if (pending->used + 1 >= sizeof pending->line) return true;  // as long as we keep
        pending->line[pending->used++] = c;
    }
}

// The knock watch: its thread sleeps on the listener and on a pipe that
// ends it, and raises knocked when a connection waits; it sleeps on rearmed
// until the pump took what waited. Made on the heap and never destroyed by
// the process's exit, which may come while the thread still sleeps.
struct KnockWatch {
    std::thread thread;
    int stopPipe[2] = {-1, -1};
    std::mutex mutex;
    std::condition_variable rearmed;
    bool stopping = false;
};
KnockWatch* knockWatch = nullptr;
std::atomic<bool> knocked{false};

void WatchForKnocks(KnockWatch* watch, int listener)
{
    for (;;) {
        pollfd entries[2] = {{listener, POLLIN, 0}, {watch->stopPipe[0], POLLIN, 0}};
        const int ready = poll(entries, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || entries[1].revents != 0) return;
        if (entries[0].revents == 0) continue;
        std::unique_lock<std::mutex> lock(watch->mutex);
        knocked.store(true, std::memory_order_release);
        // A listener that fails stays ready: the pump looks every frame then.
        if ((entries[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return;
        watch->rearmed.wait(lock, [watch] { return watch->stopping || !knocked.load(std::memory_order_relaxed); });
        if (watch->stopping) return;
    }
}

}  // namespace

bool IsSafeFolder(const std::string& folder)
{
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 022) == 0;
}

std::string ChooseRuntimeFolder(const char* xdgRuntimeDir, const char* xdgStateHome, const char* home,
                                size_t longestName, std::string* why)
{
    const size_t room = sizeof(sockaddr_un{}.sun_path) - 1;
    const auto fits = [&](const std::string& folder) { return folder.size() + 1 + longestName <= room; };
    std::string passedOver;
    if (xdgRuntimeDir != nullptr && xdgRuntimeDir[0] == '/') {
        // A link to a folder of ours is fine here: the folder is what counts.
        struct stat info {};
        const std::string folder = xdgRuntimeDir;
        if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            passedOver = "XDG_RUNTIME_DIR " + folder + " is not a folder";
        } else if (info.st_uid != geteuid()) {
            passedOver = "XDG_RUNTIME_DIR " + folder + " belongs to another user";
        } else if ((info.st_mode & 022) != 0) {
            passedOver = "XDG_RUNTIME_DIR " + folder + " is writable by others";
        } else if (!fits(folder)) {
            passedOver = "XDG_RUNTIME_DIR " + folder + " is too long a path for a socket";
        } else {
            return folder;
        }
    }
    // The state folder is under the user's home, where no one else can plant
    // a folder of that name first.
    std::string parent;
    if (xdgStateHome != nullptr && xdgStateHome[0] == '/') {
        parent = xdgStateHome;
    } else if (home != nullptr && home[0] == '/') {
        parent = std::string(home) + "/.local/state";
    }
    std::string reason;
    if (parent.empty()) {
        reason = "neither XDG_STATE_HOME nor HOME is an absolute path";
    } else {
        const std::string folder = parent + "/pelkodog";
        // Missing parents are made private too; an existing one is left as it is.
        for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
            if (mkdir(folder.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) break;
            if (slash == std::string::npos) break;
        }
        if (!IsSafeFolder(folder)) {
            reason = folder + " is not a folder of this user closed to others";
        } else if (!fits(folder)) {
            reason = folder + " is too long a path for a socket";
        } else {
            return folder;
        }
    }
    if (why != nullptr) *why = passedOver.empty() ? reason : passedOver + ", and " + reason;
    return "";
}

int TakeInstanceLock(const std::string& path, bool* heldElsewhere)
{
    *heldElsewhere = false;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    int locked;
    do {
        locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        if (errno != EWOULDBLOCK) {
            close(fd);
            return -1;
        }
        *heldElsewhere = true;
    }
    return fd;
}

int ListenForRequests(const std::string& path)
{
    sockaddr_un address;
    if (!FillAddress(path, &address)) return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    unlink(path.c_str());  // left by a copy that crashed
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool SendRequest(const std::string& path, const char* request, char* answer, size_t answerSize, int timeoutMs,
                 bool* silent)
{
    if (silent != nullptr) *silent = false;
    sockaddr_un address;
    if (!FillAddress(path, &address)) return false;
    const int64_t deadlineMs = NowMs() + timeoutMs;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int connected;
    do {
        connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } while (connected != 0 && errno == EINTR);
    if (connected != 0) {
        // A full queue of connections nobody takes: the listener is not serving.
        const int error = errno;
        if (silent != nullptr && (error == EAGAIN || error == EWOULDBLOCK)) *silent = true;
        close(fd);
        errno = error;  // ECONNREFUSED or ENOENT: nobody listens there
        return false;
    }
    bool timedOut = false;
    const bool ok = PeerIsThisUser(fd) && SendLine(fd, request, deadlineMs) &&
                    ReadLine(fd, answer, answerSize, deadlineMs, &timedOut);
    if (silent != nullptr && timedOut) *silent = true;
    close(fd);
    errno = 0;
    return ok;
}

int TakeRequest(int listener, char* request, size_t requestSize)
{
    const int64_t now = NowMs();
    for (PendingRequest& pending : pendingRequests)
        if (pending.fd >= 0 && now - pending.acceptedMs > kRequestPatienceMs) DropPending(&pending);
    // New connections, as long as there is a place for them.
    for (PendingRequest& pending : pendingRequests) {
        if (pending.fd >= 0) continue;
        int fd;
        do {
            fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) break;  // nothing waiting (or the listener is gone)
        if (!PeerIsThisUser(fd)) {
            close(fd);
            continue;
        }
        pending.fd = fd;
        pending.acceptedMs = now;
        pending.used = 0;
    }
    for (PendingRequest& pending : pendingRequests) {
        if (pending.fd < 0 || !ReadPending(&pending)) continue;
        const size_t length = requestSize == 0 ? 0 : std::min(pending.used, requestSize - 1);
        if (requestSize > 0) {
            std::memcpy(request, pending.line, length);
            request[length] = '\0';
        }
        const int connection = pending.fd;
        pending.fd = -1;
        pending.used = 0;
        return connection;
    }
    return -1;
}

void AnswerRequest(int connection, const char* answer)
{
    SendLine(connection, answer, NowMs());  // an empty connection has room for a short line
    close(connection);
}

void DropPendingRequests()
{
    for (PendingRequest& pending : pendingRequests) DropPending(&pending);
}

bool StartKnockWatch(int listener)
{
    StopKnockWatch();
    if (listener < 0) return false;
    KnockWatch* watch = new KnockWatch;
    if (pipe2(watch->stopPipe, O_CLOEXEC) != 0) {
        delete watch;
        return false;
    }
    knocked.store(false);
    // The thread takes no signals: they stay with the game's own thread.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    bool started = true;
    try {
        watch->thread = std::thread(WatchForKnocks, watch, listener);
    } catch (const std::system_error&) {
        started = false;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (!started) {
        close(watch->stopPipe[0]);
        close(watch->stopPipe[1]);
        delete watch;
        return false;
    }
    knockWatch = watch;
    return true;
}

bool RequestsMayWait()
{
    if (knockWatch == nullptr || knocked.load(std::memory_order_acquire)) return true;
    for (const PendingRequest& pending : pendingRequests)
        if (pending.fd >= 0) return true;
    return false;
}

void RearmKnockWatch()
{
    if (knockWatch == nullptr || !knocked.load(std::memory_order_acquire)) return;
    {
        std::lock_guard<std::mutex> lock(knockWatch->mutex);
        knocked.store(false, std::memory_order_relaxed);
    }
    knockWatch->rearmed.notify_one();
}

void StopKnockWatch()
{
    if (knockWatch == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(knockWatch->mutex);
        knockWatch->stopping = true;
    }
    knockWatch->rearmed.notify_one();
    const char stop = 1;
    while (write(knockWatch->stopPipe[1], &stop, 1) < 0 && errno == EINTR) {
    }
    knockWatch->thread.join();
    close(knockWatch->stopPipe[0]);
    close(knockWatch->stopPipe[1]);
    delete knockWatch;
    knockWatch = nullptr;
    knocked.store(false);
}

std::string ReadWholeLink(const char* path)
{
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink(path, buffer.data(), buffer.size());
        if (length < 0) return "";
        // A result that fills the buffer may have been cut: try a larger one.
        if (static_cast<size_t>(length) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}
