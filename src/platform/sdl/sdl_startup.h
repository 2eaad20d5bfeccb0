// Starting and stopping the SDL driver, and what it says when the display
// goes away.
//
// Diagnostics, all off unless their environment variable is set:
//   PELKODOG_DEBUG=1          one line on stderr for each raise request that
//                             another copy sends, and for a missing sound device
//   PELKODOG_FRAME_LOG=FILE   one line per presentation: the CLOCK_MONOTONIC
//                             time in microseconds at the end of PlatEndDraw
//   PELKODOG_QUIT_AFTER=N     PlatQuitPending turns true after N presentations
//   PELKODOG_PUMP_LOG=FILE    one line at the start of each pump of the game's
//                             messages: "tick T hash H", the tick count and the
//                             FNV-1a hash of the frame last presented
#pragma once

// Starts SDL's video and events (false when no display can be reached), the
// game controllers, sound and the diagnostics.
bool SdlStartBackend();

// True when SdlStartBackend failed and has said why on stderr already.
bool SdlStartToldWhy();

// Releases every window, device and controller and stops SDL.
void SdlStopBackend();

// Ends the process with a line on stderr when the connection to the
// display is gone (SDL's Wayland driver reports that as a quit event).
void SdlEndIfDisplayLost();

// Keeps stderr quiet while it lives, unless PELKODOG_DEBUG=1: the sound and
// display libraries below SDL report missing devices there themselves, and
// the game runs on without them.
struct QuietStderr {
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;
    int savedStderr = -1;
};

// Says "pelkodog: lost the connection to the display; ending" on the real
// stderr (also while a QuietStderr points it away), once.
void SdlReportLostDisplay();

// PELKODOG_DEBUG=1.
bool SdlDebugEnabled();
