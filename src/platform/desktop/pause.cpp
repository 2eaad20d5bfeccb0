// Pause on the desktop: while paused no frame starts (the window's message
// pump holds the main loop, see sdl_window.cpp), the tick count stands still,
// and the window shows the last frame dimmed with the pause menu (or the key
// overlay) over it (pause_menu.cpp). The
// game's own frame is never touched: the picture is drawn into memory of our
// own and presented in place of the game's.
#include "platform/desktop/pause.h"

#include <array>

#include "platform/desktop/notice.h"
#include "platform/desktop/pause_menu.h"
#include "platform/plat_display.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_program.h"
#include "platform/sdl/sdl_window.h"

namespace {

bool paused = false;
std::array<uint16_t, kPicturePixels> overlayPixels;

void ShowOverlay()
{
    DrawPauseOverlay(SdlGameFramePixels(), overlayPixels.data());
    // A notice goes to the foot, clear of the menu's and the overlay's heading.
    SdlPresentPicture(SdlWithNotice(overlayPixels.data(), true));
}

}  // namespace

void DrawPauseOverlay(const uint16_t* frame, uint16_t* overlay)
{
    DrawPausePicture(frame, overlay);
}

bool SdlPaused()
{
    return paused;
}

void SdlSetPaused(bool pause)
{
    if (pause == paused) return;
    paused = pause;
    if (!pause) SdlEndKeysPageWait();
    if (pause) SdlPauseMenu() = PauseMenuState();  // every pause opens the menu on Resume
    SdlFreezeTickCount(pause);
    SdlHoldGame(pause);
    SdlUpdateTitle();
    // On resume the next frame, due within 31 ms, replaces the picture.
    if (pause) ShowOverlay();
}

void SdlRedrawPause()
{
    if (paused) ShowOverlay();
}
