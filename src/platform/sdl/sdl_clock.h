// The desktop's clock: the game's tick count (standing still while frozen),
// the frame wait, and the quit signals.
#pragma once

#include <cstdint>

// The handler main installs for SIGTERM, SIGINT and SIGHUP.
void SdlQuitSignalHandler(int signalNumber);

// Counts presentations for PELKODOG_QUIT_AFTER.
void SdlNotePresentation();

// The tick count stands still while frozen (pause) and runs on afterwards
// from where it stood.
void SdlFreezeTickCount(bool frozen);

// Milliseconds since SDL started, never standing still: the time of the
// notices and the program's own waits.
uint64_t SdlNowMs();
