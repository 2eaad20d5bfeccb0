// Replays in the page: a recording of a game, or one of the runner's key
// scripts, played on the virtual clock with the runner's timing, each frame's
// hash handed to the page. The file is read as the desktop and the runner
// read it: through the outside-file reader (at most 4 MB) and the recording
// reader, whose start tick, table, format and hash lines are the ones used.
// The page is told the verdict: every hash line matched, the first frame
// that differs, or a recording that goes on past the game's end.
#include <string>
#include <vector>

#include "platform/common/recording.h"
#include "platform/plat_files.h"
#include "platform/platform.h"
#include "platform/web/web_backend.h"

namespace {

constexpr uint32_t kDefaultStartTick = 100000;  // the runner's

bool replaying = false;
Recording replay;
size_t nextEvent = 0;
size_t nextCheck = 0;
long lastShown = -1;  // the last frame presented
size_t checksMatched = 0;
bool differed = false;

}  // namespace

bool WebLoadReplay(const std::string& path, std::string& error)
{
    std::string text;
    std::string reason;
    const PlatWholeRead read = PlatReadWholeFile(path, kOutsideFileLimit, &text, &reason);
    if (read != kWholeReadDone) {
        error = "cannot read the recording: " + (read == kWholeReadMissing ? std::string("no such file") : reason);
        return false;
    }
    if (!ParseRecording(text, replay, error)) return false;
    const std::string cut = RecordingCutNote(replay);
    if (!cut.empty()) web_replay_note(cut.c_str());
    replaying = true;
    return true;
}

void WebForgetReplay()
{
    replaying = false;
    replay = Recording();
    nextEvent = 0;
    nextCheck = 0;
    lastShown = -1;
    checksMatched = 0;
    differed = false;
}

bool WebReplaying()
{
    return replaying;
}

uint32_t WebReplayStartTick()
{
    return replay.hasStartTick ? replay.startTick : kDefaultStartTick;
}

bool WebReplayHasTable()
{
    return replay.hasHighScores;
}

const uint8_t* WebReplayTable()
{
    return replay.highScores.data();
}

int WebReplayFormat()
{
    return replay.format;
}

void WebReplayPresented(int presentation, const uint16_t* frame)
{
    if (presentation < 1) return;
    const long shown = FrameOfPresentation(presentation);  // -1: the loading screen
    // A replay hands the page every frame's hash (window.pelko.hashes).
    WebReplayFrameShown(shown, shown >= 0 ? HashFrameFor(replay.format, frame) : 0);
}

void WebReplayFrameShown(long shown, uint32_t hash)
{
    if (shown >= 0) web_frame_hashed(static_cast<int>(shown), hash);
    if (shown >= 0) lastShown = shown;
    const std::vector<RecordedHash>& checks = replay.hashes;
    while (shown >= 0 && nextCheck < checks.size() && checks[nextCheck].frame <= shown) {
        const RecordedHash& check = checks[nextCheck++];
        if (check.frame != shown) continue;
        web_replay_checked(static_cast<int>(shown), check.hash, hash);
        if (differed) continue;
        if (check.hash != hash) {
            differed = true;
            const std::string problem = "frame " + std::to_string(shown) + " differs from the recording (hash " +
                                        std::to_string(hash) + ", recorded " + std::to_string(check.hash) + ")";
            web_replay_verdict(0, problem.c_str());
            continue;
        }
        ++checksMatched;
        if (nextCheck == checks.size()) {
            const std::string matched = "every frame hash matched (" + std::to_string(checksMatched) +
                                        " hash lines, to frame " + std::to_string(shown) + ")";
            web_replay_verdict(1, matched.c_str());
        }
    }
    // The pump after this presentation hands the events of the next frame
    // to the window, as the runner does.
    const long next = shown + 1;
    const std::vector<ScriptEvent>& events = replay.events;
    while (nextEvent < events.size() && events[nextEvent].frame <= next) {
        const ScriptEvent& event = events[nextEvent++];
        if (event.frame < next) continue;
        switch (event.kind) {
        case ScriptKeyDown: WebPostToWindow(kMsgKeyDown, static_cast<uint16_t>(event.keyCode), 0); break;
        case ScriptKeyUp: WebPostToWindow(kMsgKeyUp, static_cast<uint16_t>(event.keyCode), 0); break;
        case ScriptClose: WebPostToWindow(kMsgClose, 0, 0); break;
        }
    }
}

void WebReplayStopped(const std::string& problem)
{
    if (!replaying || differed) return;
    differed = true;
    web_replay_refused(problem.c_str());
    web_replay_verdict(0, problem.c_str());
}

void WebReplayEnded()
{
    if (!replaying || differed) return;
    const long framesRun = lastShown + 1;
    RecordingCheck check;
    check.recording = &replay;
    check.nextHash = nextCheck;
    std::string problem;
    if (!CheckRecordedEnd(check, framesRun, problem)) {
        web_replay_verdict(0, problem.c_str());
        return;
    }
    const std::string verdict =
        replay.hashes.empty() ? std::to_string(framesRun) + " frames replayed; it holds no frame hashes to check"
                       : "every frame hash matched (" + std::to_string(checksMatched) + " hash lines in " +
                             std::to_string(framesRun) + " frames)";
    web_replay_verdict(1, verdict.c_str());
}
