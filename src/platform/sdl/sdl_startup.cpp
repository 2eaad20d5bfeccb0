// Starting and stopping SDL for the game: the hints that make the window an
// integer-scaled, unsynchronised 176 x 220 picture known to the desktop as
// "pelkodog", then video, controllers, sound and the diagnostics.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL_syswm.h>

#include "platform/platform.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_program.h"
#include "platform/sdl/sdl_sound.h"
#include "platform/sdl/sdl_startup.h"
#include "platform/sdl/sdl_wayland.h"
#include "platform/sdl/sdl_window.h"

// Last: Xlib's macros (None, Status, Bool) must not meet the headers above.
#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#define PELKO_HAVE_XLIB 1
#endif

namespace {

bool debugEnabled = false;

// The real stderr while a QuietStderr points it away; -1 when it is not.
int hiddenStderr = -1;
bool lostDisplayTold = false;
bool starting = false;      // SDL is being started: a library may end us meanwhile
bool startToldWhy = false;  // the start failed and said why

// Xlib's own answer to a lost connection during SDL_Init, before ours is
// set, is exit(1) with its message hidden: the line still goes out.
void SayWhyStartEnded()
{
    if (starting) SdlReportLostDisplay();
}

// When no display answers, SDL settles for a driver that draws nowhere;
// that counts as no display unless the user asked for it by name.
bool IsRealDisplay()
{
    if (std::getenv("SDL_VIDEODRIVER") != nullptr) return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    for (const char* nowhere : {"offscreen", "dummy", "evdev"})
        if (std::strcmp(driver, nowhere) == 0) return false;
    return true;
}

// Xlib's own answer to a lost connection (the window killed from outside,
// the X server gone) prints a line and calls exit(), whose clean-up calls
// back into SDL on the dead connection: that can hang for good at 100% of a
// core with the lock still held. Ours ends the process at once; the lock
// goes with it, and nothing touches the connection again.
int EndOnLostDisplay(void*)
{
    SdlReportLostDisplay();
    _exit(1);
}

// SDL's Wayland driver answers a compositor that went away with a quit
// event, which would pass for the player closing the window: the
// connection's own error tells the two apart.
bool WaylandConnectionLost()
{
    SDL_Window* window = SdlWindow();
    if (window == nullptr) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) return false;
    void* client = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (client == nullptr) return false;
    typedef int (*GetError)(struct wl_display*);
    const GetError getError = reinterpret_cast<GetError>(dlsym(client, "wl_display_get_error"));
    const bool lost = getError != nullptr && info.info.wl.display != nullptr && getError(info.info.wl.display) != 0;
    dlclose(client);  // SDL still holds it
    return lost;
}

#ifdef PELKO_HAVE_XLIB
// The handler that was in place before ours (SDL's, which restores the
// desktop's mode and then calls Xlib's default: a printed report and exit).
XErrorHandler earlierErrorHandler = nullptr;

// A protocol error about a window or drawable that no longer exists comes
// late and harmlessly: a request (a reply to a drag source, an event for a
// window another client has just destroyed) that named a window already
// gone. Xlib's default handler would end the game for it with status 1; it
// is ignored. Every other error goes on to the handler before ours. Only
// the error's own fields are read: an error handler may not make requests.
bool IsGoneWindowError(const XErrorEvent* error)
{
    if (error->error_code != BadWindow && error->error_code != BadDrawable) return false;
    if (debugEnabled) {
        static const char line[] = "pelkodog: ignored an X error about a window that is gone\n";
        ssize_t ignored = write(STDERR_FILENO, line, sizeof line - 1);
        (void)ignored;
    }
    return true;
}

int IgnoreGoneWindows(Display* display, XErrorEvent* error)
{
    if (IsGoneWindowError(error)) return 0;
    return earlierErrorHandler != nullptr ? earlierErrorHandler(display, error) : 0;
}

// SDL keeps the handler it found at start and puts it back when it closes
// its connections; the second one, which carries its wake-up messages to
// the window, is read for the last time then. A wake-up sent while the
// window was being destroyed answers with BadWindow there, and Xlib's
// default handler would turn a clean close into exit status 1. So the same
// rule is in place before SDL starts, under SDL's handler, and chains to
// Xlib's default.
XErrorHandler xlibDefaultErrorHandler = nullptr;

int IgnoreGoneWindowsAtEnd(Display* display, XErrorEvent* error)
{
    if (IsGoneWindowError(error)) return 0;
    return xlibDefaultErrorHandler != nullptr ? xlibDefaultErrorHandler(display, error) : 0;
}

// Loads Xlib ahead of SDL (the same copy SDL will open) when an X display
// is named, and sets the handler SDL will find. Returns the handle to
// release once SDL has started.
void* HandleGoneWindowsAtEnd()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') return nullptr;
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (xlib == nullptr) return nullptr;
    typedef XErrorHandler (*SetErrorHandler)(XErrorHandler);
    const SetErrorHandler setErrorHandler = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
    if (setErrorHandler != nullptr) xlibDefaultErrorHandler = setErrorHandler(IgnoreGoneWindowsAtEnd);
    return xlib;
}
#else
void* HandleGoneWindowsAtEnd()
{
    return nullptr;
}
#endif

// SDL loads Xlib itself; the handlers are set in the copy SDL loaded, found
// without linking to it.
void HandleDisplayErrors()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    typedef int (*IoErrorHandler)(void*);
    typedef IoErrorHandler (*SetIoErrorHandler)(IoErrorHandler);
    const SetIoErrorHandler setHandler = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    if (setHandler != nullptr) setHandler(EndOnLostDisplay);
#ifdef PELKO_HAVE_XLIB
    typedef XErrorHandler (*SetErrorHandler)(XErrorHandler);
    const SetErrorHandler setErrorHandler = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
    if (setErrorHandler != nullptr) earlierErrorHandler = setErrorHandler(IgnoreGoneWindows);
#endif
    dlclose(xlib);  // SDL still holds it
}

}  // namespace

QuietStderr::QuietStderr()
{
    if (debugEnabled) return;
    std::fflush(stderr);
    savedStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (savedStderr >= 0 && devNull >= 0) dup2(devNull, STDERR_FILENO);
    if (devNull >= 0) close(devNull);
    if (hiddenStderr < 0) hiddenStderr = savedStderr;
}

QuietStderr::~QuietStderr()
{
    if (savedStderr < 0) return;
    std::fflush(stderr);
    dup2(savedStderr, STDERR_FILENO);
    if (hiddenStderr == savedStderr) hiddenStderr = -1;
    close(savedStderr);
}

void SdlReportLostDisplay()
{
    if (lostDisplayTold) return;
    lostDisplayTold = true;
    static const char line[] = "pelkodog: lost the connection to the display; ending\n";
    ssize_t ignored = write(hiddenStderr >= 0 ? hiddenStderr : STDERR_FILENO, line, sizeof line - 1);
    (void)ignored;
}

bool SdlDebugEnabled()
{
    return debugEnabled;
}

void SdlEndIfDisplayLost()
{
    if (WaylandConnectionLost()) EndOnLostDisplay(nullptr);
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

    // A Wayland display SDL could not live on is never handed to it.
    if (!SdlPrepareWayland()) {
        startToldWhy = true;
        return false;
    }
    static const bool exitWatched = std::atexit(SayWhyStartEnded) == 0;
    (void)exitWatched;
    {
        // Probing for X11 and Wayland can make their libraries complain on
        // stderr; the one line main prints says it all.
        QuietStderr quiet;
        starting = true;
        void* xlib = HandleGoneWindowsAtEnd();
        const bool started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        if (xlib != nullptr) dlclose(xlib);  // SDL holds its own if it chose X11
        starting = false;
        if (!started) return false;
    }
    if (!IsRealDisplay()) {
        SDL_Quit();
        return false;
    }
    HandleDisplayErrors();
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // without it: keyboard only
    SdlStartFrameLog();
    return true;
}

bool SdlStartToldWhy()
{
    return startToldWhy;
}

void SdlStopBackend()
{
    if (debugEnabled && SdlWaylandKeyboardsWrapped() > 0)
        PlatReport(std::to_string(SdlWaylandKeyboardsWrapped()) + " Wayland keyboards went through the game's wrapper");
    SdlStopFrameLog();
    SdlReleaseWindow();
    SdlCloseAudio();
    SdlTellProgram(kProgramStopping);
    SDL_Quit();
}
