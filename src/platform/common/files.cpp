// Files for the game: reading with open-always, and writing that replaces the
// old file all at once (a temporary beside the target, renamed over it when
// the file is closed), so a crash never leaves a torn high-score file.
#include "platform/plat_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

struct FileSlot {
    int fd = -1;
    bool writing = false;
    bool failed = false;  // a write went wrong: the close throws the new content away
    std::string targetPath;
    std::string tempPath;
};

// The game never has more than one file open at a time; a few spare slots.
constexpr size_t kFileSlots = 8;
std::array<FileSlot, kFileSlots> fileSlots;

PlatFile TakeSlot(int fd, bool writing, const std::string& target, const std::string& temp)
{
    for (size_t i = 0; i < kFileSlots; ++i) {
        if (fileSlots[i].fd >= 0) continue;
        fileSlots[i].fd = fd;
        fileSlots[i].writing = writing;
        fileSlots[i].failed = false;
        fileSlots[i].targetPath = target;
        fileSlots[i].tempPath = temp;
        return static_cast<PlatFile>(i);
    }
    return kInvalidFile;
}

FileSlot* SlotOf(PlatFile file)
{
    if (file < 0 || static_cast<size_t>(file) >= kFileSlots) return nullptr;
    FileSlot* slot = &fileSlots[static_cast<size_t>(file)];
    return slot->fd >= 0 ? slot : nullptr;
}

void FreeSlot(FileSlot* slot)
{
    slot->fd = -1;
    slot->writing = false;
    slot->failed = false;
    slot->targetPath.clear();
    slot->tempPath.clear();
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Makes the rename itself durable. Some file systems refuse fsync on a
// folder; the new file is in place by then, so that is not a failure.
void SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

PlatFile PlatOpenForRead(const std::string& path)
{
    int fd;
    do {
        fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return kInvalidFile;
    const PlatFile file = TakeSlot(fd, false, std::string(), std::string());
    if (file == kInvalidFile) close(fd);
    return file;
}

PlatFile PlatOpenForWrite(const std::string& path)
{
    if (path.empty() || path.back() == '/') return kInvalidFile;
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".new-XXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);  // with its terminating zero
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return kInvalidFile;
    // mkstemp makes the file private; give it the mode a plain create would.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    const std::string tempPath(name.data());
    const PlatFile file = TakeSlot(fd, true, path, tempPath);
    if (file == kInvalidFile) {
        close(fd);
        unlink(tempPath.c_str());
    }
    return file;
}

size_t PlatReadFile(PlatFile file, void* buffer, size_t count)
{
    FileSlot* slot = SlotOf(file);
    if (slot == nullptr || slot->writing) return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    // One request fills as much as the file holds, up to count.
    while (done < count) {
        const ssize_t got = read(slot->fd, out + done, count - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

size_t PlatWriteFile(PlatFile file, const void* buffer, size_t count)
{
    FileSlot* slot = SlotOf(file);
    if (slot == nullptr || !slot->writing) return 0;
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t put = write(slot->fd, in + done, count - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            slot->failed = true;
            break;
        }
        done += static_cast<size_t>(put);
    }
    return done;
}

bool PlatCloseFile(PlatFile file)
{
    FileSlot* slot = SlotOf(file);
    if (slot == nullptr) return false;
    if (!slot->writing) {
        const bool closed = close(slot->fd) == 0;
        FreeSlot(slot);
        return closed;
    }
    // The new content must be on disk before its name replaces the old file.
    bool ok = !slot->failed;
    if (ok) ok = fsync(slot->fd) == 0;
    if (close(slot->fd) != 0) ok = false;
    if (ok) ok = rename(slot->tempPath.c_str(), slot->targetPath.c_str()) == 0;
    if (ok) {
        SyncFolder(FolderOf(slot->targetPath));
    } else {
        unlink(slot->tempPath.c_str());
    }
    FreeSlot(slot);
    return ok;
}
