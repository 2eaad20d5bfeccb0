// Screenshots: the game's last presented frame (never the pause picture),
// enlarged to the window's whole scale, into $XDG_PICTURES_DIR, else
// ~/Pictures, else the game's data folder, under a name that never
// overwrites an earlier one. F12 only copies the frame; enlarging, encoding
// and writing happen on a worker thread of their own, so the game keeps its
// pace. Each file is written as a temporary beside its name and then given
// the first free name without replacing anything there (a link or a file
// planted at a name, or swapped in while the file is written, is passed
// over); a shot that fails leaves nothing behind and says why.
#include "platform/desktop/screenshot.h"
#include "platform/plat_display.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/common/excerpt.h"
#include "platform/common/folders.h"
#include "platform/common/png_writer.h"
#include "platform/desktop/notice.h"
#include "platform/plat_files.h"
#include "platform/plat_folders.h"
#include "platform/plat_report.h"
#include "platform/sdl/sdl_desktop_fit.h"
#include "platform/sdl/sdl_display.h"

namespace {

constexpr int kShotFramePixels = kPictureWidth * kPictureHeight;
constexpr int kLastShotNumber = 999;  // pelkodog-STAMP-999.png
// A real user-dirs.dirs is a few hundred bytes.
constexpr int64_t kUserDirsLimit = 64 * 1024;
// Shots waiting for the worker, each a copy of the frame.
constexpr size_t kMaxPendingShots = 8;
// How long the program's end waits for the shots still being written.
constexpr auto kFinishWait = std::chrono::seconds(5);

// Makes path and the folders above it; true when it is a folder afterwards.
bool MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
    mkdir(path.c_str(), 0755);
    return IsFolder(path);
}

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string ScreenshotFolder()
{
    const std::string home = Environment("HOME");
    const std::string config = XdgFolder("XDG_CONFIG_HOME", ".config");
    if (!config.empty()) {
        const std::string pictures = PicturesDirFromUserDirs(ReadUserDirsFile(config + "/user-dirs.dirs"), home);
        if (IsFolder(pictures)) return pictures;
    }
    if (!home.empty() && IsFolder(home + "/Pictures")) return home + "/Pictures";
    const std::string data = PlatUserDataFolder();
    if (!data.empty() && MakeFolders(data)) return data;
    return "";
}

// The whole scale the window shows the frame at, at least 2.
int ShotScale()
{
    int width = 0;
    int height = 0;
    SdlWindowSize(&width, &height);
    const int scale = std::min(width / kPictureWidth, height / kPictureHeight);
    return scale < 2 ? 2 : scale;
}

bool WriteAllTo(int fd, const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return false;
        if (put == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

// Creates name in folderFd as a new file (never through a link, never over
// anything) and writes bytes into it, flushed; removes it again when that
// fails. 0, or the errno of the failure (EEXIST: the name is taken).
int WriteNewFile(int folderFd, const std::string& name, const std::vector<uint8_t>& bytes)
{
    const int fd =
        openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    bool ok = WriteAllTo(fd, bytes) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok) return 0;
    unlinkat(folderFd, name.c_str(), 0);
    return error;
}

// A name for the temporary that no screenshot has: hidden, and unlikely to
// be taken (an O_EXCL create decides).
std::string TemporaryName()
{
    static std::atomic<unsigned> counter{0};
    const unsigned long long stamp =
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char name[96];
    std::snprintf(name, sizeof name, ".pelkodog-shot-%d-%u-%llx.part", static_cast<int>(getpid()), counter++,
                  stamp & 0xFFFFFFFFFFull);
    return name;
}

bool CannotLink(int error)
{
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EXDEV || error == EMLINK ||
           error == ENOSYS;
}

struct ShotJob {
    std::string folder;
    std::tm when{};
    int scale = 2;
    std::vector<uint16_t> frame;
};

// The worker's state: made once and never destroyed, so that the worker may
// still run while the program ends.
struct ShotQueue {
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<ShotJob> jobs;
    bool workerRunning = false;
    bool finishRegistered = false;
};

ShotQueue& Queue()
{
    static ShotQueue* queue = new ShotQueue();
    return *queue;
}

void Say(const std::string& line)
{
    // One call, so that a line from the worker never mixes with another.
    std::fprintf(stderr, "pelkodog: %s\n", EscapedLine(line).c_str());
    SdlShowNotice(ScreenshotNotice(line));  // for the player who sees no stderr
}

void RunShotWorker()
{
    ShotQueue& queue = Queue();
    for (;;) {
        ShotJob job;
        {
            std::lock_guard<std::mutex> lock(queue.mutex);
            if (queue.jobs.empty()) {
                queue.workerRunning = false;
                queue.idle.notify_all();
                return;
            }
            job = std::move(queue.jobs.front());
            queue.jobs.pop_front();
        }
        const std::vector<uint32_t> argb = ScaleFrameToArgb(job.frame.data(), job.scale);
        const std::vector<uint8_t> png = EncodePng(kPictureWidth * job.scale, kPictureHeight * job.scale, argb.data());
        Say(png.empty() ? "screenshot not saved: the PNG encoder failed (out of memory?)"
                        : StoreScreenshot(job.folder, job.when, png));
    }
}

void FinishAtExit()
{
    SdlFinishScreenshots();
}

}  // namespace

std::string ScreenshotNotice(const std::string& line)
{
    const std::string saved = "screenshot saved to ";
    if (line.compare(0, saved.size(), saved) == 0) {
        const std::string path = line.substr(saved.size());
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos && slash > 0)
            return "Screenshot " + path.substr(slash + 1) + " saved in " + ShortPath(path.substr(0, slash));
    }
    return NoticeOfLine(line);
}

std::string ReadUserDirsFile(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return "";  // missing: no setting, no message
    const int64_t size = PlatRegularFileSize(path);
    if (size == 0) return "";
    if (size > kUserDirsLimit) {
        PlatReportOnce("cannot read " + path + ": larger than the limit of " + std::to_string(kUserDirsLimit / 1024) +
                       " kB");
        return "";
    }
    const PlatFile file = PlatOpenForRead(path);
    if (file == kInvalidFile) return "";
    std::string text(static_cast<size_t>(kUserDirsLimit) + 1, '\0');
    text.resize(PlatReadFile(file, &text[0], text.size()));
    PlatCloseFile(file);
    if (text.size() > static_cast<size_t>(kUserDirsLimit)) {
        PlatReportOnce("cannot read " + path + ": larger than the limit of " + std::to_string(kUserDirsLimit / 1024) +
                       " kB");
        return "";
    }
    return text;
}

std::string PicturesDirFromUserDirs(const std::string& userDirs, const std::string& home)
{
    std::istringstream lines(userDirs);
    std::string line;
    std::string found;
    while (std::getline(lines, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, 17, "XDG_PICTURES_DIR=") != 0) continue;
        std::string value = line.substr(start + 17);
        // The value is quoted: "$HOME/Pictures" or "/an/absolute/path".
        const size_t open = value.find('"');
        const size_t close = value.rfind('"');
        if (open == std::string::npos || close == open) continue;
        value = value.substr(open + 1, close - open - 1);
        if (value.compare(0, 5, "$HOME") == 0) {
            if (home.empty()) continue;
            value = home + value.substr(5);
        } else if (value.empty() || value[0] != '/') {
            continue;
        }
        found = value;  // the last setting wins
    }
    return found;
}

std::string ScreenshotName(const std::tm& when, int number)
{
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &when);
    std::string name = std::string("pelkodog-") + stamp;
    if (number >= 2) name += "-" + std::to_string(number);
    return name + ".png";
}

std::vector<uint32_t> ScaleFrameToArgb(const uint16_t* frame, int scale)
{
    const int width = kPictureWidth * scale;
    std::vector<uint32_t> argb(static_cast<size_t>(width) * kPictureHeight * scale);
    for (int y = 0; y < kPictureHeight * scale; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t p = frame[(y / scale) * kPictureWidth + x / scale];
            const uint32_t r = (p >> 11) & 0x1F;
            const uint32_t g = (p >> 5) & 0x3F;
            const uint32_t b = p & 0x1F;
            argb[static_cast<size_t>(y) * width + x] =
                0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
        }
    }
    return argb;
}

std::string StoreScreenshot(const std::string& folder, const std::tm& when, const std::vector<uint8_t>& png)
{
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return "screenshot not saved: cannot open the folder " + folder + ": " + std::strerror(errno);
    std::string line;
    // The whole picture goes into a temporary first: a full disk or a kill
    // never leaves a torn PNG under a screenshot's name.
    std::string temporary;
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        temporary = TemporaryName();
        error = WriteNewFile(folderFd, temporary, png);
    }
    const std::string first = folder + "/" + ScreenshotName(when, 1);
    if (error != 0) {
        line = "screenshot not saved: cannot write " + first + ": " + std::strerror(error);
        close(folderFd);
        return line;
    }
    // The first free name takes it; renameat2 and link both refuse a name
    // that is there (a file, a folder, a link, even a dangling one). Where
    // the file system has neither, the picture is written under the name
    // directly, created as new.
    enum { kRename, kLink, kDirect } how = kRename;
    for (int number = 1; number <= kLastShotNumber && line.empty(); ++number) {
        const std::string name = ScreenshotName(when, number);
        int result = -1;
        if (how == kRename) {
            result = renameat2(folderFd, temporary.c_str(), folderFd, name.c_str(), RENAME_NOREPLACE);
            if (result != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) how = kLink;
        }
        if (how == kLink) {
            result = linkat(folderFd, temporary.c_str(), folderFd, name.c_str(), 0);
            if (result == 0) unlinkat(folderFd, temporary.c_str(), 0);
            if (result != 0 && CannotLink(errno)) {
                how = kDirect;
                unlinkat(folderFd, temporary.c_str(), 0);
            }
        }
        if (how == kDirect) {
            errno = WriteNewFile(folderFd, name, png);
            result = errno == 0 ? 0 : -1;
        }
        if (result == 0) {
            line = "screenshot saved to " + folder + "/" + name;
        } else if (errno != EEXIST) {
            line = "screenshot not saved: cannot write " + folder + "/" + name + ": " + std::strerror(errno);
        }
    }
    if (line.empty())
        line = "screenshot not saved: every name from " + first + " to -" + std::to_string(kLastShotNumber) +
               ".png is taken";
    if (how != kDirect) unlinkat(folderFd, temporary.c_str(), 0);  // gone already when it was placed
    close(folderFd);
    return line;
}

void SdlSaveScreenshot()
{
    const std::string folder = ScreenshotFolder();
    if (folder.empty()) {
        Say("screenshot not saved: no folder for it (HOME is not set)");
        return;
    }
    ShotJob job;
    job.folder = folder;
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &job.when);
    job.scale = ShotScale();
    const uint16_t* frame = SdlGameFramePixels();
    job.frame.assign(frame, frame + kShotFramePixels);

    ShotQueue& queue = Queue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    if (queue.jobs.size() >= kMaxPendingShots) {
        Say("screenshot not saved: " + std::to_string(queue.jobs.size()) + " earlier ones are still being written");
        return;
    }
    queue.jobs.push_back(std::move(job));
    if (queue.workerRunning) return;
    if (!queue.finishRegistered) queue.finishRegistered = std::atexit(FinishAtExit) == 0;
    try {
        std::thread(RunShotWorker).detach();
        queue.workerRunning = true;
    } catch (const std::system_error& error) {
        queue.jobs.pop_back();
        Say(std::string("screenshot not saved: no thread to write it: ") + error.what());
    }
}

void SdlFinishScreenshots()
{
    ShotQueue& queue = Queue();
    std::unique_lock<std::mutex> lock(queue.mutex);
    if (!queue.idle.wait_for(lock, kFinishWait, [&] { return !queue.workerRunning; }))
        Say("screenshot not saved: still being written as the game ends");
}
