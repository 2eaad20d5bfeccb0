// The headless backend: the same platform services with no window and no
// sound device. A virtual clock that moves only when the game waits, the
// window's queue (platform/common/window_core) fed by the runner's script,
// display memory kept in memory.
#include "platform/headless/headless.h"

#include <algorithm>
#include <cstring>

#include "platform/common/run_record.h"
#include "platform/common/tick_wait.h"
#include "platform/common/window_core.h"

namespace {

// Keeps in one set of globals what the simulated platform needs between calls: the Headless
// functions set values and read logs here, while the Plat and Backend functions consult those
// values and record what the game asked for. The queue, the window and its classes belong to
// window_core and the pixels to displayMemory, so a reset has to clear those separately. No lock
// guards the state, so the controls and the game must run on one thread or take turns.
struct HeadlessState {
    uint32_t tick = 100000;
    bool pictureWanted = true;
    std::string executablePath;
    bool installedCopy = false;
    // The default pitches describe packed RGB565 rows: 2 bytes a pixel and 176 * 2 = 352 bytes a
    // row.
    int32_t xPitch = 2;
    int32_t yPitch = 352;
    bool quitPending = false;
    HeadlessPresentHook presentHook = nullptr;
    int presentations = 0;
    std::vector<HeadlessSound> soundLog;
    int stopSoundCount = 0;
    HeadlessWindowRecord record{};
    long lostMessages = 0;
    bool otherCopyRunning = false;
    int findsBeforeFound = -1;
    bool lockFails = false;
    HeadlessInstanceLog instance{};
    bool recordedClock = false;
};

HeadlessState state;
// Never resized, so pointers from HeadlessDisplayMemory and PlatBeginDraw stay valid, even across
// a reset.
std::vector<uint8_t> displayMemory(kHeadlessDisplayBytes);

// The frame as the default layout (x pitch 2, y pitch 352) holds it: display
// memory itself, which nothing writes while the hook looks at it.
const uint16_t* PresentedFrame()
{
    // The pitches in state are not consulted: after HeadlessSetPitches the hook still gets the
    // bytes from the origin on, to be read as 352-byte rows.
    return reinterpret_cast<const uint16_t*>(displayMemory.data() + kHeadlessDisplayOrigin);
}

}  // namespace

// --- controls ---------------------------------------------------------------

void HeadlessReset()
{
    // Every field returns to its initialiser, the hook and the executable path included, so
    // controls must be set after the reset, not before.
    state = HeadlessState();
    ForgetWindow();
    ForgetWindowClasses();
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
    PostToOwnWindow(message, wParam, lParam);
}

void HeadlessInvalidate()
{
    SetPaintPending(true);
}
size_t HeadlessQueueLength()
{
    return WindowQueueCount();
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
    // Both Take functions empty this one log, so a clip is handed out once, by whichever is called
    // first.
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
long HeadlessLostMessages()
{
    return state.lostMessages;
}

PlatWindow HeadlessWindow()
{
    return OwnWindowExists() ? kOwnWindow : 0;
}

// The class is fetched from window_core at each call, but the reference is to the live record:
// later platform calls change what it shows, so copy it to compare before and after.
const HeadlessWindowRecord& HeadlessRecord()
{
    const PlatWindowClass* windowClass = FirstWindowClass();
    state.record.windowClass = windowClass != nullptr ? *windowClass : PlatWindowClass{};
    state.record.className = windowClass != nullptr ? windowClass->className : "";
    return state.record;
}

// --- clock -------------------------------------------------------------------

void HeadlessSetRecordedClock(bool recorded)
{
    state.recordedClock = recorded;
}

// Reading does not advance the clock, so a loop that only polls it would never end; PlatIdleUntil
// or PlatSleep has to move it.
uint32_t PlatGetTickCount()
{
    // Through the recording's clock, as the desktop's goes (run_record.h).
    if (state.recordedClock) return RunClockRead(state.tick);
    return state.tick;
}

void PlatIdleUntil(uint32_t target)
{
    // The clock only jumps forward here: from 100000, a target of 100050 moves it to 100050, while
    // 99990 leaves it alone.
    if (!TickTargetReached(state.tick, target)) state.tick = target;
    // Reported even when the clock did not move, and after the jump, so the recording gets the
    // tick at which the wait ended.
    if (state.recordedClock) RunClockWaited(state.tick);
}

void PlatSleep(uint32_t ms)
{
    state.tick += ms;
    // Counts PlatSleep only; time skipped by PlatIdleUntil is not in this total.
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
    // Only the address and size are kept, and the clip is never read; the log does not keep the
    // buffer alive.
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
    // A failing lock outranks another copy: with both set, the caller gets kNoMutex and
    // alreadyExists false. Otherwise the handle is 1 even when the other copy holds the lock, so
    // only alreadyExists tells the two apart.
    return state.lockFails ? kNoMutex : 1;
}

void PlatCloseMutex(PlatMutex)
{
    ++state.instance.mutexCloses;
}

PlatWindow PlatFindWindow(const char* className, const char* title)
{
    ++state.instance.windowSearches;
    // While another copy is simulated, the game's own window is never looked up. With
    // findsBeforeFound at 2, two searches return 0 and the third and later ones return
    // kHeadlessOtherWindow.
    if (state.otherCopyRunning) {
        if (state.findsBeforeFound < 0) return 0;
        if (state.findsBeforeFound > 0) {
            --state.findsBeforeFound;
            return 0;
        }
        return kHeadlessOtherWindow;
    }
    return OwnWindowMatches(className, title) ? kOwnWindow : 0;
}

bool PlatSetForegroundWindow(PlatWindow window)
{
    state.instance.foregroundRequest = window;
    return true;
}

// --- the window of window_core ----------------------------------------------

bool BackendMakeWindow(const PlatWindowClass&, const char* title, uint32_t exStyle, uint32_t style, int x, int y,
                       int width, int height)
{
    state.record.title = title;
    state.record.exStyle = exStyle;
    state.record.style = style;
    state.record.x = x;
    state.record.y = y;
    state.record.width = width;
    state.record.height = height;
    return true;
}

void BackendWindowMade() {}
void BackendWindowGone() {}

void BackendShowWindow(int showCommand)
{
    state.record.showCommand = showCommand;
}

// Nothing to gather, since HeadlessPostMessage puts messages straight into the queue.
void BackendGatherEvents() {}
void BackendPumpEnded() {}

// Nothing will ever arrive in an empty headless queue: the quit is reported
// rather than waiting for ever.
bool BackendWaitForEvents()
{
    return false;
}

void BackendDispatching(const PlatMessage&) {}

void BackendMessageLost(uint32_t)
{
    ++state.lostMessages;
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
    // The option is only logged; the same list is returned whatever it is.
    state.record.keyListOption = option;
    return DefaultKeyList();
}

bool PlatPictureWanted()
{
    return state.pictureWanted;
}

void HeadlessSetPictureWanted(bool wanted)
{
    state.pictureWanted = wanted;
}

PlatDisplayProperties PlatGetDisplayProperties()
{
    return PlatDisplayProperties{kPictureWidth, kPictureHeight, state.xPitch, state.yPitch, 16, 0};
}

void* PlatBeginDraw()
{
    // The middle leaves 2 MB on either side: with a y pitch of -352 the last row starts 219 * 352
    // = 77088 bytes below this point, well inside the buffer.
    return displayMemory.data() + kHeadlessDisplayOrigin;
}

int PlatEndDraw()
{
    // Counted with or without a hook, so one installed after three presentations is first called
    // with 3.
    int presentation = state.presentations++;
    // The hook runs before PlatEndDraw returns and sees display memory itself, so it must copy a
    // frame it wants to keep beyond the next drawing.
    if (state.presentHook != nullptr) state.presentHook(presentation, PresentedFrame());
    return 1;
}
