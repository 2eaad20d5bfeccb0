// Fuzzes the page's replays as the web backend runs them: the input is put
// in a file (in memory, reached by its /proc path), loaded by WebLoadReplay
// through the shared outside-file reader, and played frame by frame with the
// window's messages and the page's calls caught here. The same text is read
// by the recording reader the desktop and the runner use, and the page must
// agree with it: the same start tick, table and format, exactly its key
// messages and clock readings at their frames, its hash lines checked in order, and one verdict
// that says what happened (the frames' hashes are made to match the
// recording's, but for one hash line picked by the input, which must then be
// named as the first frame that differs).
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/recording.h"
#include "platform/web/web_backend.h"

namespace {

// Frames played at most: a key script may name frames far apart, and the
// checks do not need the long waits between them.
constexpr long kMostFrames = 20000;

int memoryFile = -1;
std::string memoryPath;

struct Message {
    long frame;
    uint32_t message;
    uintptr_t key;
};

long playing = -2;  // the frame being shown: its hash lines and the next frame's keys
std::vector<Message> posted;
std::vector<long> checkedFrames;
std::vector<std::string> verdicts;
std::vector<bool> verdictsOk;
long hashedFrames = 0;

// A failed check names its line before it stops the target.
void CheckAt(bool good, int line)
{
    if (good) return;
    std::fprintf(stderr, "web_replay_fuzz.cpp:%d: check failed\n", line);
    std::abort();
}
#define Check(good) CheckAt((good), __LINE__)

bool Printable(const std::string& text)
{
    if (text.empty() || text.size() > 600) return false;
    for (char c : text)
        if (c < 0x20 || c >= 0x7F) return false;
    return true;
}

}  // namespace

// --- the page's side and the window, as the web backend calls them ----------

void web_frame_hashed(int frame, uint32_t)
{
    Check(frame == playing);
    ++hashedFrames;
}

void web_replay_checked(int frame, uint32_t, uint32_t)
{
    Check(frame == playing);
    checkedFrames.push_back(frame);
}

void web_replay_verdict(int ok, const char* text)
{
    Check(verdictsOk.empty() || verdictsOk.back());  // nothing after a failure
    Check(Printable(text));
    verdicts.emplace_back(text);
    verdictsOk.push_back(ok != 0);
}

void web_replay_note(const char* text)
{
    Check(Printable(text));
}

void web_replay_refused(const char* text)
{
    Check(Printable(text));
}

void WebSetReplayTick(uint32_t tick)
{
    posted.push_back(Message{playing + 1, kMsgRecordedTick, tick});
}

void WebPostToWindow(uint32_t message, uintptr_t wParam, intptr_t)
{
    Check(message == kMsgKeyDown || message == kMsgKeyUp || message == kMsgClose);
    if (message != kMsgClose) Check(KeyNameForCode(static_cast<int16_t>(wParam)) != nullptr);
    posted.push_back(Message{playing + 1, message, message == kMsgClose ? 0 : wParam});
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (memoryFile < 0) {
        memoryFile = memfd_create("replay.keys", MFD_CLOEXEC);
        Check(memoryFile >= 0);
        memoryPath = "/proc/self/fd/" + std::to_string(memoryFile);
    }
    Check(ftruncate(memoryFile, 0) == 0);
    size_t done = 0;
    while (done < size) {
        const ssize_t put = pwrite(memoryFile, data + done, size - done, static_cast<off_t>(done));
        Check(put > 0);
        done += static_cast<size_t>(put);
    }
    WebForgetReplay();
    playing = -2;
    posted.clear();
    checkedFrames.clear();
    verdicts.clear();
    verdictsOk.clear();
    hashedFrames = 0;

    const std::string text(reinterpret_cast<const char*>(data), size);
    Recording recording;
    std::string shared;
    const bool parsed = ParseRecording(text, recording, shared);
    std::string error;
    const bool loaded = WebLoadReplay(memoryPath, error);
    Check(loaded == parsed);
    if (!loaded) {
        Check(error == shared && Printable(error));
        Check(!WebReplaying());
        return 0;
    }
    Check(WebReplaying());
    Check(WebReplayFormat() == recording.format);
    Check(WebReplayStartTick() == (recording.hasStartTick ? recording.startTick : 100000u));
    Check(WebReplayHasTable() == recording.hasHighScores);
    if (recording.hasHighScores)
        Check(std::memcmp(WebReplayTable(), recording.highScores.data(), kRecordedTableBytes) == 0);

    // Play the recording's length (or up to the bound), every frame with the
    // hash of its first hash line, but for the line picked, whose frame gets
    // another hash.
    const long frames = std::min(RecordingExtent(recording), kMostFrames);
    const size_t picked = size == 0 ? 0 : data[size - 1] % (recording.hashes.size() + 1);
    auto Supplied = [&](long frame) {
        uint32_t hash = 0;
        bool found = false;
        for (size_t i = 0; i < recording.hashes.size(); ++i) {
            if (recording.hashes[i].frame != frame) continue;
            if (!found) hash = recording.hashes[i].hash;
            found = true;
            if (i + 1 == picked) hash = recording.hashes[i].hash ^ 1;
        }
        return hash;
    };
    for (playing = -1; playing < frames; ++playing) WebReplayFrameShown(playing, playing >= 0 ? Supplied(playing) : 0);
    WebReplayEnded();
    Check(hashedFrames == frames);

    // Exactly the recording's key messages, at their frames, for the frames
    // played: a run that starts at a game first gets the keys it started with.
    std::vector<Message> expected;
    std::vector<ScriptEvent> events;
    if (recording.hasGameStart) events = GameStartKeyEvents(recording.gameStart);
    events.insert(events.end(), recording.events.begin(), recording.events.end());
    for (const ScriptEvent& event : events) {
        if (event.frame > frames) break;
        uint32_t message = kMsgClose;
        uintptr_t value = 0;
        switch (event.kind) {
        case ScriptKeyDown:
            message = kMsgKeyDown;
            value = static_cast<uintptr_t>(event.keyCode);
            break;
        case ScriptKeyUp:
            message = kMsgKeyUp;
            value = static_cast<uintptr_t>(event.keyCode);
            break;
        case ScriptClose: break;
        case ScriptTick:
            message = kMsgRecordedTick;
            value = event.tick;
            break;
        }
        expected.push_back(Message{event.frame, message, value});
    }
    Check(posted.size() == expected.size());
    for (size_t i = 0; i < posted.size(); ++i)
        Check(posted[i].frame == expected[i].frame && posted[i].message == expected[i].message &&
              posted[i].key == expected[i].key);

    // Every hash line of the frames played checked in order; the first that
    // differs from its frame's hash is the verdict.
    std::vector<long> lines;
    long differing = -1;
    for (const RecordedHash& hash : recording.hashes) {
        if (hash.frame >= frames) continue;
        lines.push_back(hash.frame);
        if (differing < 0 && hash.hash != Supplied(hash.frame)) differing = hash.frame;
    }
    Check(checkedFrames == lines);

    // The verdict: the differing frame; else the recording going on past the
    // game's end; else every hash matched.
    Check(!verdicts.empty());
    const std::string& last = verdicts.back();
    if (differing >= 0) {
        Check(!verdictsOk.back());
        Check(last.compare(0, std::to_string(differing).size() + 6, "frame " + std::to_string(differing)) == 0);
        Check(last.find(" differs from the recording") != std::string::npos);
    } else {
        const bool pastEnd = !recording.hashes.empty() && recording.hashes.back().frame >= frames;
        const bool otherLength = recording.framesRun >= 0 && recording.framesRun != frames;
        Check(verdictsOk.back() == (!pastEnd && !otherLength));
    }
    return 0;
}
