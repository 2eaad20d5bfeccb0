// Recorded games on the desktop. Every game is recorded in memory: every
// handset key message and a close, by frame, the clock's reading where it
// is not 31 ms after the previous frame's, and a hash of the frame every 256
// frames. --record FILE copies that to FILE, flushed every second so that a
// crash keeps what came before; each game that enters the table is kept as
// a run (sdl_runs.h). --replay FILE plays such a file in the window at the
// normal pace and checks every hash; its tick count moves 31 ms a frame,
// as the headless runner's does, or as its tick lines say.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The game is always recorded in memory (platform/common/run_record.h);
// table is the game's high-score table (200 bytes), read once loading is
// over as the recording's starting table.
void SdlSetUpRecorder(const uint8_t* table);

// Copies the recording into path as it grows: a new file made once this
// copy has its window (never over an existing file or through a link).
// False, with one line on stderr, when path exists or its folder takes no
// file.
bool SdlStartRecording(const char* path);

// The window shows the replay viewer's frames (sdl_viewer.h): nothing is
// recorded, and the handset keys go to the viewer.
void SdlStartViewing();

// Reads the recording at path to play it back (the recorded table is held in
// memory: the player's high-score file is neither read nor written). False,
// with one line on stderr, when it cannot be read or is no recording.
bool SdlStartReplay(const char* path);

// Ends the recording or replay once the game has returned exitCode; returns
// the program's exit code: 3 when a replay differed from its recording, 1
// when the recording could not be written, else exitCode.
int SdlFinishRecording(int exitCode);

// --- hooks of the backend -------------------------------------------------

// True while the game's tick count is a replay's own.
bool SdlRecordClockRuns();
// The game's tick count while SdlRecordClockRuns().
uint32_t SdlRecordTick();
// The frame wait: moves the tick count to target and returns the time of the
// monotonic clock (ms) to sleep until, 31 ms after the previous frame began
// there (or nowMs when that has passed: no time is made up).
uint64_t SdlRecordIdleUntil(uint32_t target, uint64_t nowMs);
// The wait is over: the frame begins at nowMs on the monotonic clock.
void SdlRecordFrameBegins(uint64_t nowMs);

// Every presentation, with the frame as presented (176 x 220 RGB565).
void SdlRecordPresented(const uint16_t* frame);
// Every message that reaches the window.
void SdlRecordDispatched(const PlatMessage& message);
// A message did not fit in the window's queue: true when a replay takes
// that as its end (the game would see other keys than the recording holds:
// it says so, and the program's exit status is 3).
bool SdlReplayLostMessage();
// Every handset key the keyboard or a gamepad would send: true when a replay
// takes it (the keys do nothing then, but A ends the replay).
bool SdlReplayTakesKey(bool down, int16_t code);

// True while a recording is being replayed in the window.
bool SdlReplayRuns();

// Posts a message to the game's window (defined with the window's queue).
void SdlPostToWindow(uint32_t message, uintptr_t wParam, intptr_t lParam);
