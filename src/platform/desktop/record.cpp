// Recording the game in the window: the game is always recorded in memory
// (platform/common/run_record.h); --record copies that to its file, the
// headless runner's key script with a header (version, start tick,
// starting high-score table), the clock's readings where they were not
// paced and a frame hash every 256 frames (see platform/common/recording.h);
// every game that enters the table leaves its run (runs.h). A replay is
// watched in the viewer (viewer.h), whose frames are no game's.
#include "platform/desktop/record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/common/recording.h"
#include "platform/common/run_record.h"
#include "platform/desktop/runs.h"
#include "platform/plat_files.h"
#include "platform/plat_report.h"
#include "platform/sdl/sdl_window.h"

#ifndef PELKODOG_VERSION
#define PELKODOG_VERSION "unknown"
#endif

namespace {

enum Mode { kOff, kRecording, kViewing };

constexpr auto kFlushPeriod = std::chrono::seconds(1);

Mode mode = kOff;
std::string filePath;
long presentations = 0;

// --record: the recording in memory goes out in whole lines once a second,
// so that a kill leaves whole lines; after a failed write (a full disk)
// nothing more is written and the game goes on.
int output = -1;
bool headerWritten = false;
size_t bodyWritten = 0;  // of RunRecordBody()
std::string pending;
std::chrono::steady_clock::time_point lastFlush;
bool recordingFailed = false;  // the file could not be made: the game ends
bool writeFailed = false;      // a write failed: the recording ends there
bool limitTold = false;        // the player was told that later games keep no run

void Write(const std::string& line)
{
    if (!writeFailed) pending += line;
}

// What the recording in memory gained since the last call (nothing before
// frame 0: its keys arrive before its table is known).
void TakeNewLines()
{
    const std::string& header = RunRecordHeader();
    if (header.empty()) return;
    if (!headerWritten) {
        Write(header);
        headerWritten = true;
    }
    const std::string& body = RunRecordBody();
    if (body.size() > bodyWritten) {
        Write(body.substr(bodyWritten));
        bodyWritten = body.size();
    }
}

// Writes what is pending; false (said once, with the reason) when the
// file takes no more.
bool Flush()
{
    size_t done = 0;
    while (!writeFailed && done < pending.size()) {
        const ssize_t put = write(output, pending.data() + done, pending.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put > 0) {
            done += static_cast<size_t>(put);
            continue;
        }
        writeFailed = true;
        PlatReport(filePath + ": cannot write the recording: " + std::strerror(put < 0 ? errno : ENOSPC) +
                   "; the recording is cut short near frame " + std::to_string(RunRecordLastFrame()) +
                   ", the game goes on");
    }
    pending.clear();
    return !writeFailed;
}

// Why a recording cannot be made at path; "" when it can (nothing is made).
std::string RecordingRefusal(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0) return "already exists; a recording never replaces a file";
    if (errno != ENOENT) return std::strerror(errno);
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (stat(folder.c_str(), &info) != 0) return "no folder " + folder;
    if (!S_ISDIR(info.st_mode)) return folder + " is not a folder";
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return std::string("cannot make files in ") + folder + ": " + std::strerror(errno);
    return std::string();
}

// Makes the recording: a new file, never one already there nor a link.
bool OpenRecording()
{
    do {
        output = open(filePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    } while (output < 0 && errno == EINTR);
    lastFlush = std::chrono::steady_clock::now();
    if (output >= 0) return true;
    PlatReport(filePath + ": cannot write the recording: " +
               (errno == EEXIST ? std::string("already exists; a recording never replaces a file")
                                : std::string(std::strerror(errno))));
    recordingFailed = true;
    SdlPostToWindow(kMsgClose, 0, 0);
    return false;
}

}  // namespace

void SdlStartViewing()
{
    mode = kViewing;
}

void SdlSetUpRecorder(const uint8_t* table)
{
    RunRecordSetup(PELKODOG_VERSION, table);
    limitTold = false;
}

bool SdlStartRecording(const char* path)
{
    // The file is only made once this copy has its window: a second copy,
    // which hands over to the first and ends, leaves no file behind.
    const std::string refusal = RecordingRefusal(path);
    if (!refusal.empty()) {
        PlatReport(std::string(path) + ": cannot write the recording: " + refusal);
        return false;
    }
    filePath = path;
    mode = kRecording;
    return true;
}

int SdlFinishRecording(int exitCode)
{
    const Mode finished = mode;
    mode = kOff;
    if (finished == kRecording) {
        if (output < 0) return recordingFailed ? 2 : exitCode;  // no window of ours, or no file
        RunRecordEnsureHeader();                                // a game closed while it loaded has no frame 0
        TakeNewLines();
        if (RunRecordStopped())
            PlatReport(filePath + ": the recording stopped growing at " + std::to_string(kRunRecordLimit) +
                       " bytes; it ends there");
        else
            Write(RunRecordEnding());
        bool ok = Flush();
        if (close(output) != 0 && ok) {
            ok = false;
            PlatReport(filePath + ": cannot write the recording: " + std::strerror(errno));
        }
        output = -1;
        if (!ok) return exitCode != 0 ? exitCode : 1;
        return exitCode;
    }
    return exitCode;
}

// Every presentation of the game's frame goes to the recording in memory.
void SdlRecordPresented(const uint16_t* frame)
{
    if (mode == kViewing) return;  // the viewer's frames are no game's
    const long presentation = presentations++;
    RunRecordPresented(frame);
    std::string runText;
    RunClaim claim;
    if (RunRecordTakeRun(runText, claim)) SdlKeepRun(RunRecordTablePath(), runText, claim);
    // Said once, on stderr and over the picture, as the page says it.
    if (RunRecordStopped() && !limitTold) {
        limitTold = true;
        PlatReport("the game has recorded as much as it keeps: later games keep no run");
    }
    if (mode != kRecording) return;
    if (presentation == 0 && !OpenRecording()) return;
    if (output < 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastFlush >= kFlushPeriod) {
        TakeNewLines();
        Flush();
        lastFlush = now;
    }
}

void SdlRecordDispatched(const PlatMessage& message)
{
    if (mode == kViewing) return;
    if (message.message == kMsgClose) return RunRecordClose();
    if (message.message != kMsgKeyDown && message.message != kMsgKeyUp) return;
    RunRecordKey(message.message == kMsgKeyDown, static_cast<int16_t>(message.wParam & 0xFFFF));
}

bool SdlReplayRuns()
{
    return mode == kViewing;
}
