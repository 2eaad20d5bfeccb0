// What the desktop program does with each event of the SDL driver: the
// desktop's own commands, the pause menu's keys and mouse, the pause on a
// lost focus, the recorder, the notices and the other copies.
#include "platform/desktop/driver_link.h"

#include "platform/desktop/choices.h"
#include "platform/desktop/instance.h"
#include "platform/desktop/notice.h"
#include "platform/desktop/options.h"
#include "platform/desktop/pause.h"
#include "platform/desktop/pause_menu.h"
#include "platform/desktop/record.h"
#include "platform/desktop/screenshot.h"
#include "platform/plat_report.h"
#include "platform/sdl/sdl_desktop_fit.h"
#include "platform/sdl/sdl_program.h"
#include "platform/sdl/sdl_sound.h"
#include "platform/sdl/sdl_window.h"

namespace {

void RunCommand(DesktopCommand command)
{
    switch (command) {
    case kCommandPause: SdlSetPaused(!SdlPaused()); break;
    case kCommandScreenshot: SdlSaveScreenshot(); break;
    case kCommandFullScreen: SdlSetFullScreen(!SdlFullScreen()); break;
    case kCommandMute:
        SdlSetMuted(!SdlMuted());
        SdlUpdateTitle();
        SdlShowNotice(SdlMuted() ? "Sound off (M: on)" : "Sound on");
        SdlRedrawPause();
        break;
    case kCommandKeys: SdlShowKeyOverlay(); break;
    case kCommandNone: break;
    }
}

void HandleDriverEvent(SdlProgramEvent* event)
{
    switch (event->kind) {
    case kProgramCommand: RunCommand(event->command); break;
    case kProgramHeldKey: SdlPauseMenuKey(event->code, event->repeat); break;
    case kProgramPointer: SdlPauseMenuMouse(event->x, event->y, event->clicked); break;
    case kProgramFocusLost:
        if (desktopOptions.pauseOnFocusLoss) SdlSetPaused(true);
        break;
    case kProgramExposed: SdlRedrawPause(); break;
    case kProgramWindowMade:
        // The first start names the key that lists the others.
        if (SdlTakeFirstStart()) SdlShowNotice(kFirstStartHint, kFirstStartHintMs);
        PlatSetReportShower(SdlShowReportNotice);  // faults the player should see
        break;
    case kProgramWindowGone:
    case kProgramHoldEnds: SdlSetPaused(false); break;
    case kProgramPumped: SdlServeInstanceRequests(); break;
    case kProgramHeldWake:
        if (SdlTakeNoticeEnded()) SdlRedrawPause();  // the notice's time is over
        break;
    case kProgramPresenting:
        // The game's own frame, before anything is drawn over it: a
        // recording counts and hashes these presentations only.
        SdlRecordPresented(event->picture);
        event->picture = SdlWithNotice(event->picture);
        break;
    case kProgramDispatching: SdlRecordDispatched(*event->message); break;
    case kProgramSleeping: event->waitedMs = SdlTakeAnswerWaitMs(); break;
    case kProgramStopping: SdlCloseInstance(); break;
    }
}

}  // namespace

void ConnectDesktopProgram()
{
    SdlChoices choices;
    choices.keys = desktopOptions.keys;
    choices.scale = desktopOptions.scale;
    choices.fullScreen = desktopOptions.fullScreen;
    choices.stickDeadZone = desktopOptions.stickDeadZone;
    SdlSetChoices(choices);
    SdlSetProgramHandler(HandleDriverEvent);
}
