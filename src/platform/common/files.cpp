// Files for the game: reading only regular files that exist, never blocking
// on a FIFO or device, and writing that replaces the old file all at once (a
// temporary beside the target, renamed over it when the file is closed), so
// a crash never leaves a torn high-score file. Every failure is named on
// stderr, once per file and reason. The game's own file is never reached
// through a symbolic link, and copies of the game sharing a folder never take
// away each other's temporaries: a save holds a shared lock on the folder
// from its temporary's making to its rename, and only a clean-up that gets
// the folder's lock alone removes anything. A file held in memory (a replay's
// high-score table) is served by held_files.cpp and never reaches the disk.
#include "platform/plat_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/common/file_faults.h"
#include "platform/common/files_written.h"
#include "platform/common/folders.h"
#include "platform/common/held_files.h"
#include "platform/plat_process.h"
#include "platform/plat_report.h"

namespace {

uint64_t filesWritten = 0;

enum SlotKind { kSlotRead, kSlotReplace, kSlotInPlace };

struct FileSlot {
    int fd = -1;
    SlotKind kind = kSlotRead;
    bool failed = false;  // a write went wrong: the close throws the new content away
    int error = 0;        // errno of that failure
    std::string targetPath;
    std::string tempPath;
    std::string pending;   // an in-place save's content, written in one go at close
    int folderLock = -1;   // a replacing save's shared lock on its folder (-1: none)
    bool newName = false;  // the file takes a name nothing holds, or fails
};

// The last close of a file opened by PlatOpenForNewFile found its name taken.
bool nameWasTaken = false;

// The game never has more than one file open at a time; a few spare slots.
constexpr size_t kFileSlots = 8;
std::array<FileSlot, kFileSlots> fileSlots;

// How long a save waits for a clean-up of its folder by another copy before
// it goes on without the lock: a stopped copy must not stop this one's save.
constexpr long kFolderLockWaitMs = 2000;
constexpr long kFolderLockPollMs = 5;

// An in-place save is a high-score table, not a stream: bounded.
constexpr size_t kInPlaceLimit = 64 * 1024;

const char kTempInfix[] = ".new-";
constexpr size_t kTempRandomChars = 6;  // mkstemp's XXXXXX

std::array<int, kFileCallCount> injectedErrors{};

void RemoveStaleTemporariesIn(const std::string& folder, const std::string& targetName, bool anyStem);

// The folder this copy holds alone (PlatLockFolderOf): its own saves there
// share that lock instead of asking for one, and its clean-ups need none.
std::string heldFolder;
int heldFolderFd = -1;
int heldFolderDepth = 0;

// True (with errno set) when a test asked this call to fail.
bool Injected(FileCall call)
{
    const int error = injectedErrors[call];
    if (error == 0) return false;
    injectedErrors[call] = 0;
    errno = error;
    return true;
}

PlatFile TakeSlot(int fd, SlotKind kind, const std::string& target, const std::string& temp)
{
    for (size_t i = 0; i < kFileSlots; ++i) {
        if (fileSlots[i].fd >= 0) continue;
        fileSlots[i] = FileSlot();
        fileSlots[i].fd = fd;
        fileSlots[i].kind = kind;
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
    if (slot->folderLock >= 0) close(slot->folderLock);
    *slot = FileSlot();
}

// A descriptor of folder holding a shared lock on it, for a save about to
// make a temporary there; -1 when the folder cannot be opened, or when the
// lock stayed taken for kFolderLockWaitMs (the save then goes on without it).
int LockFolderForSave(const std::string& folder)
{
    // A duplicate shares the lock this copy holds alone.
    if (heldFolderFd >= 0 && folder == heldFolder) return fcntl(heldFolderFd, F_DUPFD_CLOEXEC, 0);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    for (long waited = 0;; waited += kFolderLockPollMs) {
        if (flock(fd, LOCK_SH | LOCK_NB) == 0) return fd;
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= kFolderLockWaitMs) break;
        const timespec pause{0, kFolderLockPollMs * 1000000L};
        nanosleep(&pause, nullptr);
    }
    close(fd);
    return -1;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Names what could not be read: the file, or its folder when that is missing.
void ReportUnreadable(const std::string& path, int error)
{
    const std::string folder = FolderOf(path);
    if ((error == ENOENT || error == ENOTDIR) && !IsFolder(folder)) {
        PlatReportOnce("data folder " + folder + "/ not found (looked for beside the program, in " + FolderOf(folder) +
                       "/)");
        return;
    }
    PlatReportOnce("cannot read " + path + ": " + (error == EISDIR ? "not a regular file" : std::strerror(error)));
}

// Once per file and reason: the caller says each time that a save was lost.
void ReportSaveFailure(const std::string& path, const std::string& reason)
{
    PlatReportOnce("cannot save " + path + ": " + reason);
}

void ReportSaveFailure(const std::string& path, int error)
{
    ReportSaveFailure(path, std::strerror(error));
}

PlatFile OpenRegularForRead(const std::string& path, bool createMissing, bool followLinks)
{
    int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (createMissing) flags |= O_CREAT;
    if (!followLinks) flags |= O_NOFOLLOW;
    int fd;
    do {
        fd = open(path.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == ELOOP && !followLinks) {
        PlatReportOnce("cannot read " + path + ": a symbolic link, not followed");
        return kInvalidFile;
    }
    if (fd < 0) {
        ReportUnreadable(path, errno);
        return kInvalidFile;
    }
    // Opening a FIFO or device without O_NONBLOCK could wait for ever;
    // only a plain file is read.
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        PlatReportOnce("cannot read " + path + ": not a regular file");
        return kInvalidFile;
    }
    if (info.st_size == 0 && !createMissing) PlatReportOnce("cannot use " + path + ": the file is empty");
    const PlatFile file = TakeSlot(fd, kSlotRead, path, std::string());
    if (file == kInvalidFile) {
        close(fd);
        PlatReportOnce("cannot read " + path + ": too many open files");
    }
    return file;
}

// Makes the rename itself durable; false (errno set) when the folder's
// flush failed for a reason other than a file system that has none.
bool SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;
    bool ok = !Injected(kCallFolderFsync) && fsync(fd) == 0;
    const int error = errno;
    close(fd);
    if (ok || error == EINVAL || error == ENOTSUP || error == EROFS) return true;
    errno = error;
    return false;
}

bool WriteAll(int fd, const char* bytes, size_t count)
{
    size_t done = 0;
    while (done < count) {
        ssize_t put;
        if (Injected(kCallWrite)) {
            put = -1;
        } else {
            put = pwrite(fd, bytes + done, count - done, static_cast<off_t>(done));
        }
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return false;
        if (put == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

// A file the user could write where it stands: not marked read-only for
// everyone (the owner's choice binds even root) and writable by us.
bool WritableInPlace(const std::string& path, const struct stat& info)
{
    return (info.st_mode & 0222) != 0 && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// Gives the temporary the name target, which nothing may hold (a file, a
// link, even a dangling one, another copy's file made a moment ago): false
// with EEXIST when something does.
bool PlaceUnderNewName(const std::string& temp, const std::string& target)
{
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
    if (link(temp.c_str(), target.c_str()) != 0) return false;
    unlink(temp.c_str());
    return true;
}

bool CommitReplace(FileSlot* slot)
{
    const std::string& target = slot->targetPath;
    if (slot->failed) {
        close(slot->fd);
        unlink(slot->tempPath.c_str());
        ReportSaveFailure(target, slot->error);
        return false;
    }
    // The new content must be on disk before its name replaces the old file.
    bool ok = !Injected(kCallFsync) && fsync(slot->fd) == 0;
    int error = errno;
    if (close(slot->fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && slot->newName) {
        ok = !Injected(kCallRename) && PlaceUnderNewName(slot->tempPath, target);
        error = errno;
    } else if (ok) {
        ok = !Injected(kCallRename) && rename(slot->tempPath.c_str(), target.c_str()) == 0;
        error = errno;
    }
    if (!ok) {
        unlink(slot->tempPath.c_str());
        if (slot->newName && error == EEXIST) {
            nameWasTaken = true;  // the caller picks another name
            return false;
        }
        ReportSaveFailure(target, error);
        return false;
    }
    if (!SyncFolder(FolderOf(target)))
        PlatReportOnce("saved " + target + ", but its folder could not be flushed: " + std::strerror(errno));
    // The temporary is gone: the folder is free for a clean-up, this one's too.
    if (slot->folderLock >= 0) close(slot->folderLock);
    slot->folderLock = -1;
    PlatRemoveStaleTemporaries(target);
    return true;
}

bool CommitInPlace(FileSlot* slot)
{
    const std::string& target = slot->targetPath;
    bool ok = !slot->failed;
    int error = slot->error;
    // One write of the whole table over the old one, then the old tail cut.
    if (ok) {
        ok = WriteAll(slot->fd, slot->pending.data(), slot->pending.size()) &&
             ftruncate(slot->fd, static_cast<off_t>(slot->pending.size())) == 0 && !Injected(kCallFsync) &&
             fsync(slot->fd) == 0;
        error = errno;
    }
    if (close(slot->fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) ReportSaveFailure(target, error);
    return ok;
}

// "NAME.new-XXXXXX" for targetName NAME; with anyStem, any "STEM" + NAME
// + ".new-XXXXXX" (a run's temporary, "20270101-120000-90.run.new-a1B2c3").
bool IsOurTemporaryName(const std::string& name, const std::string& targetName, bool anyStem)
{
    const std::string tail = targetName + kTempInfix;
    if (name.size() < tail.size() + kTempRandomChars || (!anyStem && name.size() != tail.size() + kTempRandomChars))
        return false;
    const size_t stemLength = name.size() - kTempRandomChars - tail.size();
    if (name.compare(stemLength, tail.size(), tail) != 0) return false;
    if (anyStem && (stemLength == 0 || name[0] == '.')) return false;
    for (size_t i = stemLength + tail.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

}  // namespace

void FailNextFileCall(FileCall call, int error)
{
    injectedErrors[call] = error;
}

PlatFile PlatOpenForRead(const std::string& path)
{
    bool held = false;
    const PlatFile file = OpenHeldFile(path, false, &held);
    return held ? file : OpenRegularForRead(path, false, true);
}

PlatFile PlatOpenOwnFileForRead(const std::string& path, bool createMissing)
{
    bool held = false;
    const PlatFile file = OpenHeldFile(path, false, &held);
    return held ? file : OpenRegularForRead(path, createMissing, false);
}

PlatWholeRead PlatReadWholeFile(const std::string& path, size_t limit, std::string* text, std::string* reason)
{
    text->clear();
    reason->clear();
    int fd;
    do {
        fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        struct stat link {};
        if (error == ENOENT && (path.empty() || lstat(path.c_str(), &link) != 0)) return kWholeReadMissing;
        if (error == ENOENT) {
            *reason = "a link to a missing file";
        } else if (error == ELOOP) {
            *reason = "a loop of symbolic links";
        } else if (error == ENXIO) {
            *reason = "a socket, not a regular file";
        } else {
            *reason = std::strerror(error);
        }
        return kWholeReadRefused;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        *reason = std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        *reason = "a folder, not a file";
    } else if (S_ISFIFO(info.st_mode)) {
        *reason = "a FIFO, not a regular file";
    } else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
        *reason = "a device, not a regular file";
    } else if (!S_ISREG(info.st_mode)) {
        *reason = "not a regular file";
    }
    const std::string tooLarge = limit % (1024 * 1024) == 0
                                     ? "larger than the limit of " + std::to_string(limit / (1024 * 1024)) + " MB"
                                     : "larger than the limit of " + std::to_string(limit) + " bytes";
    if (reason->empty() && static_cast<uint64_t>(info.st_size) > limit) *reason = tooLarge;
    // A file may hold more than its size says (one in /proc) or grow while
    // it is read: the limit holds for what is read, not for what stat said.
    size_t done = 0;
    while (reason->empty()) {
        // Room for what stat said and one byte more (to see the end), else
        // twice as much as so far, never past one byte over the limit.
        const size_t stated = static_cast<size_t>(info.st_size);
        const size_t room = std::min(limit + 1, stated >= done ? stated + 1 : std::max<size_t>(4096, 2 * done));
        if (text->size() < room) text->resize(room);
        const ssize_t got = read(fd, &(*text)[done], room - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            *reason = std::strerror(errno);
        } else if (got == 0) {
            break;
        } else if (done + static_cast<size_t>(got) > limit) {
            *reason = tooLarge;
        } else {
            done += static_cast<size_t>(got);
        }
    }
    text->resize(done);
    close(fd);
    if (reason->empty()) return kWholeReadDone;
    text->clear();
    return kWholeReadRefused;
}

int64_t PlatRegularFileSize(const std::string& path)
{
    const int64_t heldSize = HeldFileSize(path);
    if (heldSize >= 0) return heldSize;
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<int64_t>(info.st_size);
}

PlatFile PlatOpenForNewFile(const std::string& path)
{
    nameWasTaken = false;
    struct stat taken {};
    if (HeldFileSize(path) >= 0 || (!path.empty() && lstat(path.c_str(), &taken) == 0)) {
        nameWasTaken = true;
        return kInvalidFile;
    }
    const PlatFile file = PlatOpenForWrite(path);
    FileSlot* slot = SlotOf(file);
    if (slot != nullptr && slot->kind == kSlotReplace) {
        slot->newName = true;
        return file;
    }
    if (slot != nullptr) {  // made meanwhile, and opened to be overwritten in place: left as it is
        close(slot->fd);
        FreeSlot(slot);
        nameWasTaken = true;
    }
    return kInvalidFile;
}

bool PlatNameWasTaken()
{
    return nameWasTaken;
}

PlatFile PlatOpenForWrite(const std::string& path)
{
    bool held = false;
    const PlatFile heldFile = OpenHeldFile(path, true, &held);
    if (held) return heldFile;
    if (path.empty() || path.back() == '/') {
        ReportSaveFailure(path, EINVAL);
        return kInvalidFile;
    }
    struct stat old {};
    const bool exists = lstat(path.c_str(), &old) == 0;
    // A link in place of the game's own file is never written through (nor
    // replaced): in another's folder it can name any file of the player's.
    if (exists && S_ISLNK(old.st_mode)) {
        ReportSaveFailure(path, "a symbolic link, not followed");
        return kInvalidFile;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        ReportSaveFailure(path, "not a regular file");
        return kInvalidFile;
    }
    if (exists && !WritableInPlace(path, old)) {
        ReportSaveFailure(path, "the file is read-only");
        return kInvalidFile;
    }
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".new-XXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);  // with its terminating zero
    const int folderLock = LockFolderForSave(FolderOf(path));
    const int fd = Injected(kCallOpen) ? -1 : mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (folderLock >= 0) close(folderLock);
        // A folder we may not add to, holding a file we may write: the
        // file is overwritten where it stands.
        if (exists && (error == EACCES || error == EPERM || error == EROFS)) {
            const int inPlace = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
            if (inPlace >= 0) {
                const PlatFile file = TakeSlot(inPlace, kSlotInPlace, path, std::string());
                if (file != kInvalidFile) return file;
                close(inPlace);
            }
        }
        ReportSaveFailure(path, error);
        return kInvalidFile;
    }
    // mkstemp makes the file private; give it the old file's mode, or the
    // mode a plain create would.
    mode_t mode;
    if (exists) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    const std::string tempPath(name.data());
    const PlatFile file = TakeSlot(fd, kSlotReplace, path, tempPath);
    if (file == kInvalidFile) {
        close(fd);
        unlink(tempPath.c_str());
        if (folderLock >= 0) close(folderLock);
        ReportSaveFailure(path, EMFILE);
        return file;
    }
    fileSlots[static_cast<size_t>(file)].folderLock = folderLock;
    return file;
}

size_t PlatReadFile(PlatFile file, void* buffer, size_t count)
{
    if (IsHeldFile(file)) return ReadHeldFile(file, buffer, count);
    FileSlot* slot = SlotOf(file);
    if (slot == nullptr || slot->kind != kSlotRead) return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    // One request fills as much as the file holds, up to count.
    while (done < count) {
        const ssize_t got = read(slot->fd, out + done, count - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            PlatReportOnce("cannot read " + slot->targetPath + ": " + std::strerror(errno));
            break;
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

size_t PlatWriteFile(PlatFile file, const void* buffer, size_t count)
{
    if (IsHeldFile(file)) return WriteHeldFile(file, buffer, count);
    FileSlot* slot = SlotOf(file);
    if (slot == nullptr || slot->kind == kSlotRead || slot->failed) return 0;
    const char* in = static_cast<const char*>(buffer);
    if (slot->kind == kSlotInPlace) {
        if (slot->pending.size() + count > kInPlaceLimit) {
            slot->failed = true;
            slot->error = EFBIG;
            return 0;
        }
        slot->pending.append(in, count);
        return count;
    }
    size_t done = 0;
    while (done < count) {
        ssize_t put;
        if (Injected(kCallWrite)) {
            put = -1;
        } else {
            put = write(slot->fd, in + done, count - done);
        }
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            slot->failed = true;
            slot->error = put < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<size_t>(put);
    }
    return done;
}

uint64_t FilesWrittenCount()
{
    return filesWritten;
}

bool PlatCloseFile(PlatFile file)
{
    if (IsHeldFile(file)) return CloseHeldFile(file);
    FileSlot* slot = SlotOf(file);
    if (slot == nullptr) return false;
    if (slot->kind != kSlotRead) ++filesWritten;
    bool ok;
    switch (slot->kind) {
    case kSlotRead: ok = close(slot->fd) == 0; break;
    case kSlotReplace: ok = CommitReplace(slot); break;
    default: ok = CommitInPlace(slot); break;
    }
    FreeSlot(slot);
    return ok;
}

void PlatRemoveStaleTemporaries(const std::string& path)
{
    if (HeldFileSize(path) >= 0) return;  // a held file's folder is not ours to tidy
    RemoveStaleTemporariesIn(FolderOf(path), NameOf(path), false);
}

void PlatRemoveStaleRunTemporaries(const std::string& folder, const std::string& ending)
{
    RemoveStaleTemporariesIn(folder, ending, true);
}

bool PlatLockFolderOf(const std::string& path)
{
    const std::string folder = FolderOf(path);
    if (heldFolderDepth > 0) {
        ++heldFolderDepth;
        return folder == heldFolder && heldFolderFd >= 0;
    }
    heldFolder = folder;
    heldFolderDepth = 1;
    heldFolderFd = -1;
    if (HeldFileSize(path) >= 0) return true;  // in memory: nobody else's
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    for (long waited = 0;; waited += kFolderLockPollMs) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            heldFolderFd = fd;
            return true;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= kFolderLockWaitMs) break;
        const timespec pause{0, kFolderLockPollMs * 1000000L};
        nanosleep(&pause, nullptr);
    }
    close(fd);
    return false;
}

void PlatUnlockFolder()
{
    if (heldFolderDepth == 0 || --heldFolderDepth > 0) return;
    if (heldFolderFd >= 0) close(heldFolderFd);
    heldFolderFd = -1;
    heldFolder.clear();
}

namespace {

// Removes this user's regular files in folder named as a save's temporary
// of targetName (of any name ending in targetName when anyStem is set).
void RemoveStaleTemporariesIn(const std::string& folder, const std::string& targetName, bool anyStem)
{
    const bool ownLock = heldFolderFd >= 0 && folder == heldFolder;
    const int folderFd =
        ownLock ? fcntl(heldFolderFd, F_DUPFD_CLOEXEC, 0) : open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return;
    // A save in flight (of another copy, or another file of this one) holds
    // the folder shared; its temporary is not stale. Without the lock alone
    // (or on a file system without locks) nothing is removed.
    if (!ownLock && flock(folderFd, LOCK_EX | LOCK_NB) != 0) {
        close(folderFd);
        return;
    }
    DIR* dir = fdopendir(folderFd);
    if (dir == nullptr) {
        close(folderFd);
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsOurTemporaryName(name, targetName, anyStem)) continue;
        struct stat info {};
        if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(info.st_mode) && info.st_uid == geteuid()) stale.push_back(name);
    }
    for (const std::string& name : stale) unlinkat(folderFd, name.c_str(), 0);
    if (ownLock) rewinddir(dir);  // the duplicate shares its offset with the held one
    closedir(dir);                // closes folderFd (a lock held alone stays)
}

}  // namespace
