// How the window fits the desktop: the whole scale it opens at (the largest
// that fits, and never more than the desktop can show), and full screen.
//
// Full screen is the desktop's own (SDL's FULLSCREEN_DESKTOP) wherever a
// window manager or compositor is there to grant it. An X server with no
// window manager grants nothing: SDL would take the window for full screen
// and size its image to the whole desktop while the window stayed as it was,
// so only a corner of the picture showed. There the window itself is moved
// and sized to cover the desktop, and put back where it was afterwards.
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include "platform/platform.h"
#include "platform/sdl/sdl_desktop_fit.h"
#include "platform/sdl/sdl_program.h"
#include "platform/sdl/sdl_startup.h"
#include "platform/sdl/sdl_window.h"

namespace {

// Full screen made by hand (no window manager): where the window was.
bool coveringDesktop = false;
SDL_Rect windowedPlace{0, 0, 0, 0};

#if defined(SDL_VIDEO_DRIVER_X11)
// True when an EWMH window manager runs on the window's X display: the root
// window names a check window, and that window names itself. Xlib is the
// copy SDL loaded, reached without linking to it.
bool X11HasWindowManager(Display* display)
{
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) return true;  // not SDL's X11: leave it to SDL
    typedef Atom (*InternAtom)(Display*, const char*, Bool);
    typedef int (*GetProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                               unsigned long*, unsigned char**);
    typedef int (*Free)(void*);
    typedef Window (*RootOf)(Display*);
    const InternAtom internAtom = reinterpret_cast<InternAtom>(dlsym(xlib, "XInternAtom"));
    const GetProperty getProperty = reinterpret_cast<GetProperty>(dlsym(xlib, "XGetWindowProperty"));
    const Free xFree = reinterpret_cast<Free>(dlsym(xlib, "XFree"));
    const RootOf rootOf = reinterpret_cast<RootOf>(dlsym(xlib, "XDefaultRootWindow"));
    bool found = true;
    if (internAtom != nullptr && getProperty != nullptr && xFree != nullptr && rootOf != nullptr) {
        const Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
        // The window a property of type WINDOW on window names; 0 for none.
        auto named = [&](Window window) -> Window {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            Window result = 0;
            if (getProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
                    Success &&
                type == XA_WINDOW && format == 32 && count == 1 && data != nullptr)
                result = *reinterpret_cast<Window*>(data);
            if (data != nullptr) xFree(data);
            return result;
        };
        // A check window left by a manager that has gone answers with
        // BadWindow, which the game's error handler lets pass.
        const Window wm = check == 0 ? 0 : named(rootOf(display));
        found = wm != 0 && named(wm) == wm;
    }
    dlclose(xlib);  // SDL still holds it
    return found;
}
#endif

// False only where nothing would grant a full-screen request.
bool DesktopGrantsFullScreen(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
        return X11HasWindowManager(info.info.x11.display);
#else
    (void)window;
#endif
    return true;
}

// Covers the desktop with the window, or puts it back.
void CoverDesktop(SDL_Window* window, bool cover)
{
    if (cover) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &bounds) != 0) return;
        SDL_GetWindowPosition(window, &windowedPlace.x, &windowedPlace.y);
        SDL_GetWindowSize(window, &windowedPlace.w, &windowedPlace.h);
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
        coveringDesktop = true;
    } else {
        SDL_SetWindowSize(window, windowedPlace.w, windowedPlace.h);
        SDL_SetWindowPosition(window, windowedPlace.x, windowedPlace.y);
        SDL_SetWindowBordered(window, SDL_TRUE);
        coveringDesktop = false;
    }
}

// Height the window's own frame and what the desktop keeps for itself may
// take beyond the usable area SDL reports. On X11 the work area leaves out
// the panels (_NET_WORKAREA) but not the title bar. On Wayland SDL 2.26
// knows only the whole output: a panel (weston's is 32 px) and a title bar
// drawn by libdecor or the compositor come off it too.
int FrameReserve(const SDL_Rect& usable, const SDL_Rect& whole)
{
    constexpr int kTitleBar = 32;
    constexpr int kPanel = 32;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return 0;
    if (std::strcmp(driver, "x11") == 0) return kTitleBar;
    if (std::strcmp(driver, "wayland") != 0) return 0;
    const bool told = usable.h < whole.h || usable.w < whole.w;
    return told ? kTitleBar : kTitleBar + kPanel;
}

}  // namespace

int SdlFittingScale(int usableWidth, int usableHeight, int reserve)
{
    return std::max(1, std::min(usableWidth / kPictureWidth, (usableHeight - reserve) / kPictureHeight));
}

int SdlWindowScale(int wanted)
{
    SDL_Rect usable{};
    SDL_Rect whole{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return wanted > 0 ? wanted : 1;
    if (SDL_GetDisplayBounds(0, &whole) != 0) whole = usable;
    const int reserve = FrameReserve(usable, whole);
    const int fits = SdlFittingScale(usable.w, usable.h, reserve);
    if (wanted <= 0) return fits;
    if (wanted <= fits) return wanted;
    // A window larger than the desktop opens partly off it, its controls
    // out of reach.
    PlatReport("scale " + std::to_string(wanted) + " does not fit the desktop's " + std::to_string(usable.w) + " x " +
               std::to_string(usable.h) + "; the window takes scale " + std::to_string(fits));
    return fits;
}

bool SdlFullScreen()
{
    SDL_Window* window = SdlWindow();
    if (window == nullptr) return false;
    return coveringDesktop || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlSetFullScreen(bool full)
{
    SDL_Window* window = SdlWindow();
    if (window == nullptr || full == SdlFullScreen()) return;
    if (coveringDesktop) {
        CoverDesktop(window, false);
    } else if (!full) {
        SDL_SetWindowFullscreen(window, 0);
    } else if (DesktopGrantsFullScreen(window)) {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        CoverDesktop(window, true);
    }
    SdlTellProgram(kProgramExposed);
}

void SdlForgetFullScreen()
{
    coveringDesktop = false;
}

bool SdlWindowSize(int* width, int* height)
{
    *width = 0;
    *height = 0;
    SDL_Window* window = SdlWindow();
    if (window == nullptr) return false;
    SDL_GetWindowSize(window, width, height);
    return true;
}

void SdlSetWindowSize(int width, int height)
{
    SDL_Window* window = SdlWindow();
    if (window != nullptr) SDL_SetWindowSize(window, width, height);
}

bool SdlUsableArea(int* width, int* height)
{
    SDL_Window* window = SdlWindow();
    const int display = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) != 0) return false;
    *width = usable.w;
    *height = usable.h;
    return true;
}
