// Kept runs in the page. Each game played here is recorded from its first
// frame, in memory (run_record.h); whenever a frame saves the table with a
// new entry, the run it makes goes to the page, in the short form a share
// link carries, and the page keeps it in the browser's storage beside the
// table. A run opened in the page (a shared link, or Watch) is read by the
// one reader of runs and judged as it replays: every hash line as it
// passes, and once its last frame has run, what the game saved against the
// run's claim. The verdict goes to the page as one line of words, the very
// line the desktop's --verify prints.
#include <string>

#include "platform/common/recording.h"
#include "platform/common/run_file.h"
#include "platform/common/run_follow.h"
#include "platform/common/run_record.h"
#include "platform/platform.h"
#include "platform/web/web_backend.h"

#ifndef PELKODOG_VERSION
#define PELKODOG_VERSION "unknown"
#endif

namespace {

// The page's game has memory of a fixed size, and a run keeps only as much
// as a link can carry: past this much text in one game (hours of play: a
// game of key presses takes some 2 bytes a frame) the page records no more
// and says so.
constexpr size_t kPageRecordLimit = 1024 * 1024;

enum RunsMode { kRunsOff, kRunsRecording, kRunsJudging };

RunsMode mode = kRunsOff;
long presentations = 0;

// Judging a run.
Recording run;
RunClaim claim;
RunFollow follow;
bool judged = false;

bool stopAsked = false;  // the page's Stop

void Judge()
{
    if (judged) return;
    judged = true;
    RunOutcome& outcome = follow.outcome;
    if (stopAsked && !outcome.differs && outcome.framesRun < claim.frames) {
        const std::string said = "stopped at frame " + GroupedNumber(outcome.framesRun) + " of " +
                                 GroupedNumber(claim.frames) + ": the run is neither verified nor refused";
        web_run_verdict(1, said.c_str());
        return;
    }
    outcome.startsAtGame = run.hasGameStart;
    outcome.oddity = RunClockOddity(run);
    std::string verdict;
    const int code = JudgeRun(claim, outcome, verdict);
    web_run_verdict(code, verdict.c_str());
    // The game has shown what the run holds: it stops on its last picture.
    WebRequestStop();
}

// Whether text holds an event line in the short form ("+D ...").
bool HasShortFrames(const std::string& text)
{
    return text.compare(0, 1, "+") == 0 || text.find("\n+") != std::string::npos;
}

}  // namespace

void WebRunsRecord(const uint8_t* table)
{
    RunRecordReset();
    RunRecordSetup(PELKODOG_VERSION, table);
    RunRecordKeepSession(false);  // the page keeps runs, never the whole visit
    presentations = 0;
    mode = kRunsRecording;
}

bool WebRunsRecording()
{
    return mode == kRunsRecording;
}

int WebRunsOpen(const std::string& path, std::string& problem)
{
    const int code = ReadRunFile(path, run, claim, problem);
    if (code != 0) return code;
    // The page offers the run again as a link of its own, in the short form.
    std::string text;
    std::string reason;
    if (PlatReadWholeFile(path, kRunFileLimit, &text, &reason) == kWholeReadDone) {
        if (!HasShortFrames(text)) text = CompactRecordingText(text);
        web_run_opened(text.c_str(), static_cast<int>(text.size()), static_cast<int>(claim.frames));
    }
    StartRunFollow(follow, run);
    judged = false;
    presentations = 0;
    mode = kRunsJudging;
    return 0;
}

void WebRunsStop()
{
    if (mode != kRunsJudging || judged) return;
    stopAsked = true;
    WebRequestStop();
}

void WebRunsKey(bool down, int16_t code)
{
    if (mode == kRunsRecording) RunRecordKey(down, code);
}

void WebRunsClose()
{
    if (mode == kRunsRecording) RunRecordClose();
}

void WebRunsPresented(const uint16_t* frame)
{
    const long presentation = presentations++;
    if (mode == kRunsRecording) {
        RunRecordPresented(frame);
        std::string text;
        RunClaim made;
        // Only the tab that holds the game keeps what it earned.
        if (RunRecordTakeRun(text, made) && WebHoldsLock()) {
            const std::string linkText = CompactRecordingText(text);
            web_keep_run(linkText.c_str(), static_cast<int>(linkText.size()), made.rank, made.score);
        }
        if (RunRecordGameStopped() || RunRecordGameSize() > kPageRecordLimit) {
            RunRecordReset();  // its memory back to the game
            mode = kRunsOff;
            web_runs_stopped();
        }
        return;
    }
    if (mode != kRunsJudging || judged) return;
    const long shown = FrameOfPresentation(presentation);
    if (shown < 0) return;
    const bool hashDue = FollowFrameRun(follow, shown);
    FollowTableSave(follow, shown);
    if (hashDue && !FollowFrameHash(follow, shown, HashFrameFor(run.format, frame))) {
        Judge();
        return;
    }
    if (follow.outcome.framesRun >= claim.frames) Judge();
}

void WebRunsGameReturned()
{
    // A replay that left the game before the run's end (its keys chose
    // EXIT) has run fewer frames than it claims.
    if (mode == kRunsJudging) Judge();
}
