// Replays in the page: a recording of a game, or one of the runner's key
// scripts, played on the virtual clock with the runner's timing, each frame's
// hash handed to the page. The file is read as the desktop's --replay and the
// runner read it: through the outside-file reader (at most 4 MB) and the one
// reader of recordings (platform/common/recording), and its events reach the
// window through the same feeder. The page is told the verdict: every hash
// line matched, the first frame that differs, or a recording that goes on
// past the game's end.
#include <string>

#include "platform/common/recording.h"
#include "platform/plat_files.h"
#include "platform/platform.h"
#include "platform/web/web_backend.h"

namespace {

constexpr uint32_t kDefaultStartTick = 100000;  // the runner's

bool replaying = false;
Recording recording;
RecordingFeed feed;
RecordingCheck check;
long lastShown = -1;  // the last frame presented
size_t hashesMatched = 0;
bool differed = false;  // a frame differed, or the replay was stopped: the verdict is given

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
    if (!ParseRecording(text, recording, error)) return false;
    const std::string cut = RecordingCutNote(recording);
    if (!cut.empty()) web_replay_note(cut.c_str());
    feed.recording = &recording;
    check.recording = &recording;
    // A run that starts at a game plays on from where that game started.
    OfferRecordedGameStart(recording);
    replaying = true;
    return true;
}

void WebForgetReplay()
{
    replaying = false;
    recording = Recording();
    feed = RecordingFeed();
    check = RecordingCheck();
    lastShown = -1;
    hashesMatched = 0;
    differed = false;
}

bool WebReplaying()
{
    return replaying;
}

uint32_t WebReplayStartTick()
{
    return recording.hasStartTick ? recording.startTick : kDefaultStartTick;
}

bool WebReplayHasTable()
{
    return recording.hasHighScores;
}

const uint8_t* WebReplayTable()
{
    return recording.highScores.data();
}

int WebReplayFormat()
{
    return recording.format;
}

void WebReplayPresented(int presentation, const uint16_t* frame)
{
    if (presentation < 1) return;
    const long shown = FrameOfPresentation(presentation);  // -1: the loading screen
    // A replay hands the page every frame's hash (window.pelko.hashes).
    WebReplayFrameShown(shown, shown >= 0 ? HashFrameFor(recording.format, frame) : 0);
}

void WebReplayFrameShown(long shown, uint32_t hash)
{
    if (shown >= 0) {
        lastShown = shown;
        web_frame_hashed(static_cast<int>(shown), hash);
        // Each hash line of this frame with what it recorded; the first that
        // differs is the verdict.
        while (RecordedHashDue(check, shown)) {
            const uint32_t recorded = recording.hashes[check.nextHash++].hash;
            web_replay_checked(static_cast<int>(shown), recorded, hash);
            if (differed) continue;
            if (recorded != hash) {
                differed = true;
                const std::string problem = "frame " + std::to_string(shown) + " differs from the recording (hash " +
                                            std::to_string(hash) + ", recorded " + std::to_string(recorded) + ")";
                web_replay_verdict(0, problem.c_str());
                continue;
            }
            ++hashesMatched;
            if (check.nextHash == recording.hashes.size()) {
                const std::string matched = "every frame hash matched (" + std::to_string(hashesMatched) +
                                            " hash lines, to frame " + std::to_string(shown) + ")";
                web_replay_verdict(1, matched.c_str());
            }
        }
    }
    // The pump after this presentation hands the events of the next frame
    // to the window, as the runner does.
    PlatMessage message;
    while (TakeRecordedMessage(feed, shown + 1, message)) {
        // A tick line sets the clock the next frame starts at.
        if (message.message == kMsgRecordedTick)
            WebSetReplayTick(static_cast<uint32_t>(message.wParam));
        else
            WebPostToWindow(message.message, message.wParam, message.lParam);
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
    std::string problem;
    if (!CheckRecordedEnd(check, framesRun, problem)) {
        web_replay_verdict(0, problem.c_str());
        return;
    }
    const std::string verdict = recording.hashes.empty()
                                    ? std::to_string(framesRun) + " frames replayed; it holds no frame hashes to check"
                                    : "every frame hash matched (" + std::to_string(hashesMatched) + " hash lines in " +
                                          std::to_string(framesRun) + " frames)";
    web_replay_verdict(1, verdict.c_str());
}
