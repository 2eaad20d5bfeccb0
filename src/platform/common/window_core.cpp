// The class table, the one window and its message queue, shared by the
// desktop, the web page and the headless runner (window_core.h).
#include "platform/common/window_core.h"

#include <array>

namespace {

// A registered class. Lookups compare the string copied into name, not the pointer the caller
// passed.
struct ClassSlot {
    bool used = false;
    PlatWindowClass windowClass{};
    std::string name;
};

// Room for four classes: a fifth registration returns 0.
std::array<ClassSlot, 4> classSlots;

struct OwnWindow {
    bool exists = false;
    PlatWindowProc windowProc = nullptr;
    std::string className;
    std::string title;
};

OwnWindow ownWindow;

// A ring: queueHead is the oldest message and queueCount how many wait. Paint requests are kept
// apart as one flag, so several of them before a paint count as one.
std::array<PlatMessage, kQueueSize> queue;
size_t queueHead = 0;
size_t queueCount = 0;
bool paintPending = false;

ClassSlot* ClassNamed(const char* name)
{
    if (name == nullptr) return nullptr;
    for (ClassSlot& slot : classSlots)
        if (slot.used && slot.name == name) return &slot;
    return nullptr;
}

}  // namespace

// Appends to the ring. Key messages have a limit of their own, kQueueKeyRoom, while the others may
// fill the whole queue. When there is no room the new message is lost, not the oldest, and the
// backend is told.
bool PostWindowMessage(PlatWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const bool key = message == kMsgKeyDown || message == kMsgKeyUp;
    if (queueCount >= (key ? kQueueKeyRoom : kQueueSize)) {
        BackendMessageLost(message);
        return false;
    }
    // With the head on the last slot and two messages waiting, the new one goes to slot 1.
    queue[(queueHead + queueCount) % kQueueSize] = PlatMessage{window, message, wParam, lParam};
    ++queueCount;
    return true;
}

void PostToOwnWindow(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Without a window the message is still queued, but for window 0, which PlatDispatchMessage
    // passes over.
    PostWindowMessage(ownWindow.exists ? kOwnWindow : 0, message, wParam, lParam);
}

// lParam follows Win32: a repeat count of 1, bit 30 when the key was down before, bit 31 for a
// release. A first press has neither bit, a repeat only bit 30, a release both. The code goes
// through uint16_t so that a negative one is not sign-extended: -1 arrives as 0xFFFF.
PlatMessage KeyMessage(bool down, int16_t code, bool repeat)
{
    intptr_t lParam = 1;
    if (repeat || !down) lParam |= static_cast<intptr_t>(1) << 30;
    if (!down) lParam |= static_cast<intptr_t>(1) << 31;
    return PlatMessage{kOwnWindow, down ? kMsgKeyDown : kMsgKeyUp, static_cast<uint16_t>(code), lParam};
}

size_t WindowQueueCount()
{
    return queueCount;
}

bool OwnWindowExists()
{
    return ownWindow.exists;
}

const std::string& OwnWindowTitle()
{
    return ownWindow.title;
}

bool OwnWindowMatches(const char* className, const char* title)
{
    return ownWindow.exists && className != nullptr && title != nullptr && ownWindow.className == className &&
           ownWindow.title == title;
}

// Slot 0 holds the earliest class, since registration takes the lowest free slot and slots are
// freed only all together.
const PlatWindowClass* FirstWindowClass()
{
    return classSlots[0].used ? &classSlots[0].windowClass : nullptr;
}

void SetPaintPending(bool pending)
{
    paintPending = pending;
}

// Drops the window and its queue without kMsgDestroy or a word to the backend; the classes stay
// registered.
void ForgetWindow()
{
    ownWindow = OwnWindow();
    queueHead = queueCount = 0;
    paintPending = false;
}

void ForgetWindowClasses()
{
    for (ClassSlot& slot : classSlots) slot = ClassSlot();
}

PlatKeyList DefaultKeyList()
{
    PlatKeyList list{};
    for (size_t i = 0; i < kDefaultKeyCodes.size(); ++i) list.entries[i] = PlatKeyEntry{kDefaultKeyCodes[i], 0, 0};
    return list;
}

uintptr_t PlatGetInstanceHandle()
{
    return 0x400000;  // nothing needs it; any non-zero value will do
}

// Returns 0xC000 to 0xC003 by slot, so that 0 is left to mean failure: a missing field, a name
// already taken or a full table.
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

PlatWindow PlatCreateWindow(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x, int y,
                            int width, int height)
{
    const ClassSlot* slot = ClassNamed(className);
    if (slot == nullptr || ownWindow.exists) return 0;
    if (!BackendMakeWindow(slot->windowClass, title != nullptr ? title : "", exStyle, style, x, y, width, height))
        return 0;
    ownWindow.windowProc = slot->windowClass.windowProc;
    ownWindow.className = slot->name;
    ownWindow.title = title != nullptr ? title : "";
    ownWindow.exists = true;
    // The window is already marked as existing here, so the procedure can use it while it handles
    // kMsgCreate. An answer of -1 refuses the window: it is undone, and BackendWindowMade is not
    // called.
    if (ownWindow.windowProc(kOwnWindow, kMsgCreate, 0, 0) == -1) {
        ownWindow = OwnWindow();
        BackendWindowGone();
        return 0;
    }
    BackendWindowMade();
    return kOwnWindow;
}

void PlatShowWindow(PlatWindow window, int showCommand)
{
    if (window == kOwnWindow && ownWindow.exists) BackendShowWindow(showCommand);
}

void PlatUpdateWindow(PlatWindow) {}

// kMsgDestroy is delivered directly, while the window still exists; only then is it marked gone.
bool PlatDestroyWindow(PlatWindow window)
{
    if (window != kOwnWindow || !ownWindow.exists) return false;
    ownWindow.windowProc(window, kMsgDestroy, 0, 0);
    ownWindow.exists = false;
    paintPending = false;
    BackendWindowGone();
    // Messages still queued for the window have nowhere to go.
    for (size_t i = 0; i < queueCount; ++i) {
        PlatMessage& message = queue[(queueHead + i) % kQueueSize];
        // Readdressed rather than removed: they keep their turn in the queue, and
        // PlatDispatchMessage ignores window 0.
        if (message.window == window) message.window = 0;
    }
    return true;
}

intptr_t PlatDefWindowProc(PlatWindow window, uint32_t message, uintptr_t, intptr_t)
{
    if (message == kMsgClose) PlatDestroyWindow(window);
    // This is what validates the window. A procedure that keeps kMsgPaint to itself must have the
    // flag cleared another way, or the paint comes back whenever the queue is empty.
    if (message == kMsgPaint && window == kOwnWindow) paintPending = false;
    return 0;
}

// The quit waits its turn behind the messages already queued, and needs no window.
void PlatPostQuitMessage(int exitCode)
{
    PostWindowMessage(0, kMsgQuit, static_cast<uintptr_t>(exitCode), 0);
}

// Only looks: the message stays at the head until PlatGetMessage takes it, so a second peek gives
// the same one.
bool PlatPeekMessage(PlatMessage* message)
{
    BackendGatherEvents();
    if (queueCount > 0) {
        *message = queue[queueHead];
        return true;
    }
    // Reached only with the queue empty, which is what ends a pump.
    BackendPumpEnded();
    // A paint request waits behind everything else and stays until validated.
    if (paintPending && ownWindow.exists) {
        *message = PlatMessage{kOwnWindow, kMsgPaint, 0, 0};
        return true;
    }
    return false;
}

// Waits until there is a message; false means quit. When the backend has nothing more to wait for,
// a quit with exit code 0 is made up on the spot.
bool PlatGetMessage(PlatMessage* message)
{
    while (!PlatPeekMessage(message)) {
        if (!BackendWaitForEvents()) {
            *message = PlatMessage{0, kMsgQuit, 0, 0};
            return false;
        }
    }
    // A pending paint was given because the queue was empty, so there is no slot to free:
    // queueCount would wrap below 0.
    if (message->message != kMsgPaint) {
        queueHead = (queueHead + 1) % kQueueSize;
        --queueCount;
    }
    return message->message != kMsgQuit;
}

void PlatTranslateMessage(const PlatMessage*) {}

intptr_t PlatDispatchMessage(const PlatMessage* message)
{
    if (message->window == 0 || message->window != kOwnWindow || !ownWindow.exists) return 0;
    // The backend sees the message before the window procedure does.
    BackendDispatching(*message);
    return ownWindow.windowProc(message->window, message->message, message->wParam, message->lParam);
}
