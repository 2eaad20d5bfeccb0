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
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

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

// Waits until fd is readable, for at most timeoutMs.
bool WaitReadable(int fd, int timeoutMs)
{
    pollfd entry{fd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&entry, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// Reads one line (up to its newline, the end of the stream or size - 1
// bytes) into line, zero-terminated without the newline.
bool ReadLine(int fd, char* line, size_t size, int timeoutMs)
{
    if (size == 0) return false;
    size_t used = 0;
    while (used + 1 < size) {
        if (!WaitReadable(fd, timeoutMs)) break;
        char c;
        const ssize_t got = recv(fd, &c, 1, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (c == '\n') {
            line[used] = '\0';
            return true;
        }
        line[used++] = c;
    }
    line[used] = '\0';
    return used > 0;
}

bool SendLine(int fd, const char* text)
{
    std::string line(text);
    line += '\n';
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t put = send(fd, line.data() + done, line.size() - done, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

}  // namespace

bool IsPrivateFolder(const std::string& folder)
{
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 0777) == 0700;
}

std::string ChooseRuntimeFolder(const char* xdgRuntimeDir, const std::string& fallbackParent)
{
    if (xdgRuntimeDir != nullptr && xdgRuntimeDir[0] == '/') {
        struct stat info {};
        if (stat(xdgRuntimeDir, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid()) return xdgRuntimeDir;
    }
    // A name another user could have taken first, or swapped for a link:
    // only a folder that is ours alone and not a link will do.
    const std::string folder = fallbackParent + "/pelkodog-" + std::to_string(geteuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
    return IsPrivateFolder(folder) ? folder : "";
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

bool SendRequest(const std::string& path, const char* request, char* answer, size_t answerSize, int timeoutMs)
{
    sockaddr_un address;
    if (!FillAddress(path, &address)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && PeerIsThisUser(fd) &&
              SendLine(fd, request) && ReadLine(fd, answer, answerSize, timeoutMs);
    close(fd);
    return ok;
}

int TakeRequest(int listener, char* request, size_t requestSize, int timeoutMs)
{
    for (;;) {
        const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return -1;  // nothing waiting (or the listener is gone)
        }
        if (PeerIsThisUser(fd) && ReadLine(fd, request, requestSize, timeoutMs)) return fd;
        close(fd);
    }
}

void AnswerRequest(int connection, const char* answer)
{
    SendLine(connection, answer);
    close(connection);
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
