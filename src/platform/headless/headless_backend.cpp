// The headless backend: the same platform services with no window and no
// sound device. A virtual clock that moves only when the game waits, a
// message queue fed by the runner's script, display memory kept in memory.
#include "platform/headless/headless.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "platform/common/tick_wait.h"

namespace {

struct HeadlessState {
    uint32_t tick = 100000;
    std::string executablePath;
    bool installedCopy = false;
    int32_t xPitch = 2;
    int32_t yPitch = 352;
    std::deque<PlatMessage> queue;
    bool paintPending = false;
    bool quitPending = false;
    HeadlessPresentHook presentHook = nullptr;
    int presentations = 0;
    std::vector<HeadlessSound> soundLog;
    int stopSoundCount = 0;
    PlatWindowClass windowClass{};
    bool classRegistered = false;
    PlatWindow window = 0;
    HeadlessWindowRecord record{};
    bool otherCopyRunning = false;
    int findsBeforeFound = -1;
    bool lockFails = false;
    HeadlessInstanceLog instance{};
};

HeadlessState state;
std::vector<uint8_t> displayMemory(kHeadlessDisplayBytes);

constexpr PlatWindow kHeadlessWindowHandle = 0x1000;

// The frame as the default layout (x pitch 2, y pitch 352) holds it: display
// memory itself, which nothing writes while the hook looks at it.
const uint16_t* PresentedFrame()
{
    return reinterpret_cast<const uint16_t*>(displayMemory.data() + kHeadlessDisplayOrigin);
}

}  // namespace

// --- controls ---------------------------------------------------------------

void HeadlessReset()
{
    state = HeadlessState();
    std::fill(displayMemory.begin(), displayMemory.end(), 0);
}

void HeadlessSetTick(uint32_t tick)
{
    state.tick = tick;
}
void HeadlessSetExecutablePath(const std::string& path)
{
    state.executablePath = path;
}

void HeadlessSetInstalledCopy(bool installed)
{
    state.installedCopy = installed;
}

void HeadlessSetPitches(int32_t x, int32_t y)
{
    state.xPitch = x;
    state.yPitch = y;
}

uint8_t* HeadlessDisplayMemory()
{
    return displayMemory.data();
}

void HeadlessPostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    state.queue.push_back(PlatMessage{state.window, message, wParam, lParam});
}

void HeadlessInvalidate()
{
    state.paintPending = true;
}
size_t HeadlessQueueLength()
{
    return state.queue.size();
}
void HeadlessSetPresentHook(HeadlessPresentHook hook)
{
    state.presentHook = hook;
}
void HeadlessSetQuitPending(bool pending)
{
    state.quitPending = pending;
}

std::vector<const void*> HeadlessTakeSoundLog()
{
    std::vector<const void*> log;
    for (const HeadlessSound& sound : state.soundLog) log.push_back(sound.wav);
    state.soundLog.clear();
    return log;
}

void HeadlessClearSoundLog()
{
    state.soundLog.clear();
}

std::vector<HeadlessSound> HeadlessTakeSounds()
{
    std::vector<HeadlessSound> log;
    log.swap(state.soundLog);
    return log;
}

int HeadlessStopSoundCount()
{
    return state.stopSoundCount;
}
PlatWindow HeadlessWindow()
{
    return state.window;
}
const HeadlessWindowRecord& HeadlessRecord()
{
    return state.record;
}

// --- clock -------------------------------------------------------------------

uint32_t PlatGetTickCount()
{
    return state.tick;
}

void PlatIdleUntil(uint32_t target)
{
    if (!TickTargetReached(state.tick, target)) state.tick = target;
}

void PlatSleep(uint32_t ms)
{
    state.tick += ms;
    state.instance.sleptMs += ms;
}
bool PlatQuitPending()
{
    return state.quitPending;
}

// --- process -----------------------------------------------------------------

std::string PlatGetExecutablePath()
{
    return state.executablePath;
}

bool PlatIsInstalledCopy()
{
    return state.installedCopy;
}

// --- sound -------------------------------------------------------------------

void PlatPlaySound(const void* wav, size_t size)
{
    state.soundLog.push_back(HeadlessSound{wav, size});
}
void PlatStopSound()
{
    ++state.stopSoundCount;
}

// --- single instance: the headless runner never takes a real lock -------------

void HeadlessSetOtherCopy(bool running, int findsBeforeFound)
{
    state.otherCopyRunning = running;
    state.findsBeforeFound = findsBeforeFound;
}

void HeadlessSetLockFails(bool fails)
{
    state.lockFails = fails;
}

const HeadlessInstanceLog& HeadlessInstance()
{
    return state.instance;
}

PlatMutex PlatCreateMutex(const char*, bool* alreadyExists)
{
    ++state.instance.mutexCreates;
    *alreadyExists = !state.lockFails && state.otherCopyRunning;
    return state.lockFails ? kNoMutex : 1;
}

void PlatCloseMutex(PlatMutex)
{
    ++state.instance.mutexCloses;
}

PlatWindow PlatFindWindow(const char* className, const char* title)
{
    ++state.instance.windowSearches;
    if (state.otherCopyRunning) {
        if (state.findsBeforeFound < 0) return 0;
        if (state.findsBeforeFound > 0) {
            --state.findsBeforeFound;
            return 0;
        }
        return kHeadlessOtherWindow;
    }
    if (state.window != 0 && state.record.className == className && state.record.title == title) return state.window;
    return 0;
}

bool PlatSetForegroundWindow(PlatWindow window)
{
    state.instance.foregroundRequest = window;
    return true;
}

// --- window and messages -----------------------------------------------------

uintptr_t PlatGetInstanceHandle()
{
    return 0x400000;
}

uint16_t PlatRegisterClass(const PlatWindowClass* windowClass)
{
    if (windowClass == nullptr || windowClass->windowProc == nullptr || windowClass->className == nullptr) return 0;
    state.windowClass = *windowClass;
    state.record.windowClass = *windowClass;
    state.record.className = windowClass->className;
    state.classRegistered = true;
    return 0xC001;
}

PlatWindow PlatCreateWindow(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x, int y,
                            int width, int height)
{
    if (!state.classRegistered || state.window != 0 || className == nullptr || state.record.className != className)
        return 0;
    state.record.title = title ? title : "";
    state.record.exStyle = exStyle;
    state.record.style = style;
    state.record.x = x;
    state.record.y = y;
    state.record.width = width;
    state.record.height = height;
    state.window = kHeadlessWindowHandle;
    if (state.windowClass.windowProc(state.window, kMsgCreate, 0, 0) == -1) {
        state.window = 0;
        return 0;
    }
    return state.window;
}

void PlatShowWindow(PlatWindow, int showCommand)
{
    state.record.showCommand = showCommand;
}
void PlatUpdateWindow(PlatWindow) {}

bool PlatDestroyWindow(PlatWindow window)
{
    if (window == 0 || window != state.window) return false;
    state.windowClass.windowProc(window, kMsgDestroy, 0, 0);
    state.window = 0;
    state.paintPending = false;
    // Messages still queued for the window have nowhere to go.
    for (PlatMessage& message : state.queue)
        if (message.window == window) message.window = 0;
    return true;
}

intptr_t PlatDefWindowProc(PlatWindow window, uint32_t message, uintptr_t, intptr_t)
{
    if (message == kMsgClose) PlatDestroyWindow(window);
    if (message == kMsgPaint) state.paintPending = false;
    return 0;
}

void PlatPostQuitMessage(int exitCode)
{
    state.queue.push_back(PlatMessage{0, kMsgQuit, static_cast<uintptr_t>(exitCode), 0});
}

bool PlatPeekMessage(PlatMessage* message)
{
    if (!state.queue.empty()) {
        *message = state.queue.front();
        return true;
    }
    if (state.paintPending && state.window != 0) {
        *message = PlatMessage{state.window, kMsgPaint, 0, 0};
        return true;
    }
    return false;
}

bool PlatGetMessage(PlatMessage* message)
{
    // Nothing will ever arrive in an empty headless queue: report quit rather
    // than wait forever.
    if (!PlatPeekMessage(message)) {
        *message = PlatMessage{0, kMsgQuit, 0, 0};
        return false;
    }
    if (message->message != kMsgPaint) state.queue.pop_front();
    return message->message != kMsgQuit;
}

void PlatTranslateMessage(const PlatMessage*) {}

intptr_t PlatDispatchMessage(const PlatMessage* message)
{
    if (message->window == 0 || message->window != state.window) return 0;
    return state.windowClass.windowProc(message->window, message->message, message->wParam, message->lParam);
}

// --- display -------------------------------------------------------------------

int PlatOpenDisplay(PlatWindow, uint32_t flags)
{
    state.record.displayFlags = flags;
    ++state.record.displayOpens;
    return 1;
}

int PlatCloseDisplay()
{
    ++state.record.displayCloses;
    return 1;
}

int PlatOpenInput()
{
    ++state.record.inputOpens;
    return 1;
}

PlatKeyList PlatGetDefaultKeys(int option)
{
    state.record.keyListOption = option;
    PlatKeyList list{};
    for (int i = 0; i < 8; ++i) list.entries[i] = PlatKeyEntry{kDefaultKeyCodes[i], 0, 0};
    return list;
}

PlatDisplayProperties PlatGetDisplayProperties()
{
    return PlatDisplayProperties{176, 220, state.xPitch, state.yPitch, 16, 0};
}

void* PlatBeginDraw()
{
    return displayMemory.data() + kHeadlessDisplayOrigin;
}

int PlatEndDraw()
{
    int presentation = state.presentations++;
    if (state.presentHook != nullptr) state.presentHook(presentation, PresentedFrame());
    return 1;
}
