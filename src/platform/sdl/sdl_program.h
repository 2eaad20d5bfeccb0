// The seam between the SDL driver and the desktop program above it
// (src/platform/desktop/): the driver tells the program what happened
// through the one handler the program sets, takes its choices from what the
// program hands it, and holds the game while the program says so (pause).
// The driver never names a routine of the program.
#pragma once

#include <cstdint>

#include "platform/plat_window.h"
#include "platform/sdl/sdl_keymap.h"

enum SdlProgramEventKind {
    kProgramCommand,      // command: one of the desktop's own commands (pause, mute, ...)
    kProgramHeldKey,      // code, repeat: a handset key pressed while the game is held
    kProgramPointer,      // x, y (window points), clicked: the mouse while the game is held
    kProgramFocusLost,    // the focus has stayed away from the window a moment
    kProgramExposed,      // what the window shows must be drawn anew
    kProgramWindowMade,   // the window is up and shown
    kProgramWindowGone,   // the window is gone
    kProgramHoldEnds,     // the window is gone or a quit is pending: the hold must end
    kProgramPumped,       // the driver has looked at its events: serve what waits
    kProgramHeldWake,     // the driver woke while the game is held
    kProgramPresenting,   // picture: the game's frame; the handler may point picture at what to show
    kProgramDispatching,  // message: a message handed to the game
    kProgramSleeping,     // the game sleeps: the handler puts in waitedMs what of it is spent already
    kProgramStopping,     // the driver stops
};

struct SdlProgramEvent {
    SdlProgramEventKind kind;
    DesktopCommand command = kCommandNone;
    int16_t code = 0;
    bool repeat = false;
    int x = 0;
    int y = 0;
    bool clicked = false;
    const uint16_t* picture = nullptr;
    const PlatMessage* message = nullptr;
    uint32_t waitedMs = 0;
};

using SdlProgramHandler = void (*)(SdlProgramEvent* event);

// The program's handler of the driver's events; nullptr: none (the driver
// then runs the bare game).
void SdlSetProgramHandler(SdlProgramHandler handler);

// Hands one event to the program's handler, if there is one.
void SdlTellProgram(SdlProgramEvent* event);
void SdlTellProgram(SdlProgramEventKind kind);

// What the driver takes from the program's choices, handed over before the
// window opens.
struct SdlChoices {
    KeyBindingTable keys = DefaultKeyBindings();
    int scale = 0;  // the window's whole scale; 0: the largest that fits the desktop
    bool fullScreen = false;
    int stickDeadZone = kDefaultStickDeadZone;
};
void SdlSetChoices(const SdlChoices& choices);
const SdlChoices& SdlTakenChoices();

// While the game is held (paused), no frame starts, the handset's key-downs
// and the mouse go to the program, and the title says so.
void SdlHoldGame(bool held);
bool SdlGameHeld();
