// Recorded games on the desktop. Every game is recorded in memory: every
// handset key message and a close, by frame, the clock's reading where it
// is not 31 ms after the previous frame's, and a hash of the frame every 256
// frames. --record FILE copies that to FILE, flushed every second so that a
// crash keeps what came before; each game that enters the table is kept as
// a run (runs.h). --replay FILE shows such a file in the replay viewer
// (viewer.h), whose game is the headless runner's.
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

// The window shows the replay viewer's frames (viewer.h): nothing is
// recorded, and the handset keys go to the viewer.
void SdlStartViewing();

// Ends the recording once the game has returned exitCode; returns the
// program's exit code: 1 when the recording could not be written, 2 when
// its file could not be made, else exitCode.
int SdlFinishRecording(int exitCode);

// --- hooks of the backend -------------------------------------------------

// Every presentation, with the frame as presented (176 x 220 RGB565).
void SdlRecordPresented(const uint16_t* frame);
// Every message that reaches the window.
void SdlRecordDispatched(const PlatMessage& message);
// True while the window shows the replay viewer's frames.
bool SdlReplayRuns();
