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
constexpr long kSeekFrames = 161;     // 5 seconds of frames 31 ms apart
constexpr long kMinuteFrames = 1935;  // a minute of them
constexpr int kNormalSpeed = 1;       // index of 1x in kViewerSpeeds
// A held Left or Right seeks on by itself, at the viewer's own pace, not
// the desktop's key repeat (which differs from one desktop to the next).
constexpr double kHoldDelayMs = 400;
constexpr double kHoldRepeatMs = 120;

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
    bool quit = false;   // the player ended it
    bool ended = false;  // the stream ended: the last frame stays until A
    int exitCode = 0;
    double dueMs = 0;                // when the next frame is shown
    std::vector<std::string> clips;  // bark, click, die: the WAV files' bytes
    // The keys of this pump, carried out once it is over: a burst of presses
    // is one seek to where they all lead, and every one of them counts.
    long seekFrames = 0;      // frames on (or back, below 0) asked for
    long seekSeconds = 0;     // the same in seconds, for the notice
    long seekTo = -1;         // Home, End: this frame, then seekFrames from there
    long steps = 0;           // B presses while paused: frames to show one by one
    int held = 0;             // Left held: -1, Right held: 1
    double heldRepeatMs = 0;  // when the held key seeks again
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
    viewer.steps = 0;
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

void ShowEnd()
{
    DrawViewerEndOverlay(viewer.pixels.data(), viewer.overlay.data(), viewer.shown, viewer.total, viewer.exitCode == 3);
    SdlPresentPicture(viewer.overlay.data());
}

// The frame on the screen, with what goes over it.
void ShowCurrent()
{
    if (viewer.ended)
        ShowEnd();
    else if (viewer.paused)
        ShowPaused();
    else
        Show(viewer.pixels.data());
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
    if (viewer.ended)
        extra += " (end of run)";
    else if (viewer.paused)
        extra += " (paused)";
    SdlSetTitleExtra(extra);
}

// "10 s on", "1 min 5 s back": the seek's notice.
std::string SeekWords(long seconds)
{
    const long whole = seconds < 0 ? -seconds : seconds;
    std::string words;
    if (whole >= 60) words = std::to_string(whole / 60) + " min";
    if (whole % 60 != 0 || whole == 0) words += (words.empty() ? "" : " ") + std::to_string(whole % 60) + " s";
    return words + (seconds < 0 ? " back" : " on");
}

// The seeks the keys of this pump asked for, as one: the runner replays the
// game from its start up to the frame they lead to.
void SeekAsked()
{
    const bool jump = viewer.seekTo >= 0;
    long target = (jump ? viewer.seekTo : viewer.shown) + viewer.seekFrames;
    const std::string words = jump ? (viewer.seekTo == 0 ? "Start" : "End") : SeekWords(viewer.seekSeconds);
    viewer.seekFrames = 0;
    viewer.seekSeconds = 0;
    viewer.seekTo = -1;
    viewer.steps = 0;
    if (target < 0) target = 0;
    if (target > viewer.total - 1) target = viewer.total - 1;
    if (target == viewer.shown && viewer.stream >= 0) return;  // there already
    if (!StartChild(target)) return;
    const bool wasEnded = viewer.ended;
    viewer.ended = false;
    if (wasEnded) UpdateTitle();
    SdlShowNotice(words + ": frame " + std::to_string(target));
    if (!NextFrame()) {
        if (viewer.exitCode != 0) {
            viewer.quit = true;
            return;
        }
        ShowEnd();
        UpdateTitle();
    }
    viewer.dueMs = NowMs() + 31.0 * 2 / kViewerSpeeds[viewer.speed];
}

void AskSeek(long frames, long seconds)
{
    viewer.seekFrames += frames;
    viewer.seekSeconds += seconds;
}

// Home and End: a jump to the first or the last frame; what was asked
// before it in the same pump no longer counts.
void AskJump(long frame)
{
    viewer.seekTo = frame;
    viewer.seekFrames = 0;
    viewer.seekSeconds = 0;
}

void OnKey(int16_t code)
{
    switch (code) {
    case kKeyCodeStart:
        if (viewer.ended) break;
        viewer.paused = !viewer.paused;
        ShowCurrent();
        UpdateTitle();
        viewer.dueMs = NowMs();
        break;
    case kKeyCodeB:
        if (viewer.ended) break;
        if (!viewer.paused) {
            viewer.paused = true;
            ShowPaused();
            UpdateTitle();
        } else {
            ++viewer.steps;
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
        if (viewer.paused && !viewer.ended) ShowPaused();
        break;
    }
    case kKeyCodeRight:
    case kKeyCodeLeft: {
        const int way = code == kKeyCodeRight ? 1 : -1;
        AskSeek(way * kSeekFrames, way * 5);
        viewer.held = way;
        viewer.heldRepeatMs = NowMs() + kHoldDelayMs;
        break;
    }
    case kKeyCodeA: viewer.quit = true; break;
    default: break;
    }
}

// Every handset key of the keyboard and the controllers, straight from the
// driver, never held back to a later pump nor through the game's queue.
void OnHandsetKey(bool down, int16_t code, bool repeat)
{
    if (!down) {
        if ((code == kKeyCodeRight && viewer.held > 0) || (code == kKeyCodeLeft && viewer.held < 0)) viewer.held = 0;
        return;
    }
    // Left and Right repeat at the viewer's own pace; B (a frame on) and the
    // speed go on with the desktop's key repeat; Start and A never repeat.
    const bool repeats = code == kKeyCodeB || code == kKeyCodeUp || code == kKeyCodeDown;
    if (!repeat || repeats) OnKey(code);
}

// The keyboard's keys that no handset has: Home, End, Page Up, Page Down.
bool OnRawKey(bool down, SDL_Keycode key, bool repeat)
{
    switch (key) {
    case SDLK_HOME:
    case SDLK_KP_7:
        if (down && !repeat) AskJump(0);
        return true;
    case SDLK_END:
    case SDLK_KP_1:
        if (down && !repeat) AskJump(viewer.total - 1);
        return true;
    case SDLK_PAGEUP:
    case SDLK_KP_9:
        if (down && !repeat) AskSeek(-kMinuteFrames, -60);
        return true;
    case SDLK_PAGEDOWN:
    case SDLK_KP_3:
        if (down && !repeat) AskSeek(kMinuteFrames, 60);
        return true;
    default: return false;
    }
}

// A held Left or Right seeks on while it stays down.
void RepeatHeld(double now)
{
    if (viewer.held == 0 || now < viewer.heldRepeatMs) return;
    AskSeek(viewer.held * kSeekFrames, viewer.held * 5);
    viewer.heldRepeatMs = now + kHoldRepeatMs;  // a slow seek is not made up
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
    case kMsgPaint:
        PlatDefWindowProc(window, message, wParam, lParam);
        ShowCurrent();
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
    DimOverlayRect(picture, 0, 72, kPictureWidth, 96, 2);
    DrawOverlayTextCentred(picture, 78, "REPLAY PAUSED", kYellow, 2);
    DrawOverlayTextCentred(picture, 98,
                           "frame " + std::to_string(shown < 0 ? 0 : shown) + " of " + std::to_string(total) + ", " +
                               ViewerSpeedText(halves),
                           kWhite);
    DrawOverlayTextCentred(picture, 112, "Start: play   B: one frame", kWhite);
    DrawOverlayTextCentred(picture, 121, "Left, Right: 5 s back, on", kWhite);
    DrawOverlayTextCentred(picture, 130, "PgUp, PgDn: a minute", kWhite);
    DrawOverlayTextCentred(picture, 139, "Home, End: start, end", kWhite);
    DrawOverlayTextCentred(picture, 148, "Up, Down: faster, slower", kWhite);
    DrawOverlayTextCentred(picture, 157, "A: end the replay", kWhite);
}

// A slim band at the foot, so that the last frame (the final table) stays
// readable above it.
void DrawViewerEndOverlay(const uint16_t* frame, uint16_t* overlay, long shown, long total, bool differed)
{
    constexpr uint16_t kYellow = 0xFFE0;
    constexpr uint16_t kWhite = 0xFFFF;
    std::memcpy(overlay, frame, kFrameBytes);
    OverlayPicture picture{overlay, kPictureWidth, kPictureHeight};
    DimOverlayRect(picture, 0, kPictureHeight - 22, kPictureWidth, 22, 2);
    const std::string heading =
        differed ? "STOPPED: the game differs"
                 : "END OF RUN, " + std::to_string(shown < 0 ? 0 : shown + 1) + " of " + std::to_string(total);
    DrawOverlayTextCentred(picture, kPictureHeight - 21, heading, kYellow);
    DrawOverlayTextCentred(picture, kPictureHeight - 11, "A: close   Left, Home: back", kWhite);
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
    SdlSetKeyHandlers(OnRawKey, OnHandsetKey);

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
    // The last frame stays, with "end of run" over it, until the player ends
    // the replay (or seeks back).
    while (!viewer.quit && !PlatQuitPending()) {
        Pump();
        if (viewer.quit) break;
        const double now = NowMs();
        RepeatHeld(now);
        if (viewer.seekTo >= 0 || viewer.seekFrames != 0) {
            SeekAsked();
            continue;
        }
        // On the last frame the end shows at once, paused or not.
        const bool last = viewer.shown >= viewer.total - 1;
        const bool step = viewer.steps > 0 || last;
        if (!viewer.ended && (step || (!viewer.paused && now >= viewer.dueMs))) {
            if (viewer.steps > 0) --viewer.steps;
            if (!NextFrame()) {
                // A replay the game did not follow ends at once, with the
                // runner's word on stderr and its exit status; a run played
                // to its end stays on its last frame.
                if (viewer.exitCode != 0) break;
                ShowEnd();
                UpdateTitle();
                continue;
            }
            // The pace runs from one frame's time to the next; a late one is not made up.
            viewer.dueMs = std::max(viewer.dueMs + 31.0 * 2 / kViewerSpeeds[viewer.speed], now);
            continue;
        }
        SleepMs(viewer.paused || viewer.ended ? 10 : std::min(10.0, viewer.dueMs - now));
    }
    SdlSetKeyHandlers(nullptr, nullptr);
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
