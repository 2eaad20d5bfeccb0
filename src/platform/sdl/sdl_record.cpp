// Recording a game in the window and playing one back: the file is the
// headless runner's key script with a header (version, start tick, starting
// high-score table) and a frame hash every 256 frames (see
// platform/common/recording.h).
#include "platform/sdl/sdl_record.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/common/held_files.h"
#include "platform/common/recording.h"

#ifndef PELKODOG_VERSION
#define PELKODOG_VERSION "unknown"
#endif

namespace {

enum Mode { kOff, kRecording, kReplaying };

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The messages handled after presentation p are frame FrameOfPresentation(p) + 1's.
constexpr auto kFlushPeriod = std::chrono::seconds(1);

Mode mode = kOff;
std::string filePath;
long presentations = 0;
long lastFrame = -1;
// The last frame as presented: its hash line, when it is not one of every
// 256th, is written once the game has ended.
std::array<uint16_t, 176 * 220> lastPixels{};

// The game's clock while recording or replaying: it stands still during a
// frame and moves to the next frame's start at the wait.
uint32_t virtualTick = 0;
uint64_t realFrameStartMs = 0;
bool realClockKnown = false;

// Recording.
std::unique_ptr<std::FILE, FileCloser> output;
const uint8_t* tableSource = nullptr;
bool headerWritten = false;
std::string beforeHeader;  // frame 0's keys arrive before its table is known
std::chrono::steady_clock::time_point lastFlush;
bool recordingFailed = false;

// Replaying.
Recording replay;
RecordingCheck check;
size_t nextEvent = 0;
bool replayDiffered = false;
bool replayQuit = false;  // the player ended it
bool closeSent = false;   // the replay has asked the game to end
long replayHashesChecked = 0;

void Write(const std::string& line)
{
    if (!headerWritten) {
        beforeHeader += line;
        return;
    }
    std::fputs(line.c_str(), output.get());
}

void WriteHeader()
{
    if (headerWritten) return;
    uint8_t table[kRecordedTableBytes] = {};
    if (tableSource != nullptr)
        for (size_t i = 0; i < kRecordedTableBytes; ++i) table[i] = tableSource[i];
    headerWritten = true;
    Write(RecordingHeaderLines(PELKODOG_VERSION, virtualTick, table, kRecordingFormatNewest));
    Write(beforeHeader);
    beforeHeader.clear();
}

bool OpenRecording()
{
    output.reset(std::fopen(filePath.c_str(), "w"));
    lastFlush = std::chrono::steady_clock::now();
    if (output) return true;
    std::fprintf(stderr, "pelkodog: cannot write the recording %s\n", filePath.c_str());
    recordingFailed = true;
    SdlPostToWindow(kMsgClose, 0, 0);
    return false;
}

void EndReplay()
{
    if (closeSent) return;
    closeSent = true;
    SdlPostToWindow(kMsgClose, 0, 0);
}

void PostEventsForFrame(long frame)
{
    const std::vector<ScriptEvent>& events = replay.events;
    while (nextEvent < events.size() && events[nextEvent].frame <= frame) {
        const ScriptEvent& event = events[nextEvent++];
        if (event.frame < frame) continue;
        switch (event.kind) {
        case ScriptKeyDown: SdlPostToWindow(kMsgKeyDown, static_cast<uint16_t>(event.keyCode), 0); break;
        case ScriptKeyUp: SdlPostToWindow(kMsgKeyUp, static_cast<uint16_t>(event.keyCode), 0); break;
        case ScriptClose:
            closeSent = true;
            SdlPostToWindow(kMsgClose, 0, 0);
            break;
        }
    }
}

}  // namespace

bool SdlStartRecording(const char* path, const uint8_t* startingTable)
{
    // The file is only emptied once this copy has its window: a second copy,
    // which hands over to the first and ends, must not clobber the
    // recording the first one may be writing there.
    std::unique_ptr<std::FILE, FileCloser> probe(std::fopen(path, "a"));
    if (!probe) {
        std::fprintf(stderr, "pelkodog: cannot write the recording %s\n", path);
        return false;
    }
    filePath = path;
    tableSource = startingTable;
    virtualTick = PlatGetTickCount();  // the desktop's own count: each game its own random numbers
    mode = kRecording;
    return true;
}

bool SdlStartReplay(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "pelkodog: cannot read the recording %s\n", path);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!ParseRecording(text.str(), replay, error)) {
        std::fprintf(stderr, "pelkodog: %s: %s\n", path, error.c_str());
        return false;
    }
    if (!replay.hasStartTick || !replay.hasHighScores) {
        std::fprintf(stderr, "pelkodog: %s: not a recording (no start-tick or high-scores line)\n", path);
        return false;
    }
    filePath = path;
    virtualTick = replay.startTick;
    check.recording = &replay;
    HoldFileInMemory("highscore.dat", std::vector<uint8_t>(replay.highScores.begin(), replay.highScores.end()));
    mode = kReplaying;
    return true;
}

int SdlFinishRecording(int exitCode)
{
    const Mode finished = mode;
    mode = kOff;
    if (finished == kRecording) {
        if (!output) return recordingFailed ? 2 : exitCode;  // no window of ours, or no file
        WriteHeader();                                       // a game closed while it loaded has no frame 0
        if (lastFrame >= 0 && lastFrame % kRecordingHashPeriod != 0)
            Write(RecordingHashLine(lastFrame, HashFrameFor(kRecordingFormatNewest, lastPixels.data())));
        Write(RecordingFramesRunLine(lastFrame + 1));
        const bool failed = std::ferror(output.get()) != 0;
        const bool closed = std::fclose(output.release()) == 0;
        if (failed || !closed) {
            std::fprintf(stderr, "pelkodog: cannot write the recording %s\n", filePath.c_str());
            return exitCode != 0 ? exitCode : 1;
        }
        return exitCode;
    }
    if (finished == kReplaying) {
        ReleaseHeldFiles();
        if (replayDiffered) return 3;
        std::string problem;
        // Only a replay that ran out by itself must have run the recording's length.
        if (!replayQuit && !PlatQuitPending() && !CheckRecordedEnd(check, lastFrame + 1, problem)) {
            std::fprintf(stderr, "pelkodog: %s: %s\n", filePath.c_str(), problem.c_str());
            return 3;
        }
        std::fprintf(stderr, "pelkodog: %s: %ld frames replayed, %ld frame hashes matched\n", filePath.c_str(),
                     lastFrame + 1, replayHashesChecked);
    }
    return exitCode;
}

bool SdlRecordClockRuns()
{
    return mode != kOff;
}

uint32_t SdlRecordTick()
{
    return virtualTick;
}

uint64_t SdlRecordIdleUntil(uint32_t target, uint64_t nowMs)
{
    if (!realClockKnown) {
        realClockKnown = true;
        realFrameStartMs = nowMs;
    }
    const int32_t remaining = static_cast<int32_t>(target - virtualTick);
    if (remaining <= 0) return nowMs;
    const uint64_t wake = realFrameStartMs + static_cast<uint64_t>(remaining);
    virtualTick = target;
    return wake > nowMs ? wake : nowMs;
}

void SdlRecordFrameBegins(uint64_t nowMs)
{
    // The period runs from the real start of one frame to the next, as the
    // desktop's own clock has it: a late wake-up is not made up.
    realFrameStartMs = nowMs;
    realClockKnown = true;
}

// A frame is hashed only where a hash line is written or checked.
void SdlRecordPresented(const uint16_t* frame)
{
    if (mode == kOff) return;
    const long presentation = presentations++;
    const long frameNumber = FrameOfPresentation(presentation);
    if (frameNumber >= 0) lastFrame = frameNumber;
    if (mode == kRecording) {
        if (presentation == 0 && !OpenRecording()) return;
        if (!output) return;
        if (frameNumber >= 0) std::memcpy(lastPixels.data(), frame, sizeof lastPixels);
        if (frameNumber == 0) WriteHeader();
        if (frameNumber >= 0 && frameNumber % kRecordingHashPeriod == 0)
            Write(RecordingHashLine(frameNumber, HashFrameFor(kRecordingFormatNewest, frame)));
        const auto now = std::chrono::steady_clock::now();
        if (headerWritten && now - lastFlush >= kFlushPeriod) {
            std::fflush(output.get());
            lastFlush = now;
        }
        return;
    }
    if (frameNumber >= 0) {
        if (RecordedHashDue(check, frameNumber)) {
            std::string problem;
            if (!CheckRecordedFrame(check, frameNumber, HashFrameFor(replay.format, frame), problem)) {
                std::fprintf(stderr, "pelkodog: %s: %s\n", filePath.c_str(), problem.c_str());
                replayDiffered = true;
                EndReplay();
                return;
            }
            ++replayHashesChecked;
        }
        if (frameNumber + 1 >= RecordingExtent(replay)) {
            EndReplay();
            return;
        }
    }
    if (presentation >= 1 && !closeSent) PostEventsForFrame(presentation - 1);
}

void SdlRecordDispatched(const PlatMessage& message)
{
    if (mode == kReplaying && message.message == kMsgClose && !closeSent) replayQuit = true;  // the close button
    if (mode != kRecording) return;
    const long frame = FrameOfPresentation(presentations);
    if (message.message == kMsgClose) {
        Write(RecordingEventLine(ScriptEvent{frame, ScriptClose, 0}));
        return;
    }
    if (message.message != kMsgKeyDown && message.message != kMsgKeyUp) return;
    const int16_t code = static_cast<int16_t>(message.wParam & 0xFFFF);
    if (KeyNameForCode(code) == nullptr) return;  // no handset key: the game ignores it too
    Write(RecordingEventLine(ScriptEvent{frame, message.message == kMsgKeyDown ? ScriptKeyDown : ScriptKeyUp, code}));
}

bool SdlReplayRuns()
{
    return mode == kReplaying;
}

bool SdlReplayTakesKey(bool down, int16_t code)
{
    if (mode != kReplaying) return false;
    if (down && code == kKeyCodeA) {
        replayQuit = true;
        EndReplay();
    }
    return true;
}
