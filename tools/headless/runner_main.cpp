// pelkodog-headless: the whole game with the headless backend. Scripted keys,
// a virtual clock that moves 31 ms a frame, PNG shots and a JSON Lines trace
// of the game's variables after every frame. A recorded game given as the
// key script also sets the start tick and the starting high-score table, and
// every frame hash it holds is checked as the run passes that frame.
//
// With --record it also keeps the game's own recording as the desktop does
// (and with --keep-runs each run it makes); --verify replays a kept run and
// prints the verdict on its claim in one line.
//
//   pelkodog-headless [--data DIR] [--keys FILE] [--frames N] [--start-tick MS]
//                     [--shot FRAME:FILE.png]... [--trace FILE]
//                     [--record FILE] [--keep-runs DIR]
//   pelkodog-headless [--data DIR] --verify RUN [--table FILE]
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "gfx/assets.h"
#include "handset/frame.h"
#include "platform/common/excerpt.h"
#include "platform/common/folders.h"
#include "platform/common/held_files.h"
#include "platform/common/recording.h"
#include "platform/common/run_file.h"
#include "platform/common/run_follow.h"
#include "platform/common/run_record.h"
#include "platform/headless/headless.h"
#include "platform/plat_files.h"
#include "png_image.h"
#include "runner_args.h"
#include "scores/high_score_table.h"
#include "screens/main_menu.h"
#include "screens/name_entry.h"
#include "shell/entry.h"
#include "shell/mainloop.h"

namespace {

RunnerSettings settings;
Recording recording;
RecordingFeed recordingFeed;
RunFollow follow;  // the recording as it replays: frames run, the frame that differs, a table entry saved
FILE* traceFile = nullptr;
FrameHashMemo traceHashes;  // the trace hashes every frame: rows that did not change are not hashed again
bool shotFailed = false;
long runsKept = 0;
bool picturesOnlyAtHashLines = false;
bool runsFailed = false;

#ifndef PELKODOG_VERSION
#define PELKODOG_VERSION "unknown"
#endif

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
// A frame with more key messages than the window's queue takes would be
// played with other keys than the script holds: the run stops there, as a
// replay in the window does.
void QueueEventsForFrame(long frame)
{
    const bool recorded = !settings.recordPath.empty() || !settings.runsDir.empty();
    PlatMessage message;
    while (TakeRecordedMessage(recordingFeed, frame, message)) {
        // The frame starts at this tick: the wait before it then ends at once.
        if (message.message == kMsgRecordedTick) {
            HeadlessSetTick(static_cast<uint32_t>(message.wParam));
            continue;
        }
        if (recorded && message.message == kMsgClose) RunRecordClose();
        if (recorded && message.message != kMsgClose)
            RunRecordKey(message.message == kMsgKeyDown, static_cast<int16_t>(message.wParam));
        HeadlessPostMessage(message.message, message.wParam, message.lParam);
    }
    if (HeadlessLostMessages() == 0 || follow.outcome.differs) return;
    const std::string problem = "frame " + std::to_string(frame) +
                                " holds more key messages than the window's queue takes; the game would not see the "
                                "keys the script holds";
    // A verdict is one line: --verify says it there.
    if (!settings.verify)
        std::fprintf(stderr, "pelkodog-headless: %s: %s, so the run stops here\n",
                     EscapedLine(settings.keysPath).c_str(), problem.c_str());
    follow.outcome.difference = problem;
    follow.outcome.differs = true;
    HeadlessSetQuitPending(true);
}

void TakeShots(long frame, const uint16_t* presented)
{
    for (const Shot& shot : settings.shots) {
        if (shot.frame != frame) continue;
        if (!WriteRgb565Png(shot.path, kFrameWidth, kFrameHeight, presented)) {
            std::fprintf(stderr, "pelkodog-headless: cannot write %s\n", EscapedLine(shot.path).c_str());
            shotFailed = true;
        }
    }
}

// One frame for the desktop's viewer on stdout: its number (32 bits,
// little-endian), the clips it started (bit 0 bark, 1 click, 2 die), three
// zero bytes, then its 176 x 220 RGB565 pixels. False once nobody reads.
bool StreamFrame(long frame, const std::vector<const void*>& sounds, const uint16_t* presented)
{
    uint8_t head[8] = {static_cast<uint8_t>(frame), static_cast<uint8_t>(frame >> 8), static_cast<uint8_t>(frame >> 16),
                       static_cast<uint8_t>(frame >> 24)};
    for (const void* clip : sounds) {
        if (clip != nullptr && clip == barkClip) head[4] |= 1;
        if (clip != nullptr && clip == clickClip) head[4] |= 2;
        if (clip != nullptr && clip == dieClip) head[4] |= 4;
    }
    auto put = [](const void* bytes, size_t size) {
        const uint8_t* at = static_cast<const uint8_t*>(bytes);
        while (size > 0) {
            const ssize_t done = write(1, at, size);
            if (done < 0 && errno == EINTR) continue;
            if (done <= 0) return false;
            at += done;
            size -= static_cast<size_t>(done);
        }
        return true;
    };
    return put(head, sizeof head) && put(presented, 2 * kFrameWidth * kFrameHeight);
}

// A run the game's own recording made: DIR/run-N.run.
void KeepRun()
{
    std::string text;
    RunClaim claim;
    if (!RunRecordTakeRun(text, claim)) return;
    const std::string path = settings.runsDir + "/run-" + std::to_string(++runsKept) + ".run";
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "pelkodog-headless: cannot write %s\n", EscapedLine(path).c_str());
        runsFailed = true;
    }
}

// The frame is hashed only when something reads the hash: the trace, or a
// hash line of the recording that names this frame.
void OnPresent(int presentation, const uint16_t* presented)
{
    if (!settings.recordPath.empty() || !settings.runsDir.empty()) {
        RunRecordPresented(presented);
        if (!settings.runsDir.empty()) KeepRun();
    }
    // A table entry saved by this frame (facts for a run being verified).
    FollowTableSave(follow, FrameOfPresentation(presentation));
    if (FrameOfPresentation(presentation) < -1) return;  // the black frame of start-up
    std::vector<const void*> sounds;                     // the clips this frame started, for the trace
    if (traceFile != nullptr || settings.streamFrom >= 0)
        sounds = HeadlessTakeSoundLog();
    else
        HeadlessClearSoundLog();
    long frame = FrameOfPresentation(presentation);  // -1: the loading screen
    if (!settings.shots.empty()) TakeShots(frame, presented);
    if (settings.streamFrom >= 0 && frame >= settings.streamFrom && !StreamFrame(frame, sounds, presented)) {
        HeadlessSetQuitPending(true);  // the viewer has gone
        return;
    }
    if (frame >= 0) {
        const bool hashDue = FollowFrameRun(follow, frame);
        if (traceFile != nullptr || hashDue) {
            const uint32_t hash = traceFile != nullptr ? HashFrameAfter(traceHashes, recording.format, presented)
                                                       : HashFrameFor(recording.format, presented);
            if (traceFile != nullptr) WriteTraceLine(frame, sounds, hash);
            if (hashDue && !FollowFrameHash(follow, frame, hash)) {
                if (!settings.verify)
                    std::fprintf(stderr, "pelkodog-headless: %s: %s\n", EscapedLine(settings.keysPath).c_str(),
                                 follow.outcome.difference.c_str());
                HeadlessSetQuitPending(true);
                return;
            }
        }
    }
    if (settings.frameLimit >= 0 && frame + 1 >= settings.frameLimit) {
        HeadlessSetQuitPending(true);
        return;
    }
    // When nothing but the recording's hash lines looks at the pictures,
    // the frames between them are played undrawn (a check of a long run
    // takes a fifth of the time).
    if (picturesOnlyAtHashLines) HeadlessSetPictureWanted(RecordedHashDue(follow.check, frame + 1));
    QueueEventsForFrame(frame + 1);
}

// The table of --table: its first 200 bytes over the built-in table, as the
// game reads highscore.dat.
bool ReadRankTable(const std::string& path, RankTable& table, std::string& problem)
{
    std::string text;
    std::string reason;
    const PlatWholeRead read = PlatReadWholeFile(path, 64 * 1024, &text, &reason);
    if (read != kWholeReadDone) {
        problem = "cannot read the table " + EscapedExcerpt(path, 4096) + ": " +
                  (read == kWholeReadMissing ? std::string("no such file") : reason);
        return false;
    }
    FillBuiltInHighScores();
    const uint8_t* builtIn = reinterpret_cast<const uint8_t*>(highScores.data());
    for (size_t i = 0; i < kRecordedTableBytes; ++i)
        table.bytes[i] = i < text.size() ? static_cast<uint8_t>(text[i]) : builtIn[i];
    table.name = EscapedExcerpt(path, 4096);
    return true;
}

int Usage(const std::string& problem)
{
    std::fprintf(stderr, "pelkodog-headless: %s\n%s", EscapedLine(problem).c_str(), kRunnerUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // A viewer that goes away ends the stream at the next write, not the runner.
    std::signal(SIGPIPE, SIG_IGN);
    settings.dataDir = ProgramFolder();
    std::string problem;
    if (!ParseRunnerArgs(argc, argv, settings, problem)) return Usage(problem);

    if (settings.showHelp) {
        std::fputs(kRunnerHelp, stdout);
        return 0;
    }
    RunClaim claim;
    RankTable otherTable;
    if (settings.verify) {
        std::string problem;
        const int code = ReadRunFile(settings.keysPath, recording, claim, problem);
        if (code != 0) {
            std::printf("%s: %s\n", EscapedExcerpt(settings.keysPath, 4096).c_str(), EscapedLine(problem).c_str());
            return code;
        }
        if (!settings.tablePath.empty() && !ReadRankTable(settings.tablePath, otherTable, problem)) {
            std::printf("%s: %s\n", EscapedExcerpt(settings.keysPath, 4096).c_str(), problem.c_str());
            return 2;
        }
    } else if (!settings.keysPath.empty()) {
        // The one reader of outside files: never blocks on a FIFO, never
        // takes a device or more than a few MB.
        std::string text;
        std::string reason;
        const PlatWholeRead read = PlatReadWholeFile(settings.keysPath, kOutsideFileLimit, &text, &reason);
        if (read != kWholeReadDone) {
            if (read == kWholeReadMissing) reason = "no such file";
            std::fprintf(stderr, "pelkodog-headless: %s: cannot read the key script: %s\n",
                         EscapedLine(settings.keysPath).c_str(), reason.c_str());
            return 2;
        }
        std::string error;
        if (!ParseRecording(text, recording, error)) {
            std::fprintf(stderr, "pelkodog-headless: %s: %s\n", EscapedLine(settings.keysPath).c_str(), error.c_str());
            return 2;
        }
        const std::string cut = RecordingCutNote(recording);
        if (!cut.empty())
            std::fprintf(stderr, "pelkodog-headless: %s: %s\n", EscapedLine(settings.keysPath).c_str(), cut.c_str());
    }
    // A recorded game: its start, its table (in memory only) and its length.
    if (recording.hasStartTick && !settings.startTickGiven) settings.startTick = recording.startTick;
    const bool frameLimitGiven = settings.frameLimit >= 0;
    if (!frameLimitGiven && (recording.framesRun >= 0 || !recording.hashes.empty()))
        settings.frameLimit = RecordingExtent(recording);
    StartRunFollow(follow, recording);
    recordingFeed.recording = &recording;
    // A run that starts at a game plays on from where that game started.
    OfferRecordedGameStart(recording);
    if (!settings.tracePath.empty()) {
        traceFile = std::fopen(settings.tracePath.c_str(), "w");
        if (traceFile == nullptr) return Usage("cannot write trace " + settings.tracePath);
    }

    HeadlessReset();
    HeadlessSetTick(settings.startTick);
    if (!settings.recordPath.empty() || !settings.runsDir.empty()) {
        RunRecordReset();
        RunRecordSetup(PELKODOG_VERSION, reinterpret_cast<const uint8_t*>(highScores.data()));
        HeadlessSetRecordedClock(true);
    }
    HeadlessSetExecutablePath(settings.dataDir + "/pelkodog-headless");
    HeadlessSetPresentHook(OnPresent);
    picturesOnlyAtHashLines = traceFile == nullptr && settings.shots.empty() && settings.streamFrom < 0 &&
                              settings.recordPath.empty() && settings.runsDir.empty();
    if (recording.hasHighScores)
        HoldFileInMemory("highscore.dat",
                         std::vector<uint8_t>(recording.highScores.begin(), recording.highScores.end()));

    auto started = std::chrono::steady_clock::now();
    int exitCode = GameEntry(5);
    double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

    if (traceFile != nullptr && std::fclose(traceFile) != 0) {
        std::fprintf(stderr, "pelkodog-headless: cannot write trace %s\n", EscapedLine(settings.tracePath).c_str());
        exitCode = 2;
    }
    if (settings.verify) {
        RunOutcome& outcome = follow.outcome;
        outcome.startsAtGame = recording.hasGameStart;
        outcome.oddity = RunClockOddity(recording);
        if (!settings.tablePath.empty()) outcome.otherTable = &otherTable;
        std::string verdict;
        const int code = JudgeRun(claim, outcome, verdict);
        std::printf("%s: %s\n", EscapedExcerpt(settings.keysPath, 4096).c_str(), EscapedLine(verdict).c_str());
        return code;
    }
    if (!settings.recordPath.empty()) {
        RunRecordEnsureHeader();
        const std::string text = RunRecordHeader() + RunRecordBody() + RunRecordEnding();
        FILE* file = std::fopen(settings.recordPath.c_str(), "w");
        if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
            std::fclose(file) != 0) {
            std::fprintf(stderr, "pelkodog-headless: cannot write %s\n", EscapedLine(settings.recordPath).c_str());
            exitCode = 2;
        }
    }
    if (runsFailed) exitCode = 2;
    // A stream's stdout is the viewer's: its closing figures go nowhere.
    const long framesRun = follow.outcome.framesRun;
    const bool recordingDiffers = follow.outcome.differs;
    if (settings.streamFrom >= 0) return recordingDiffers ? 3 : exitCode;
    std::printf("frames=%ld wall_ms=%.0f frames_per_s=%.0f\n", framesRun, wallMs,
                wallMs > 0 ? framesRun * 1000.0 / wallMs : 0.0);
    std::string endProblem;
    if (!recordingDiffers && !frameLimitGiven && !CheckRecordedEnd(follow.check, framesRun, endProblem)) {
        std::fprintf(stderr, "pelkodog-headless: %s: %s\n", EscapedLine(settings.keysPath).c_str(), endProblem.c_str());
        return 3;
    }
    if (recordingDiffers) return 3;
    return shotFailed ? 2 : exitCode;
}
