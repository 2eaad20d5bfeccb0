// Files for the game: reading with open-always, and writing that replaces the
// old file all at once (a temporary beside the target, renamed over it when
// the file is closed), so a crash never leaves a torn high-score file. A file
// held in memory (a replay's high-score table) never reaches the disk.
#include "platform/plat_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/common/held_files.h"

namespace {

struct HeldFile {
    std::string name;
    std::vector<uint8_t> content;
};
std::deque<HeldFile> heldFiles;  // a deque: open slots point at its elements

struct FileSlot {
    int fd = -1;
    HeldFile* held = nullptr;      // a memory copy in place of fd
    size_t position = 0;           // reading a held file
    std::vector<uint8_t> written;  // writing a held file: its new content
    bool writing = false;
    bool failed = false;  // a write went wrong: the close throws the new content away
    std::string targetPath;
    std::string tempPath;
};

// The game never has more than one file open at a time; a few spare slots.
constexpr size_t kFileSlots = 8;
std::array<FileSlot, kFileSlots> fileSlots;

bool InUse(const FileSlot& slot)
{
    return slot.fd >= 0 || slot.held != nullptr;
}

PlatFile TakeSlot(int fd, bool writing, const std::string& target, const std::string& temp)
{
    for (size_t i = 0; i < kFileSlots; ++i) {
        if (InUse(fileSlots[i])) continue;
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
    return InUse(*slot) ? slot : nullptr;
}

void FreeSlot(FileSlot* slot)
{
    slot->fd = -1;
    slot->held = nullptr;
    slot->position = 0;
    slot->written.clear();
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

HeldFile* HeldFileFor(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (HeldFile& file : heldFiles)
        if (file.name == name) return &file;
    return nullptr;
}

PlatFile OpenHeld(HeldFile* held, bool writing)
{
    const PlatFile file = TakeSlot(-1, writing, std::string(), std::string());
    if (file != kInvalidFile) fileSlots[static_cast<size_t>(file)].held = held;
    return file;
}

}  // namespace

void HoldFileInMemory(const std::string& fileName, const std::vector<uint8_t>& content)
{
    for (HeldFile& file : heldFiles) {
        if (file.name != fileName) continue;
        file.content = content;
        return;
    }
    heldFiles.push_back(HeldFile{fileName, content});
}

std::vector<uint8_t> HeldFileContent(const std::string& fileName)
{
    for (const HeldFile& file : heldFiles)
        if (file.name == fileName) return file.content;
    return std::vector<uint8_t>();
}

void ReleaseHeldFiles()
{
    for (FileSlot& slot : fileSlots)
        if (slot.held != nullptr) FreeSlot(&slot);
    heldFiles.clear();
}

PlatFile PlatOpenForRead(const std::string& path)
{
    if (HeldFile* held = HeldFileFor(path)) return OpenHeld(held, false);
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
    if (HeldFile* held = HeldFileFor(path)) return OpenHeld(held, true);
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
    if (slot->held != nullptr) {
        const std::vector<uint8_t>& content = slot->held->content;
        const size_t take = std::min(count, content.size() - std::min(slot->position, content.size()));
        if (take > 0) std::memcpy(out, content.data() + slot->position, take);
        slot->position += take;
        return take;
    }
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
    if (slot->held != nullptr) {
        slot->written.insert(slot->written.end(), in, in + count);
        return count;
    }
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
    if (slot->held != nullptr) {
        if (slot->writing) slot->held->content.swap(slot->written);
        FreeSlot(slot);
        return true;
    }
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
