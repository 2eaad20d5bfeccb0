// What the parts of the SDL driver share among themselves, with the desktop
// program (src/platform/desktop/) and with the program's main. The game never
// includes this.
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

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/sdl/sdl_keymap.h"

// Starts SDL's video and events (false when no display can be reached), the
// game controllers, sound and the diagnostics.
bool SdlStartBackend();

// Releases every window, device and controller and stops SDL.
void SdlStopBackend();

// Ends the process with a line on stderr when the connection to the
// display is gone (SDL's Wayland driver reports that as a quit event).
void SdlEndIfDisplayLost();

// The handler main installs for SIGTERM, SIGINT and SIGHUP.
void SdlQuitSignalHandler(int signalNumber);

// The window's SDL window, or nullptr when there is none.
SDL_Window* SdlWindow();

// A handset key message for the game, as if the keyboard had sent it.
void SdlPostHandsetKey(bool down, int16_t code);

// A window that reads its keys itself (the replay viewer): the keyboard's
// keys go to raw first (a true answer keeps the key from the key map), and
// every handset key of the keyboard or a controller goes to handset at
// once, never through the game's queue, so that no press of a quick burst
// waits for a later frame or finds the queue full. nullptr: the game's way.
typedef bool (*SdlRawKeyHandler)(bool down, SDL_Keycode key, bool repeat);
typedef void (*SdlHandsetKeyHandler)(bool down, int16_t code, bool repeat);
void SdlSetKeyHandlers(SdlRawKeyHandler raw, SdlHandsetKeyHandler handset);

// Carries out one of the desktop's own commands (pause, mute, ...).
void SdlRunCommand(DesktopCommand command);

// Game controllers (sdl_controllers.cpp): a controller event (added,
// removed, button, axis) becomes the handset keys it holds; forgetting
// closes them all.
void SdlHandleControllerEvent(const SDL_Event& event);
void SdlForgetControllers();

// The point of the 176 x 220 picture under window point (x, y) as a mouse
// event gives it; false when the point lies outside the picture.
bool SdlWindowPointToPicture(int x, int y, int* pictureX, int* pictureY);

// Releases the window (and its display) without messages, at shutdown.
void SdlReleaseWindow();

// Display: renderer and texture of the window.
void SdlReleaseDisplay();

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

// Diagnostics.
bool SdlDebugEnabled();
void SdlStartFrameLog();
void SdlStopFrameLog();
void SdlNotePresentation();  // counts presentations for PELKODOG_QUIT_AFTER

// Sound.
void SdlOpenAudio();  // once, after the first menu frame: a second copy never opens the device
void SdlCloseAudio();
void SdlHandleAudioEvent(const SDL_Event& event);

// Sound off (M, --mute): no clip plays, and one sounding stops.
void SdlSetMuted(bool muted);
bool SdlMuted();

// The tick count stands still while frozen (pause) and runs on afterwards
// from where it stood.
void SdlFreezeTickCount(bool frozen);

// The game's last presented frame, 176 x 220 RGB565.
const uint16_t* SdlGameFramePixels();

// Puts a 176 x 220 RGB565 picture of the backend's own (the pause picture)
// on the screen in place of the game's frame, which stays as it was.
void SdlPresentPicture(const uint16_t* picture);

// Sets the window's title: the game's, then " (paused)" and " (muted)".
void SdlUpdateTitle();
// Text put after the window's own title (before "(paused)"), "" for none.
void SdlSetTitleExtra(const std::string& extra);

// The whole scale the window opens at: wanted (0: the largest that fits),
// but never larger than the desktop shows, which is said on stderr.
int SdlWindowScale(int wanted);

// Full screen (F11, Alt+Enter, --fullscreen): the desktop's own, or where
// nothing grants it (X with no window manager) the window covering the
// desktop. SdlForgetFullScreen: the window is gone.
bool SdlFullScreen();
void SdlSetFullScreen(bool full);
void SdlForgetFullScreen();

// Raises the window over the others, restoring it when minimised.
void SdlRaiseWindow();
