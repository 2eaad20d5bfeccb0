// The desktop's window: SDL's window for the game's one window
// (platform/common/window_core keeps the class table, the window and its
// queue), and SDL's events fed into the queue (keyboard and game
// controllers as the handset's keys through sdl_keymap, exposures as paint
// requests, the close button as a close request; controllers in
// sdl_controllers). The desktop's own keys
// (pause, mute, screenshot, full screen) are handled here and never reach
// the game: they, the mouse over a paused window, the focus and exposures
// go to the desktop program through its handler (sdl_program.h). While paused, the message pump holds the main loop: no
// frame starts until the player resumes, closes the window or a signal arrives.
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/common/key_holds.h"
#include "platform/common/recording.h"
#include "platform/common/taps.h"
#include "platform/common/window_core.h"
#include "platform/plat_report.h"
#include "platform/platform.h"
#include "platform/sdl/icon_data.h"
#include "platform/sdl/sdl_controllers.h"
#include "platform/sdl/sdl_desktop_fit.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_keymap.h"
#include "platform/sdl/sdl_name_typing.h"
#include "platform/sdl/sdl_program.h"
#include "platform/sdl/sdl_sound.h"
#include "platform/sdl/sdl_startup.h"
#include "platform/sdl/sdl_window.h"

namespace {

struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

std::unique_ptr<SDL_Window, WindowDeleter> sdlWindow;

// --- keys ------------------------------------------------------------------

// A focus loss pauses once the focus has stayed away a moment: a Wayland
// compositor takes the keyboard focus away and gives it straight back when
// another keyboard (with a keymap of its own) becomes the active one, and
// that is no player leaving the window.
constexpr uint32_t kFocusLossGraceMs = 100;
bool focusLossPending = false;
uint32_t focusLostAt = 0;

bool altEnterHeld = false;  // the Enter of an Alt+Enter: its repeats and release stay ours

// A pump of the game's messages ends when it finds the queue empty; key-ups
// may be held back to the next one (platform/common/taps).
bool pumpOver = true;  // the last look at the queue found it empty (or none was made)

// PELKODOG_PUMP_LOG=FILE: one line at the start of each pump of the game's
// messages, "tick T hash H": the tick count, and the FNV-1a 32 hash of the
// frame last presented as the headless runner's trace gives it.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
std::unique_ptr<std::FILE, FileCloser> pumpLog;
bool pumpLogChecked = false;

void LogPump()
{
    if (!pumpLogChecked) {
        pumpLogChecked = true;
        const char* path = std::getenv("PELKODOG_PUMP_LOG");
        if (path != nullptr && path[0] != '\0') pumpLog.reset(std::fopen(path, "w"));
    }
    if (!pumpLog) return;
    std::fprintf(pumpLog.get(), "tick %u hash %u\n", PlatGetTickCount(), HashFrame(SdlGameFramePixels()));
    std::fflush(pumpLog.get());  // the tests read it while the game runs
}

void PostMessage(const PlatMessage& message)
{
    PostWindowMessage(message.window, message.message, message.wParam, message.lParam);
}

// A new pump begins: what was held back goes first.
void StartPump()
{
    LogPump();
    pumpOver = false;
    TapStartPump(PostMessage);
    SdlNameTypingPump();  // a name typed on the keyboard: the next frame's keys
}

SdlRawKeyHandler rawKeyHandler = nullptr;
SdlHandsetKeyHandler handsetKeyHandler = nullptr;

void PostKey(bool down, int16_t code, bool repeat)
{
    if (!OwnWindowExists()) return;
    if (handsetKeyHandler != nullptr) {
        handsetKeyHandler(down, code, repeat);
        return;
    }
    if (down) SdlNameTypingSawHandsetKey(code);
    // While paused the presses drive the pause menu.
    if (SdlGameHeld() && down) {
        SdlProgramEvent event{kProgramHeldKey};
        event.code = code;
        event.repeat = repeat;
        SdlTellProgram(&event);
        return;
    }
    if (!KeyReachesGame(down, code, repeat, SdlGameHeld())) return;
    TapPassKeyMessage(KeyMessage(down, code, repeat), PostMessage);
}

void RunCommand(DesktopCommand command)
{
    if (command == kCommandNone) return;
    SdlProgramEvent event{kProgramCommand};
    event.command = command;
    SdlTellProgram(&event);
}

void TellPointer(int x, int y, bool clicked)
{
    SdlProgramEvent event{kProgramPointer};
    event.x = x;
    event.y = y;
    event.clicked = clicked;
    SdlTellProgram(&event);
}

void HandleKey(const SDL_KeyboardEvent& key)
{
    if (rawKeyHandler != nullptr && rawKeyHandler(key.type == SDL_KEYDOWN, key.keysym.sym, key.repeat != 0)) return;
    if (SdlNameTypingTakesKey(key)) return;  // in name entry, typing keys type
    const KeyEventIn event{key.type == SDL_KEYDOWN, key.repeat != 0, key.keysym.sym, key.keysym.mod};
    const KeyMapOutcome outcome = MapKeyEvent(SdlTakenChoices().keys, event, &altEnterHeld);
    RunCommand(outcome.command);
    for (int i = 0; i < outcome.codeCount; ++i) PostKey(outcome.down, outcome.codes[i], outcome.repeat);
}

void HandleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        SdlEndIfDisplayLost();
        if (OwnWindowExists()) PostToOwnWindow(kMsgClose, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        if (!OwnWindowExists() || event.window.windowID != SDL_GetWindowID(SdlWindow())) break;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            SetPaintPending(true);
            SdlTellProgram(kProgramExposed);
            break;
        case SDL_WINDOWEVENT_CLOSE: PostToOwnWindow(kMsgClose, 0, 0); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (!focusLossPending) {
                focusLossPending = true;
                focusLostAt = SDL_GetTicks();
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focusLossPending = false; break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: HandleKey(event.key); break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION: SdlHandleControllerEvent(event); break;
    case SDL_TEXTINPUT: SdlNameTypingText(event.text.text); break;
    case SDL_MOUSEMOTION:
        if (SdlGameHeld()) TellPointer(event.motion.x, event.motion.y, false);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (SdlGameHeld() && event.button.button == SDL_BUTTON_LEFT) TellPointer(event.button.x, event.button.y, true);
        break;
    case SDL_AUDIODEVICEADDED:
    case SDL_AUDIODEVICEREMOVED: SdlHandleAudioEvent(event); break;
    default: break;
    }
}

void PumpEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    if (focusLossPending && SDL_GetTicks() - focusLostAt >= kFocusLossGraceMs) {
        focusLossPending = false;
        if (OwnWindowExists()) SdlTellProgram(kProgramFocusLost);
    }
    SdlTellProgram(kProgramPumped);
    SdlTendAudio();
}

// Sleeps on the window's events while paused and nothing waits in the queue
// (a close request, or the release of a key the game holds, is handed out
// at once). A window that is gone or a signal ends the pause.
void WaitWhilePaused()
{
    while (SdlGameHeld() && WindowQueueCount() == 0) {
        if (!OwnWindowExists() || PlatQuitPending()) {
            SdlTellProgram(kProgramHoldEnds);
            SdlHoldGame(false);
            return;
        }
        SDL_Event event;
        // Wake now and then for the instance socket and signals, which SDL
        // does not watch.
        if (SDL_WaitEventTimeout(&event, 100)) HandleEvent(event);
        PumpEvents();
        SdlTellProgram(kProgramHeldWake);
    }
}

// A process that exits while the window still exists did not come through
// the game's shutdown: the X library ends the program this way when the
// display goes away. The static destructors would then ask the dead display
// to destroy the window and wait for its answer for ever, so the process
// ends here, with the X library's exit code.
void ExitWithoutDisplay()
{
    if (!OwnWindowExists()) return;
    std::fflush(nullptr);
    SdlReportLostDisplay();
    _exit(1);
}

void SetIcon(SDL_Window* window)
{
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(kIcon32), 32, 32, 32, 32 * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace

void SdlSetKeyHandlers(SdlRawKeyHandler raw, SdlHandsetKeyHandler handset)
{
    rawKeyHandler = raw;
    handsetKeyHandler = handset;
}

void SdlPostHandsetKey(bool down, int16_t code)
{
    PostKey(down, code, false);
}

SDL_Window* SdlWindow()
{
    return sdlWindow.get();
}

void SdlReleaseWindow()
{
    SdlReleaseDisplay();
    sdlWindow.reset();
    ForgetWindow();
    SdlForgetControllers();
    SdlForgetFullScreen();
    focusLossPending = false;
    TapReset();
    SdlNameTypingReset();
    PlatSetReportShower(nullptr);
    ForgetGameHolds();
    SdlTellProgram(kProgramWindowGone);
}

namespace {
std::string titleExtra;  // the replay viewer's speed
}  // namespace

void SdlSetTitleExtra(const std::string& extra)
{
    titleExtra = extra;
    SdlUpdateTitle();
}

void SdlUpdateTitle()
{
    SDL_Window* window = SdlWindow();
    if (window == nullptr) return;
    std::string title = OwnWindowTitle() + titleExtra;
    if (SdlGameHeld()) title += " (paused)";
    if (SdlMuted()) title += " (muted)";
    SDL_SetWindowTitle(window, title.c_str());
}

void SdlPostToWindow(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (OwnWindowExists()) PostToOwnWindow(message, wParam, lParam);
}

void SdlRaiseWindow()
{
    SDL_Window* window = SdlWindow();
    if (window == nullptr) return;
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0) SDL_RestoreWindow(window);
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
}

// --- the window of window_core -----------------------------------------------

bool BackendMakeWindow(const PlatWindowClass& windowClass, const char* title, uint32_t, uint32_t style, int, int, int,
                       int)
{
    // The handset's window was top-most and covered its screen; on the
    // desktop it is an ordinary window (kStyleExTopmost is ignored), sized
    // to the largest whole multiple of the frame that fits.
    const int scale = SdlWindowScale(SdlTakenChoices().scale);
    uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if ((style & kStyleVisible) == 0) flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kPictureWidth * scale,
                                          kPictureHeight * scale, flags);
    if (window == nullptr) return false;
    if (windowClass.iconResource == 101) SetIcon(window);

    static const bool exitGuarded = std::atexit(ExitWithoutDisplay) == 0;
    (void)exitGuarded;
    sdlWindow.reset(window);
    return true;
}

void BackendWindowMade()
{
    // Only now: making the renderer (during the create message) may make
    // the window anew, and SDL loses a minimum size set before.
    SDL_SetWindowMinimumSize(sdlWindow.get(), kPictureWidth, kPictureHeight);
    SdlUpdateTitle();
    if (SdlTakenChoices().fullScreen) SdlSetFullScreen(true);
    SdlTellProgram(kProgramWindowMade);
}

void BackendWindowGone()
{
    SdlReleaseDisplay();  // in case the procedure left it open
    sdlWindow.reset();
    PlatSetReportShower(nullptr);
    SdlForgetFullScreen();
    focusLossPending = false;
    SdlTellProgram(kProgramWindowGone);
}

void BackendShowWindow(int showCommand)
{
    SDL_Window* window = sdlWindow.get();
    switch (showCommand) {
    case 0: SDL_HideWindow(window); break;  // hide
    case 2:
    case 6:
    case 7: SDL_MinimizeWindow(window); break;  // minimised
    case 3:
        SDL_ShowWindow(window);
        SDL_MaximizeWindow(window);
        break;
    default: SDL_ShowWindow(window); break;
    }
}

void BackendGatherEvents()
{
    if (pumpOver) StartPump();
    PumpEvents();
    if (WindowQueueCount() == 0) WaitWhilePaused();
}

void BackendPumpEnded()
{
    // The pump ends here (the game's pump also stops at a paint request).
    pumpOver = true;
}

bool BackendWaitForEvents()
{
    // Wake now and then for the instance socket, which SDL does not watch.
    SDL_WaitEventTimeout(nullptr, 50);
    return true;
}

void BackendDispatching(const PlatMessage& message)
{
    if (message.message == kMsgPaint) SetPaintPending(false);
    SdlProgramEvent event{kProgramDispatching};
    event.message = &message;
    SdlTellProgram(&event);
}

// A message that does not fit is never dropped unnoticed: the game says so
// once (a replay's game is the runner's, which stops there itself).
void BackendMessageLost(uint32_t)
{
    PlatReportOnce("more key messages came at once than the window's queue takes; the game missed some");
}

int PlatOpenInput()
{
    // The keyboard reaches the window by itself; controllers arrive as
    // device-added events, those present at start included.
    return 1;
}

PlatKeyList PlatGetDefaultKeys(int)
{
    return DefaultKeyList();
}
