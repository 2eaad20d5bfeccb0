// The window services on the desktop: the class table, the one window, and
// a message queue of our own fed from SDL's events (keyboard and game
// controllers as the handset's keys through sdl_keymap, exposures as paint
// requests, the close button as a close request). The desktop's own keys
// (pause, mute, screenshot, full screen) are handled here and never reach
// the game. While paused, the message pump holds the main loop: no frame
// starts until the player resumes, closes the window or a signal arrives.
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/sdl/icon_data.h"
#include "platform/common/recording.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_keymap.h"
#include "platform/sdl/sdl_options.h"
#include "platform/sdl/sdl_pause.h"
#include "platform/sdl/sdl_record.h"
#include "platform/sdl/sdl_screenshot.h"
#include "platform/sdl/sdl_taps.h"

namespace {

constexpr int kFrameWidth = 176;
constexpr int kFrameHeight = 220;

struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

struct ClassSlot {
    bool used = false;
    PlatWindowClass windowClass{};
    std::string name;
};

std::array<ClassSlot, 4> classSlots;

struct OwnWindow {
    std::unique_ptr<SDL_Window, WindowDeleter> sdlWindow;
    PlatWindowProc windowProc = nullptr;
    std::string className;
    std::string title;
    bool exists = false;
};

OwnWindow ownWindow;

// The queue: a fixed ring. Key messages fill it only so far that a close
// or the quit always finds room; a key message that does not fit is
// dropped, and never unnoticed: a replay stops there, a game says so once.
constexpr size_t kQueueSize = 256;
constexpr size_t kQueueKeyRoom = kQueueSize - 8;
std::array<PlatMessage, kQueueSize> queue;
size_t queueHead = 0;
size_t queueCount = 0;
bool paintPending = false;

// --- keys ------------------------------------------------------------------

// The handset keys a game controller can hold, as bits of a mask.
constexpr const std::array<int16_t, 8>& kPadCodes = kDefaultKeyCodes;

struct ControllerDeleter {
    void operator()(SDL_GameController* controller) const { SDL_GameControllerClose(controller); }
};

// A controller's d-pad and buttons, and its stick, each hold keys; a key is
// down while either holds it.
struct PadSlot {
    std::unique_ptr<SDL_GameController, ControllerDeleter> controller;
    SDL_JoystickID id = -1;
    uint8_t buttonMask = 0;
    uint8_t stickMask = 0;
};

std::array<PadSlot, 4> padSlots;

// A focus loss pauses once the focus has stayed away a moment: a Wayland
// compositor takes the keyboard focus away and gives it straight back when
// another keyboard (with a keymap of its own) becomes the active one, and
// that is no player leaving the window.
constexpr uint32_t kFocusLossGraceMs = 100;
bool focusLossPending = false;
uint32_t focusLostAt = 0;

bool altEnterHeld = false;  // the Enter of an Alt+Enter: its repeats and release stay ours

// A pump of the game's messages ends when it finds the queue empty; key-ups
// may be held back to the next one (sdl_taps).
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

// The handset keys that are down as far as the game knows (by code index).
std::array<bool, kPadCodes.size()> gameHolds{};

void Post(PlatWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const bool key = message == kMsgKeyDown || message == kMsgKeyUp;
    if (queueCount >= (key ? kQueueKeyRoom : kQueueSize)) {
        if (!SdlReplayLostMessage())
            PlatReportOnce("more key messages came at once than the window's queue takes; the game missed some");
        return;
    }
    queue[(queueHead + queueCount) % kQueueSize] = PlatMessage{window, message, wParam, lParam};
    ++queueCount;
}

int GameHoldIndex(int16_t code)
{
    for (size_t i = 0; i < kPadCodes.size(); ++i)
        if (kPadCodes[i] == code) return static_cast<int>(i);
    return -1;
}

void PostMessage(const PlatMessage& message)
{
    Post(message.window, message.message, message.wParam, message.lParam);
}

// A new pump begins: what was held back goes first.
void StartPump()
{
    LogPump();
    pumpOver = false;
    TapStartPump(PostMessage);
}

void PostKey(bool down, int16_t code, bool repeat)
{
    if (!ownWindow.exists) return;
    // A replay plays its own keys: every handset key stops here. The keys the
    // backend handles itself (full screen, ...) never come this far.
    if (SdlReplayTakesKey(down, code)) return;
    // While paused the game takes no presses; only the releases of keys it
    // saw go down, so that no key stays held. A key pressed while paused and
    // let go after the pause never reaches the game either: the menus move
    // on a release.
    const int hold = GameHoldIndex(code);
    if (SdlPaused() && (down || hold < 0)) return;
    if (!down && hold >= 0 && !gameHolds[hold]) return;
    if (hold >= 0) gameHolds[hold] = down;
    // lParam as the handset's system fills it: repeat count 1, bit 30 the
    // previous state, bit 31 set for a release.
    intptr_t lParam = 1;
    if (repeat || !down) lParam |= static_cast<intptr_t>(1) << 30;
    if (!down) lParam |= static_cast<intptr_t>(1) << 31;
    TapPassKeyMessage(PlatMessage{kSdlOwnWindow, down ? kMsgKeyDown : kMsgKeyUp, static_cast<uint16_t>(code), lParam},
                      PostMessage);
}

void RunCommand(DesktopCommand command)
{
    switch (command) {
    case kCommandPause: SdlSetPaused(!SdlPaused()); break;
    case kCommandScreenshot: SdlSaveScreenshot(); break;
    case kCommandFullScreen: SdlSetFullScreen(!SdlFullScreen()); break;
    case kCommandMute:
        SdlSetMuted(!SdlMuted());
        SdlUpdateTitle();
        break;
    case kCommandNone: break;
    }
}

void HandleKey(const SDL_KeyboardEvent& key)
{
    const KeyEventIn event{key.type == SDL_KEYDOWN, key.repeat != 0, key.keysym.sym, key.keysym.mod};
    const KeyMapOutcome outcome = MapKeyEvent(desktopOptions.keys, event, &altEnterHeld);
    RunCommand(outcome.command);
    for (int i = 0; i < outcome.codeCount; ++i) PostKey(outcome.down, outcome.codes[i], outcome.repeat);
}

PadSlot* PadOf(SDL_JoystickID id)
{
    for (PadSlot& slot : padSlots)
        if (slot.controller && slot.id == id) return &slot;
    return nullptr;
}

// Sends a key-down or key-up for each key whose combined state changed.
void SetPadMasks(PadSlot* slot, uint8_t buttonMask, uint8_t stickMask)
{
    const uint8_t before = slot->buttonMask | slot->stickMask;
    const uint8_t after = buttonMask | stickMask;
    slot->buttonMask = buttonMask;
    slot->stickMask = stickMask;
    for (size_t bit = 0; bit < kPadCodes.size(); ++bit) {
        const bool was = (before >> bit) & 1;
        const bool is = (after >> bit) & 1;
        if (was != is) PostKey(is, kPadCodes[bit], false);
    }
}

void AddController(int deviceIndex)
{
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (PadOf(id) != nullptr) return;
    for (PadSlot& slot : padSlots) {
        if (slot.controller) continue;
        slot.controller.reset(SDL_GameControllerOpen(deviceIndex));
        slot.id = slot.controller ? id : -1;
        slot.buttonMask = 0;
        slot.stickMask = 0;
        return;
    }
}

void RemoveController(SDL_JoystickID id)
{
    PadSlot* slot = PadOf(id);
    if (slot == nullptr) return;
    SetPadMasks(slot, 0, 0);  // what it held is let go
    slot->controller.reset();
    slot->id = -1;
}

void HandleControllerButton(const SDL_ControllerButtonEvent& button)
{
    PadSlot* slot = PadOf(button.which);
    const int bit = HandsetKeyOfButton(button.button);
    if (slot == nullptr || bit < 0) return;
    uint8_t mask = slot->buttonMask;
    if (button.state == SDL_PRESSED) {
        mask = static_cast<uint8_t>(mask | (1u << bit));
    } else {
        mask = static_cast<uint8_t>(mask & ~(1u << bit));
    }
    SetPadMasks(slot, mask, slot->stickMask);
}

void HandleControllerAxis(const SDL_ControllerAxisEvent& axis)
{
    PadSlot* slot = PadOf(axis.which);
    if (slot == nullptr) return;
    SetPadMasks(slot, slot->buttonMask,
                StickKeys(axis.axis, axis.value, desktopOptions.stickDeadZone, slot->stickMask));
}

void HandleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        SdlEndIfDisplayLost();
        if (ownWindow.exists) Post(kSdlOwnWindow, kMsgClose, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        if (!ownWindow.exists || event.window.windowID != SDL_GetWindowID(SdlWindow())) break;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            paintPending = true;
            SdlRedrawPause();
            break;
        case SDL_WINDOWEVENT_CLOSE: Post(kSdlOwnWindow, kMsgClose, 0, 0); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (desktopOptions.pauseOnFocusLoss && !focusLossPending) {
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
    case SDL_CONTROLLERDEVICEADDED: AddController(event.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: RemoveController(event.cdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: HandleControllerButton(event.cbutton); break;
    case SDL_CONTROLLERAXISMOTION: HandleControllerAxis(event.caxis); break;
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
        if (ownWindow.exists) SdlSetPaused(true);
    }
    SdlServeInstanceRequests();
}

// Sleeps on the window's events while paused and nothing waits in the queue
// (a close request, or the release of a key the game holds, is handed out
// at once). A window that is gone or a signal ends the pause.
void WaitWhilePaused()
{
    while (SdlPaused() && queueCount == 0) {
        if (!ownWindow.exists || PlatQuitPending()) {
            SdlSetPaused(false);
            return;
        }
        SDL_Event event;
        // Wake now and then for the instance socket and signals, which SDL
        // does not watch.
        if (SDL_WaitEventTimeout(&event, 100)) HandleEvent(event);
        PumpEvents();
    }
}

ClassSlot* ClassNamed(const char* name)
{
    if (name == nullptr) return nullptr;
    for (ClassSlot& slot : classSlots)
        if (slot.used && slot.name == name) return &slot;
    return nullptr;
}

// A process that exits while the window still exists did not come through
// the game's shutdown: the X library ends the program this way when the
// display goes away. The static destructors would then ask the dead display
// to destroy the window and wait for its answer for ever, so the process
// ends here, with the X library's exit code.
void ExitWithoutDisplay()
{
    if (!ownWindow.exists) return;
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

SDL_Window* SdlWindow()
{
    return ownWindow.sdlWindow.get();
}

bool SdlWindowMatches(const char* className, const char* title)
{
    return ownWindow.exists && className != nullptr && title != nullptr && ownWindow.className == className &&
           ownWindow.title == title;
}

void SdlReleaseWindow()
{
    SdlReleaseDisplay();
    ownWindow = OwnWindow();
    for (PadSlot& slot : padSlots) slot = PadSlot();
    SdlForgetFullScreen();
    queueHead = queueCount = 0;
    paintPending = false;
    focusLossPending = false;
    TapReset();
    gameHolds.fill(false);
    SdlSetPaused(false);
}

void SdlUpdateTitle()
{
    SDL_Window* window = SdlWindow();
    if (window == nullptr) return;
    std::string title = ownWindow.title;
    if (SdlPaused()) title += " (paused)";
    if (SdlMuted()) title += " (muted)";
    SDL_SetWindowTitle(window, title.c_str());
}

void SdlPostToWindow(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (ownWindow.exists) Post(kSdlOwnWindow, message, wParam, lParam);
}

void SdlRaiseWindow()
{
    SDL_Window* window = SdlWindow();
    if (window == nullptr) return;
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0) SDL_RestoreWindow(window);
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
}

uint16_t PlatRegisterClass(const PlatWindowClass* windowClass)
{
    if (windowClass == nullptr || windowClass->windowProc == nullptr || windowClass->className == nullptr) return 0;
    if (ClassNamed(windowClass->className) != nullptr) return 0;  // registered already
    for (size_t i = 0; i < classSlots.size(); ++i) {
        if (classSlots[i].used) continue;
        classSlots[i].used = true;
        classSlots[i].windowClass = *windowClass;
        classSlots[i].name = windowClass->className;
        return static_cast<uint16_t>(0xC000 + i);
    }
    return 0;
}

PlatWindow PlatCreateWindow(uint32_t, const char* className, const char* title, uint32_t style, int, int, int, int)
{
    // The handset's window was top-most and covered its screen; on the
    // desktop it is an ordinary window (kStyleExTopmost is ignored), sized
    // to the largest whole multiple of the frame that fits.
    const ClassSlot* slot = ClassNamed(className);
    if (slot == nullptr || ownWindow.exists) return 0;
    const int scale = SdlWindowScale(desktopOptions.scale);
    uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if ((style & kStyleVisible) == 0) flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* window = SDL_CreateWindow(title != nullptr ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          kFrameWidth * scale, kFrameHeight * scale, flags);
    if (window == nullptr) return 0;
    if (slot->windowClass.iconResource == 101) SetIcon(window);

    static const bool exitGuarded = std::atexit(ExitWithoutDisplay) == 0;
    (void)exitGuarded;
    ownWindow.sdlWindow.reset(window);
    ownWindow.windowProc = slot->windowClass.windowProc;
    ownWindow.className = slot->name;
    ownWindow.title = title != nullptr ? title : "";
    ownWindow.exists = true;
    if (ownWindow.windowProc(kSdlOwnWindow, kMsgCreate, 0, 0) == -1) {
        SdlReleaseDisplay();
        ownWindow = OwnWindow();
        return 0;
    }
    // Only now: making the renderer (during the create message) may make
    // the window anew, and SDL loses a minimum size set before.
    SDL_SetWindowMinimumSize(window, kFrameWidth, kFrameHeight);
    SdlUpdateTitle();
    if (desktopOptions.fullScreen) SdlSetFullScreen(true);
    return kSdlOwnWindow;
}

void PlatShowWindow(PlatWindow window, int showCommand)
{
    SDL_Window* sdlWindow = SdlWindow();
    if (window != kSdlOwnWindow || sdlWindow == nullptr) return;
    switch (showCommand) {
    case 0: SDL_HideWindow(sdlWindow); break;  // hide
    case 2:
    case 6:
    case 7: SDL_MinimizeWindow(sdlWindow); break;  // minimised
    case 3:
        SDL_ShowWindow(sdlWindow);
        SDL_MaximizeWindow(sdlWindow);
        break;
    default: SDL_ShowWindow(sdlWindow); break;
    }
}

void PlatUpdateWindow(PlatWindow) {}

bool PlatDestroyWindow(PlatWindow window)
{
    if (window != kSdlOwnWindow || !ownWindow.exists) return false;
    ownWindow.windowProc(window, kMsgDestroy, 0, 0);
    SdlReleaseDisplay();  // in case the procedure left it open
    ownWindow.sdlWindow.reset();
    ownWindow.exists = false;
    SdlForgetFullScreen();
    paintPending = false;
    focusLossPending = false;
    SdlSetPaused(false);
    // Messages still queued for the window have nowhere to go.
    for (size_t i = 0; i < queueCount; ++i) {
        PlatMessage& message = queue[(queueHead + i) % kQueueSize];
        if (message.window == window) message.window = 0;
    }
    return true;
}

intptr_t PlatDefWindowProc(PlatWindow window, uint32_t message, uintptr_t, intptr_t)
{
    if (message == kMsgClose) PlatDestroyWindow(window);
    if (message == kMsgPaint && window == kSdlOwnWindow) paintPending = false;
    return 0;
}

void PlatPostQuitMessage(int exitCode)
{
    Post(0, kMsgQuit, static_cast<uintptr_t>(exitCode), 0);
}

bool PlatPeekMessage(PlatMessage* message)
{
    if (pumpOver) StartPump();
    PumpEvents();
    if (queueCount == 0) WaitWhilePaused();
    if (queueCount > 0) {
        *message = queue[queueHead];
        return true;
    }
    // The pump ends here (the game's pump also stops at a paint request).
    pumpOver = true;
    // A paint request waits behind everything else and stays until dispatched.
    if (paintPending && ownWindow.exists) {
        *message = PlatMessage{kSdlOwnWindow, kMsgPaint, 0, 0};
        return true;
    }
    return false;
}

bool PlatGetMessage(PlatMessage* message)
{
    while (!PlatPeekMessage(message)) {
        // Wake now and then for the instance socket, which SDL does not watch.
        SDL_WaitEventTimeout(nullptr, 50);
    }
    if (message->message != kMsgPaint) {
        queueHead = (queueHead + 1) % kQueueSize;
        --queueCount;
    }
    return message->message != kMsgQuit;
}

void PlatTranslateMessage(const PlatMessage*) {}

intptr_t PlatDispatchMessage(const PlatMessage* message)
{
    if (message->window == 0 || message->window != kSdlOwnWindow || !ownWindow.exists) return 0;
    if (message->message == kMsgPaint) paintPending = false;
    SdlRecordDispatched(*message);
    return ownWindow.windowProc(message->window, message->message, message->wParam, message->lParam);
}

int PlatOpenInput()
{
    // The keyboard reaches the window by itself; controllers arrive as
    // device-added events, those present at start included.
    return 1;
}

PlatKeyList PlatGetDefaultKeys(int)
{
    PlatKeyList list{};
    for (size_t i = 0; i < kPadCodes.size(); ++i) list.entries[i] = PlatKeyEntry{kPadCodes[i], 0, 0};
    return list;
}
