// The replay viewer: frames from the headless runner, shown at the chosen
// pace in the game's window, with the viewer's own keys. Seeking starts a
// new runner that replays the game from its start at full speed (some
// hundred thousand frames a second) and streams from the frame sought.
#include "platform/desktop/viewer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/excerpt.h"
#include "platform/common/folders.h"
#include "platform/common/overlay_font.h"
#include "platform/common/recording.h"
#include "platform/desktop/notice.h"
#include "platform/desktop/process.h"
#include "platform/desktop/record.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_window.h"

namespace {

constexpr size_t kFrameBytes = 2 * kPictureWidth * kPictureHeight;
constexpr size_t kHeadBytes = 8;
constexpr long kSeekFrames = 161;  // 5 seconds of frames 31 ms apart
constexpr int kNormalSpeed = 1;    // index of 1x in kViewerSpeeds

struct Viewer {
    std::string path;
    std::string runner;
    std::string dataFolder;
    Recording recording;
    long total = 0;  // frames the replay runs
    pid_t child = -1;
    int stream = -1;
    long shown = -1;  // the frame on the screen
    std::array<uint16_t, kPictureWidth * kPictureHeight> pixels{};
    std::array<uint16_t, kPictureWidth * kPictureHeight> overlay{};
    int speed = kNormalSpeed;
    bool paused = false;
    bool step = false;
    bool quit = false;   // the player ended it
    bool ended = false;  // the stream ended by itself
    int exitCode = 0;
    double dueMs = 0;                // when the next frame is shown
    std::vector<std::string> clips;  // bark, click, die: the WAV files' bytes
};

Viewer viewer;

double NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

void SleepMs(double ms)
{
    if (ms <= 0) return;
    timespec wait{};
    wait.tv_sec = static_cast<time_t>(ms / 1000);
    wait.tv_nsec = static_cast<long>((ms - wait.tv_sec * 1000.0) * 1e6);
    nanosleep(&wait, nullptr);
}

void StopChild()
{
    if (viewer.stream >= 0) close(viewer.stream);
    viewer.stream = -1;
    if (viewer.child <= 0) return;
    kill(viewer.child, SIGTERM);
    int status = 0;
    while (waitpid(viewer.child, &status, 0) < 0 && errno == EINTR) {
    }
    viewer.child = -1;
}

// A runner that replays the game from its start and streams from frame on.
bool StartChild(long from)
{
    StopChild();
    std::vector<std::string> words = {viewer.runner};
    if (!viewer.dataFolder.empty()) words.insert(words.end(), {"--data", viewer.dataFolder});
    words.insert(words.end(), {"--keys", viewer.path, "--stream-from", std::to_string(from)});
    int out = -1;
    const pid_t child = StartChildProgram(words, &out);
    if (child < 0) return false;
    viewer.child = child;
    viewer.stream = out;
    return true;
}

bool ReadAll(void* into, size_t size)
{
    uint8_t* at = static_cast<uint8_t*>(into);
    while (size > 0) {
        const ssize_t got = read(viewer.stream, at, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// The stream ended: the runner's exit says whether the game followed the
// recording to its end.
void EndOfStream()
{
    int status = 0;
    if (viewer.stream >= 0) close(viewer.stream);
    viewer.stream = -1;
    while (viewer.child > 0 && waitpid(viewer.child, &status, 0) < 0 && errno == EINTR) {
    }
    viewer.child = -1;
    viewer.ended = true;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 2;
    if (code != 0) viewer.exitCode = code == 3 ? 3 : 2;
}

void Show(const uint16_t* picture)
{
    uint16_t* display = static_cast<uint16_t*>(PlatBeginDraw());
    if (display != nullptr) std::memcpy(display, picture, kFrameBytes);
    PlatEndDraw();
}

void ShowPaused()
{
    DrawViewerOverlay(viewer.pixels.data(), viewer.overlay.data(), viewer.shown, viewer.total,
                      kViewerSpeeds[viewer.speed]);
    SdlPresentPicture(viewer.overlay.data());
}

void PlayClips(uint8_t clips)
{
    if (viewer.speed != kNormalSpeed) return;  // sound only at the game's own pace
    for (int i = 2; i >= 0; --i) {
        const std::string& clip = viewer.clips[static_cast<size_t>(i)];
        if ((clips >> i & 1) && !clip.empty()) {
            PlatPlaySound(clip.data(), clip.size());
            return;
        }
    }
}

// The next frame from the stream onto the screen; false when it ended.
bool NextFrame()
{
    uint8_t head[kHeadBytes];
    if (viewer.stream < 0 || !ReadAll(head, sizeof head) || !ReadAll(viewer.pixels.data(), kFrameBytes)) {
        EndOfStream();
        return false;
    }
    viewer.shown = static_cast<long>(head[0] | head[1] << 8 | head[2] << 16 | static_cast<uint32_t>(head[3]) << 24);
    PlayClips(head[4]);
    Show(viewer.pixels.data());
    if (viewer.paused) ShowPaused();
    return true;
}

// "Pelko-Dog replay", then " (2x)" away from the game's own pace and " (paused)".
void UpdateTitle()
{
    std::string extra;
    if (viewer.speed != kNormalSpeed) extra += " (" + ViewerSpeedText(kViewerSpeeds[viewer.speed]) + ")";
    if (viewer.paused) extra += " (paused)";
    SdlSetTitleExtra(extra);
}

void Seek(long frames)
{
    long target = viewer.shown + frames;
    if (target < 0) target = 0;
    if (target > viewer.total - 1) target = viewer.total - 1;
    if (!StartChild(target)) return;
    SdlShowNotice((frames < 0 ? "5 s back: frame " : "5 s on: frame ") + std::to_string(target));
    NextFrame();
    viewer.dueMs = NowMs() + 31.0 * 2 / kViewerSpeeds[viewer.speed];
}

void OnKey(int16_t code)
{
    switch (code) {
    case kKeyCodeStart:
        viewer.paused = !viewer.paused;
        if (viewer.paused)
            ShowPaused();
        else
            Show(viewer.pixels.data());
        UpdateTitle();
        viewer.dueMs = NowMs();
        break;
    case kKeyCodeB:
        if (!viewer.paused) {
            viewer.paused = true;
            ShowPaused();
            UpdateTitle();
        } else {
            viewer.step = true;
        }
        break;
    case kKeyCodeUp:
    case kKeyCodeDown: {
        const int count = static_cast<int>(sizeof kViewerSpeeds / sizeof kViewerSpeeds[0]);
        const int next = viewer.speed + (code == kKeyCodeUp ? 1 : -1);
        if (next < 0 || next >= count) break;
        viewer.speed = next;
        UpdateTitle();
        SdlShowNotice("Replay speed " + ViewerSpeedText(kViewerSpeeds[next]));
        if (viewer.paused) ShowPaused();
        break;
    }
    case kKeyCodeRight: Seek(kSeekFrames); break;
    case kKeyCodeLeft: Seek(-kSeekFrames); break;
    case kKeyCodeA: viewer.quit = true; break;
    default: break;
    }
}

intptr_t ViewerWindowProc(PlatWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case kMsgCreate:
        PlatOpenDisplay(window, kDisplayFullScreen);
        PlatOpenInput();
        return 0;
    case kMsgDestroy:
        PlatCloseDisplay();
        PlatPostQuitMessage(0);
        viewer.quit = true;
        return 1;
    case kMsgKeyDown:
        if ((lParam >> 30 & 1) == 0) OnKey(static_cast<int16_t>(wParam & 0xFFFF));  // not a key's repeat
        return 1;
    case kMsgPaint:
        PlatDefWindowProc(window, message, wParam, lParam);
        if (viewer.paused)
            ShowPaused();
        else
            Show(viewer.pixels.data());
        return 1;
    default: return PlatDefWindowProc(window, message, wParam, lParam);
    }
}

// The window's waiting messages, the player's keys among them.
void Pump()
{
    PlatMessage message;
    while (!viewer.quit && PlatPeekMessage(&message)) {
        if (!PlatGetMessage(&message)) {
            viewer.quit = true;
            return;
        }
        PlatTranslateMessage(&message);
        PlatDispatchMessage(&message);
    }
}

std::string ReadClip(const std::string& folder, const char* name)
{
    std::string bytes;
    std::string reason;
    if (PlatReadWholeFile(folder + "/Sound/" + name, 64 * 1024, &bytes, &reason) != kWholeReadDone) bytes.clear();
    return bytes;
}

// Reads path as the game's replay would: one line on stderr and false when
// it is no recording.
bool ReadRecording(const std::string& path)
{
    std::string text;
    std::string reason;
    const PlatWholeRead read = PlatReadWholeFile(path, kOutsideFileLimit, &text, &reason);
    if (read != kWholeReadDone) {
        PlatReport(path + ": cannot read the recording: " + (read == kWholeReadMissing ? "no such file" : reason));
        return false;
    }
    std::string error;
    if (!ParseRecording(text, viewer.recording, error)) {
        PlatReport(path + ": " + error);
        return false;
    }
    if (!viewer.recording.hasStartTick || !viewer.recording.hasHighScores) {
        PlatReport(path + ": not a recording (no start-tick or high-scores line)");
        return false;
    }
    const std::string cut = RecordingCutNote(viewer.recording);
    if (!cut.empty()) PlatReport(path + ": " + cut);
    viewer.total = RecordingExtent(viewer.recording);
    return true;
}

}  // namespace

std::string ViewerSpeedText(int halves)
{
    return halves == 1 ? "1/2x" : std::to_string(halves / 2) + "x";
}

void DrawViewerOverlay(const uint16_t* frame, uint16_t* overlay, long shown, long total, int halves)
{
    constexpr uint16_t kYellow = 0xFFE0;
    constexpr uint16_t kWhite = 0xFFFF;
    std::memcpy(overlay, frame, kFrameBytes);
    OverlayPicture picture{overlay, kPictureWidth, kPictureHeight};
    DimOverlayRect(picture, 0, 0, kPictureWidth, kPictureHeight, 1);
    DimOverlayRect(picture, 0, 72, kPictureWidth, 80, 2);
    DrawOverlayTextCentred(picture, 78, "REPLAY PAUSED", kYellow, 2);
    DrawOverlayTextCentred(picture, 98,
                           "frame " + std::to_string(shown < 0 ? 0 : shown) + " of " + std::to_string(total) + ", " +
                               ViewerSpeedText(halves),
                           kWhite);
    DrawOverlayTextCentred(picture, 112, "Start: play   B: one frame", kWhite);
    DrawOverlayTextCentred(picture, 121, "Left, Right: 5 s back, on", kWhite);
    DrawOverlayTextCentred(picture, 130, "Up, Down: faster, slower", kWhite);
    DrawOverlayTextCentred(picture, 139, "A: end the replay", kWhite);
}

int SdlRunViewer(const std::string& path, const std::string& dataFolder)
{
    viewer.path = path;
    viewer.dataFolder = dataFolder;
    viewer.runner = ProgramFolder() + "/pelkodog-headless";
    if (!ReadRecording(path)) return 2;
    if (access(viewer.runner.c_str(), X_OK) != 0) {
        PlatReport(path + ": cannot watch it: no " + viewer.runner + " beside the game to replay it");
        return 2;
    }
    const std::string folder = dataFolder.empty() ? ProgramFolder() : dataFolder;
    viewer.clips = {ReadClip(folder, "Bark.wav"), ReadClip(folder, "Click.wav"), ReadClip(folder, "Dogdie.wav")};
    SdlStartViewing();

    PlatWindowClass windowClass{};
    windowClass.windowProc = ViewerWindowProc;
    windowClass.instance = PlatGetInstanceHandle();
    windowClass.iconResource = 101;
    windowClass.background = kWhiteBrush;
    windowClass.className = "PelkoReplay";
    if ((PlatRegisterClass(&windowClass) & 0xFFFF) == 0) return 2;
    const PlatWindow window = PlatCreateWindow(kStyleExTopmost, "PelkoReplay", "Pelko-Dog replay", kStyleVisible, 0, 0,
                                               kPictureWidth, kPictureHeight);
    if (window == 0) return 2;
    PlatShowWindow(window, 5);
    PlatUpdateWindow(window);
    Show(viewer.pixels.data());  // black until the first frame
    UpdateTitle();
    if (!StartChild(0)) {
        PlatReport(path + ": cannot start " + viewer.runner);
        PlatDestroyWindow(window);
        return 2;
    }
    viewer.dueMs = NowMs();
    while (!viewer.quit && !viewer.ended && !PlatQuitPending()) {
        Pump();
        if (viewer.quit) break;
        const double now = NowMs();
        if (viewer.step || (!viewer.paused && now >= viewer.dueMs)) {
            viewer.step = false;
            if (!NextFrame()) break;
            // The pace runs from one frame's time to the next; a late one is not made up.
            viewer.dueMs = std::max(viewer.dueMs + 31.0 * 2 / kViewerSpeeds[viewer.speed], now);
            continue;
        }
        SleepMs(viewer.paused ? 10 : std::min(10.0, viewer.dueMs - now));
    }
    StopChild();
    if (viewer.exitCode == 0) {
        long checked = 0;
        for (const RecordedHash& hash : viewer.recording.hashes) checked += hash.frame <= viewer.shown;
        std::fprintf(stderr, "pelkodog: %s: %ld frames replayed, %ld frame hashes matched\n", EscapedLine(path).c_str(),
                     viewer.shown + 1, checked);
    }
    PlatDestroyWindow(window);
    return viewer.exitCode;
}
