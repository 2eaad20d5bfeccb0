// Kept runs: a recording of one game from its first frame (format 3; runs
// kept before it hold the program from its start) up to the frame that
// saved the table with a new entry, ending in a result line with the claim:
//
//   # result name Rex score 1234 rank 1 webs 3 frames 2108 date 2026-12-22T12:34:56Z
//
// NAME is the entry's name field up to its first zero byte, every byte
// outside '!'..'~' and every '%' written as %XX; an empty name is "-" (and
// the name "-" is %2D). The result line is the run's last line. Checking a
// run replays it and compares what the game saved in the last frame with
// the claim.
#pragma once

#include <cstdint>
#include <string>

#include "platform/common/recording.h"

// A run is never longer than this, as a file or as a link's text.
constexpr size_t kRunFileLimit = 4 * 1024 * 1024;

struct RunClaim {
    std::string name;  // the name's bytes, decoded
    int32_t score = 0;
    int rank = 0;  // 1 to 10
    int32_t webs = 0;
    long frames = 0;
    std::string date;  // UTC, YYYY-MM-DDTHH:MM:SSZ; never checked
};

// The result line of claim, ending in '\n'.
std::string RunResultLine(const RunClaim& claim);

// A name as every printout shows it (--verify, --runs, the page's verdict):
// printable bytes as they are, spaces too, any other byte and '%' as %XX,
// so that no name can upset a terminal; "(no name)" for an empty one.
std::string ShownName(const std::string& name);

// The name field (at most 12 bytes, up to its first zero) as one word, and back.
std::string EncodeRunName(const std::string& name);
bool DecodeRunName(const std::string& word, std::string& name);

// The claim of a parsed recording. False, with problem saying why, when it
// is no complete run (no result line, a malformed one, or one that is not
// the last line: a run cut short).
bool ParseRunClaim(const Recording& recording, RunClaim& claim, std::string& problem);

// 1234567 as "1,234,567".
std::string GroupedNumber(long value);

// The same recording with every event line's frame written as "+D", D
// frames after the previous event line's: what a share link carries (it
// compresses some ten times better). The one reader reads both.
std::string CompactRecordingText(const std::string& text);

// The game's own clock starts between these ticks, on the desktop and in
// the page alike (the start is drawn afresh at every start), and seeds the
// random numbers with one of its first readings: a run seeded elsewhere was
// not started by the game.
constexpr uint32_t kClockStartLowest = 100000;
constexpr uint32_t kClockStartHighest = 1100000 + 60000;  // a minute of start-up on top

// A run longer than this many frames is refused before it replays: two
// days of one game, far past any game played, and a check of about a
// second (without it a hash line every 256 frames lets a file of 4 MiB
// claim some 40 million frames).
constexpr long kRunFrameLimit = 5600000;

// What in a run's start or clock the game itself never gives (a seed its
// clock cannot start at, a frame less than 31 ms after the one before, a
// clock going back, more random numbers drawn than the time before the
// game allows); "" when nothing.
std::string RunClockOddity(const Recording& recording);

// A table a run is ranked against besides its own: its name as the verdict
// shows it and its 200 bytes.
struct RankTable {
    std::string name;
    uint8_t bytes[kRecordedTableBytes] = {};
};

// What a replay of a run produced.
struct RunOutcome {
    bool differs = false;    // a hash line did not match
    std::string difference;  // which frame, as CheckRecordedFrame says
    long framesRun = 0;
    bool saved = false;                     // the table was saved with a new entry...
    long savedFrame = -1;                   // ...in this frame (the last such save)
    RunClaim played;                        // with these facts (frames and date unused)
    bool startsAtGame = true;               // format 3; else the run holds its program from the start
    std::string oddity;                     // RunClockOddity of the run
    const RankTable* otherTable = nullptr;  // --table: rank the score there too
};

// The verdict on a run: 0 and "verified: 1,234 points by Rex, rank 1 in
// the table this run started from, 3 webs, 2,108 frames" (with the rank in
// the other table when one is given, and what of its clock the game never
// gives after "; but"), or 3 and "not verified: ..." (a frame that
// differs, the claim that does not match the replay).
int JudgeRun(const RunClaim& claim, const RunOutcome& outcome, std::string& verdict);

// Reads and parses the run at path through the platform's file service
// (capped at kRunFileLimit). 0 with recording and claim filled; else 2 with
// problem ("cannot read the run: ..." or "cannot check the run: ...").
int ReadRunFile(const std::string& path, Recording& recording, RunClaim& claim, std::string& problem);

// As ReadRunFile, from text already in memory.
int ParseRunText(const std::string& text, Recording& recording, RunClaim& claim, std::string& problem);
