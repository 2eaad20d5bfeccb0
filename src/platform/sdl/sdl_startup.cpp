// Starting and stopping SDL for the game: the hints that make the window an
// integer-scaled, unsynchronised 176 x 220 picture known to the desktop as
// "pelkodog", then video, controllers, sound and the diagnostics.
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace {

bool debugEnabled = false;

}  // namespace

bool SdlDebugEnabled()
{
    return debugEnabled;
}

bool SdlStartBackend()
{
    const char* debug = std::getenv("PELKODOG_DEBUG");
    debugEnabled = debug != nullptr && std::strcmp(debug, "1") == 0;

    // Our own handlers turn termination signals into the quit request.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The desktop matches the window to pelkodog.desktop by its class (X11)
    // or app id (Wayland); the user's own setting wins.
    SDL_SetHint(SDL_HINT_APP_NAME, "pelkodog");
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", "pelkodog", 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", "pelkodog", 0);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // Closing the window is a close request to the game, nothing more.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // without it: keyboard only
    SdlOpenAudio();
    SdlStartFrameLog();
    return true;
}

void SdlStopBackend()
{
    SdlStopFrameLog();
    SdlReleaseWindow();
    SdlCloseAudio();
    SdlCloseInstance();
    SDL_Quit();
}
