// The one follower of runs replayed (run_follow.h).
#include "platform/common/run_follow.h"

#include "platform/common/run_record.h"

void StartRunFollow(RunFollow& follow, const Recording& recording)
{
    follow.check = RecordingCheck();
    follow.check.recording = &recording;
    follow.outcome = RunOutcome();
}

void FollowTableSave(RunFollow& follow, long frame)
{
    RunClaim saved;
    long unused = 0;
    // An entry is handed over once, so frames without a new save leave the outcome alone, and a
    // later save replaces an earlier one.
    if (!TakeTableEntrySaved(saved, unused)) return;
    follow.outcome.saved = true;
    follow.outcome.savedFrame = frame;
    follow.outcome.played = saved;
}

bool FollowFrameRun(RunFollow& follow, long frame)
{
    // Frames count from 0, so frame 2107 makes 2108.
    follow.outcome.framesRun = frame + 1;
    return RecordedHashDue(follow.check, frame);
}

bool FollowFrameHash(RunFollow& follow, long frame, uint32_t hash)
{
    // On a mismatch CheckRecordedFrame has the difference text to fill; JudgeRun shows it once
    // differs is set.
    if (CheckRecordedFrame(follow.check, frame, hash, follow.outcome.difference)) return true;
    follow.outcome.differs = true;
    return false;
}
