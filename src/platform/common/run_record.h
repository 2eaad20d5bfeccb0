// The game as it is played, kept in memory from the program's start: the
// recording format of recording.h, fed by a backend with the clock, the
// handset key messages and the presented frames. Each game chosen on the
// menu is recorded besides from its first frame, with a header that says
// where it started (format 3); whenever a frame saves the table with a new
// entry, that game's recording up to the frame plus its result line is a
// run (run_file.h) ready to be kept.
//
// The clock: every reading the game makes during one frame gives the same
// tick, taken from the real clock at the first reading after the previous
// presentation and again when the frame wait ends (RunClockRead,
// RunClockWaited). Where that tick is not the previous frame's + 31 the
// recording gets a tick line, so the replay reads what the game read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/common/run_file.h"

// The recording of the program stops growing here (some hours of play),
// and so does the recording of one game, whose run is then not kept.
constexpr size_t kRunRecordLimit = 4 * 1024 * 1024;

// Forgets everything (for tests and for a new run in one process).
void RunRecordReset();

// The program's version for the header, and where the game's 200-byte
// table lies (read at frame 0, once loading has read the file).
void RunRecordSetup(const std::string& version, const uint8_t* table);

// Whether the program's own recording is kept beside each game's (true
// after a reset): a page that records nothing but runs keeps only the game's.
void RunRecordKeepSession(bool keep);

// The game's clock. RunClockRead: a reading of the game, given the real tick
// now; returns the tick the game sees. RunClockWaited: the frame wait slept
// and the real tick is now realTick.
uint32_t RunClockRead(uint32_t realTick);
void RunClockWaited(uint32_t realTick);

// A handset key message or a close that reached the game's window.
void RunRecordKey(bool down, int16_t code);
void RunRecordClose();

// Every presentation of the game's own frame (176 x 220 RGB565), in order.
// The backend keeps the frame as it is until its next presentation, and the
// last one until the recording's ending is made: only the frames a line
// names are hashed, and the last one when the ending asks.
void RunRecordPresented(const uint16_t* frame);

// Makes the header now if frame 0 has not: the table as it is now.
void RunRecordEnsureHeader();

// The frames presented so far (frame 0 the first after loading): -1 before it.
long RunRecordLastFrame();

// True once the recording grew past kRunRecordLimit and stopped.
bool RunRecordStopped();

// True once the game in progress grew past kRunRecordLimit: it keeps no run.
bool RunRecordGameStopped();
// The bytes the game in progress holds so far (0 before one is chosen).
size_t RunRecordGameSize();

// The recording so far: header (empty before frame 0) and the lines after it.
const std::string& RunRecordHeader();
const std::string& RunRecordBody();
// The closing lines of a recording that ends now: the last frame's hash line
// (when it had none) and "# frames-run N".
std::string RunRecordEnding();

// A run made at the last presentation (its frame saved the table with a new
// entry): true once, with the run's text and claim.
bool RunRecordTakeRun(std::string& text, RunClaim& claim);

// The game's table as RunRecordSetup named it (nullptr before).
const uint8_t* RunRecordTable();

// The table file the last PlatTableEntrySaved named ("" when unsaved):
// the runs are kept beside it.
const std::string& RunRecordTablePath();

// The facts of the last PlatTableEntrySaved call (frames and date unused):
// true once after each call, with the presentation it came before.
bool TakeTableEntrySaved(RunClaim& facts, long& beforePresentation);

// The tick count a replay starts with when none is recorded.
constexpr uint32_t kDefaultStartTick = 100000;
