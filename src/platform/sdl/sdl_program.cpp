// The driver's side of the seam to the desktop program: the handler, the
// choices handed down and the hold (see sdl_program.h).
#include "platform/sdl/sdl_program.h"

namespace {

SdlProgramHandler programHandler = nullptr;
SdlChoices driverChoices;
bool gameHeld = false;

}  // namespace

void SdlSetProgramHandler(SdlProgramHandler handler)
{
    programHandler = handler;
}

void SdlTellProgram(SdlProgramEvent* event)
{
    if (programHandler != nullptr) programHandler(event);
}

void SdlTellProgram(SdlProgramEventKind kind)
{
    SdlProgramEvent event{kind};
    SdlTellProgram(&event);
}

void SdlSetChoices(const SdlChoices& choices)
{
    driverChoices = choices;
}

const SdlChoices& SdlTakenChoices()
{
    return driverChoices;
}

void SdlHoldGame(bool held)
{
    gameHeld = held;
}

bool SdlGameHeld()
{
    return gameHeld;
}
