// Replays in the page: a recording of a game, or one of the runner's key
// scripts, played on the virtual clock with the runner's timing, each frame's
// hash handed to the page. The file is read by the one reader of recordings
// (platform/common/recording), as the desktop's --replay and the runner read
// it, and its events reach the window through the same feeder.
#include <fstream>
#include <sstream>

#include "platform/common/recording.h"
#include "platform/platform.h"
#include "platform/web/web_backend.h"

namespace {

constexpr uint32_t kDefaultStartTick = 100000;  // the runner's

bool replaying = false;
Recording recording;
RecordingFeed feed;
RecordingCheck check;

}  // namespace

bool WebLoadReplay(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream whole;
    whole << in.rdbuf();
    if (!ParseRecording(whole.str(), recording, error)) return false;
    feed.recording = &recording;
    check.recording = &recording;
    replaying = true;
    return true;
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
    if (shown >= 0) {
        // A replay hands the page every frame's hash (window.pelko.hashes),
        // and each hash line of this frame with what it recorded.
        const uint32_t hash = HashFrameFor(recording.format, frame);
        web_frame_hashed(static_cast<int>(shown), hash);
        while (RecordedHashDue(check, shown))
            web_replay_checked(static_cast<int>(shown), recording.hashes[check.nextHash++].hash, hash);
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
