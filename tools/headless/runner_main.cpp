// pelkodog-headless: the whole game with the headless backend. Scripted keys,
// a virtual clock that moves 31 ms a frame, PNG shots and a JSON Lines trace
// of the game's variables after every frame. A recorded game given as the
// key script also sets the start tick and the starting high-score table, and
// every frame hash it holds is checked as the run passes that frame.
//
//   pelkodog-headless [--data DIR] [--keys FILE] [--frames N] [--start-tick MS]
//                     [--shot FRAME:FILE.png]... [--trace FILE]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "gfx/assets.h"
#include "platform/common/held_files.h"
#include "platform/common/recording.h"
#include "platform/headless/headless.h"
#include "platform/plat_files.h"
#include "png_image.h"
#include "runner_args.h"
#include "screens/high_score_table.h"
#include "screens/main_menu.h"
#include "screens/name_entry.h"
#include "shell/entry.h"
#include "shell/frame.h"
#include "shell/mainloop.h"

namespace {

RunnerSettings settings;
Recording recording;
const std::vector<ScriptEvent>& scriptEvents = recording.events;
RecordingCheck recordingCheck;
bool recordingDiffers = false;
size_t nextEvent = 0;
FILE* traceFile = nullptr;
long framesRun = 0;
bool shotFailed = false;

// Presentation 0 is the black frame of start-up, 1 the loading screen, and
// 2 + k main-loop frame k.
constexpr int kLoadingPresentation = 1;

const char* ClipName(const void* clip)
{
    if (clip != nullptr && clip == barkClip) return "bark";
    if (clip != nullptr && clip == clickClip) return "click";
    if (clip != nullptr && clip == dieClip) return "die";
    return "unknown";
}

template <typename Array>
std::string JsonArray(const Array& values)
{
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + std::to_string(values[i]);
    return out + "]";
}

std::string JsonString(const char* text, size_t room)
{
    std::string out = "\"";
    for (size_t i = 0; i < room && text[i] != '\0'; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c > 0x7E) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

void WriteTraceLine(long frame, const std::vector<const void*>& sounds, uint32_t frameHash)
{
    std::ostringstream line;
    line << "{\"frame\":" << frame << ",\"tick\":" << frameStartTick << ",\"screen\":" << int(screen)
         << ",\"quitRequested\":" << int(quitRequested) << ",\"sounds\":[";
    for (size_t i = 0; i < sounds.size(); ++i) line << (i ? "," : "") << '"' << ClipName(sounds[i]) << '"';
    line << "],\"frameHash\":" << frameHash << ",\"score\":" << score << ",\"lives\":" << lives
         << ",\"stage\":" << stage << ",\"dogX\":" << dogX << ",\"dogY\":" << dogY << ",\"dogRow\":" << dogRow
         << ",\"dogMotion\":" << dogMotion << ",\"dogPose\":" << dogPose << ",\"dogAnimTick\":" << dogAnimTick
         << ",\"climbStep\":" << climbStep << ",\"dogCaught\":" << dogCaught << ",\"catchingSpider\":" << catchingSpider
         << ",\"spiderY\":" << JsonArray(spiderY) << ",\"spiderVelocity\":" << JsonArray(spiderVelocity)
         << ",\"spiderFrame\":" << JsonArray(spiderFrame) << ",\"spiderSpeed\":" << spiderSpeed
         << ",\"spiderAnimTick\":" << spiderAnimTick << ",\"rowStartTick\":" << rowStartTick
         << ",\"showYourScore\":" << int(showYourScore) << ",\"menuItem\":" << menuItem
         << ",\"chasePosition\":" << chasePosition << ",\"chaseDirection\":" << chaseDirection
         << ",\"chaseDogFrame\":" << chaseDogFrame
         << ",\"nameBuffer\":" << JsonString(nameBuffer.data(), nameBuffer.size()) << ",\"nameLength\":" << nameLength
         << ",\"keyRow\":" << keyRow << ",\"keyColumn\":" << keyColumn << ",\"shiftOn\":" << shiftOn
         << ",\"capsOn\":" << capsOn << ",\"cursorSlideX\":" << cursorSlideX << ",\"cursorSlideY\":" << cursorSlideY
         << "}\n";
    std::fputs(line.str().c_str(), traceFile);
}

// Queues the script's events for the frame whose screen routine runs next:
// the pump that follows this presentation dispatches them.
void QueueEventsForFrame(long frame)
{
    while (nextEvent < scriptEvents.size() && scriptEvents[nextEvent].frame <= frame) {
        const ScriptEvent& event = scriptEvents[nextEvent++];
        if (event.frame < frame) continue;
        switch (event.kind) {
        case ScriptKeyDown: HeadlessPostMessage(kMsgKeyDown, static_cast<uint16_t>(event.keyCode), 0); break;
        case ScriptKeyUp: HeadlessPostMessage(kMsgKeyUp, static_cast<uint16_t>(event.keyCode), 0); break;
        case ScriptClose: HeadlessPostMessage(kMsgClose, 0, 0); break;
        }
    }
}

void TakeShots(long frame, const uint16_t* presented)
{
    for (const Shot& shot : settings.shots) {
        if (shot.frame != frame) continue;
        if (!WriteRgb565Png(shot.path, kFrameWidth, kFrameHeight, presented)) {
            std::fprintf(stderr, "pelkodog-headless: cannot write %s\n", shot.path.c_str());
            shotFailed = true;
        }
    }
}

// The frame is hashed only when something reads the hash: the trace, or a
// hash line of the recording that names this frame.
void OnPresent(int presentation, const uint16_t* presented)
{
    if (presentation < kLoadingPresentation) return;
    std::vector<const void*> sounds;  // the clips this frame started, for the trace
    if (traceFile != nullptr)
        sounds = HeadlessTakeSoundLog();
    else
        HeadlessClearSoundLog();
    long frame = FrameOfPresentation(presentation);  // -1: the loading screen
    if (!settings.shots.empty()) TakeShots(frame, presented);
    if (frame >= 0) {
        framesRun = frame + 1;
        const bool hashDue = RecordedHashDue(recordingCheck, frame);
        if (traceFile != nullptr || hashDue) {
            const uint32_t hash = HashFrameFor(recording.format, presented);
            if (traceFile != nullptr) WriteTraceLine(frame, sounds, hash);
            std::string problem;
            if (hashDue && !CheckRecordedFrame(recordingCheck, frame, hash, problem)) {
                std::fprintf(stderr, "pelkodog-headless: %s: %s\n", settings.keysPath.c_str(), problem.c_str());
                recordingDiffers = true;
                HeadlessSetQuitPending(true);
                return;
            }
        }
    }
    if (settings.frameLimit >= 0 && frame + 1 >= settings.frameLimit) {
        HeadlessSetQuitPending(true);
        return;
    }
    QueueEventsForFrame(frame + 1);
}

int Usage(const std::string& problem)
{
    std::fprintf(stderr, "pelkodog-headless: %s\n%s", problem.c_str(), kRunnerUsage);
    return 2;
}

std::string OwnDirectory()
{
    std::vector<char> buffer(4096);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return ".";
    std::string path(buffer.data(), static_cast<size_t>(length));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv)
{
    settings.dataDir = OwnDirectory();
    std::string problem;
    if (!ParseRunnerArgs(argc, argv, settings, problem)) return Usage(problem);

    if (settings.showHelp) {
        std::fputs(kRunnerHelp, stdout);
        return 0;
    }
    if (!settings.keysPath.empty()) {
        // The one reader of outside files: never blocks on a FIFO, never
        // takes a device or more than a few MB.
        std::string text;
        std::string reason;
        const PlatWholeRead read = PlatReadWholeFile(settings.keysPath, kOutsideFileLimit, &text, &reason);
        if (read != kWholeReadDone) {
            if (read == kWholeReadMissing) reason = "no such file";
            std::fprintf(stderr, "pelkodog-headless: %s: cannot read the key script: %s\n", settings.keysPath.c_str(),
                         reason.c_str());
            return 2;
        }
        std::string error;
        if (!ParseRecording(text, recording, error)) {
            std::fprintf(stderr, "pelkodog-headless: %s: %s\n", settings.keysPath.c_str(), error.c_str());
            return 2;
        }
        const std::string cut = RecordingCutNote(recording);
        if (!cut.empty()) std::fprintf(stderr, "pelkodog-headless: %s: %s\n", settings.keysPath.c_str(), cut.c_str());
    }
    // A recorded game: its start, its table (in memory only) and its length.
    if (recording.hasStartTick && !settings.startTickGiven) settings.startTick = recording.startTick;
    const bool frameLimitGiven = settings.frameLimit >= 0;
    if (!frameLimitGiven && (recording.framesRun >= 0 || !recording.hashes.empty()))
        settings.frameLimit = RecordingExtent(recording);
    recordingCheck.recording = &recording;
    if (!settings.tracePath.empty()) {
        traceFile = std::fopen(settings.tracePath.c_str(), "w");
        if (traceFile == nullptr) return Usage("cannot write trace " + settings.tracePath);
    }

    HeadlessReset();
    HeadlessSetTick(settings.startTick);
    HeadlessSetExecutablePath(settings.dataDir + "/pelkodog-headless");
    HeadlessSetPresentHook(OnPresent);
    if (recording.hasHighScores)
        HoldFileInMemory("highscore.dat",
                         std::vector<uint8_t>(recording.highScores.begin(), recording.highScores.end()));

    auto started = std::chrono::steady_clock::now();
    int exitCode = GameEntry(5);
    double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

    if (traceFile != nullptr && std::fclose(traceFile) != 0) {
        std::fprintf(stderr, "pelkodog-headless: cannot write trace %s\n", settings.tracePath.c_str());
        exitCode = 2;
    }
    std::printf("frames=%ld wall_ms=%.0f frames_per_s=%.0f\n", framesRun, wallMs,
                wallMs > 0 ? framesRun * 1000.0 / wallMs : 0.0);
    std::string endProblem;
    if (!recordingDiffers && !frameLimitGiven && !CheckRecordedEnd(recordingCheck, framesRun, endProblem)) {
        std::fprintf(stderr, "pelkodog-headless: %s: %s\n", settings.keysPath.c_str(), endProblem.c_str());
        recordingDiffers = true;
    }
    if (recordingDiffers) return 3;
    return shotFailed ? 2 : exitCode;
}
