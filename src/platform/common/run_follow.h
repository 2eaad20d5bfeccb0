// Following a run as the game replays it, frame by frame: the table entry
// its game saves, and each hash line as that frame passes. The headless
// runner and the page follow runs alike through this, and judge them with
// JudgeRun (run_file.h) once the game is over.
#pragma once

#include <cstdint>

#include "platform/common/recording.h"
#include "platform/common/run_file.h"

struct RunFollow {
    RecordingCheck check;  // the recording's hash lines passed so far
    RunOutcome outcome;    // what the replay has shown so far
};

// Starts following recording (kept by the caller while it is followed).
void StartRunFollow(RunFollow& follow, const Recording& recording);

// After a presentation that showed frame (its number, as the recording
// counts it): a table entry its game saved becomes the played facts.
void FollowTableSave(RunFollow& follow, long frame);

// Frame (0 or more) has run: counted, and true when a hash line names it,
// so that the caller hashes the frame for FollowFrameHash.
bool FollowFrameRun(RunFollow& follow, long frame);

// The hash of a frame FollowFrameRun asked for: false, the difference then
// in the outcome, when the recording names another.
bool FollowFrameHash(RunFollow& follow, long frame, uint32_t hash);
