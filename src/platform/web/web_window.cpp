// The window services in the web page: the class table, the one window (the
// canvas), and a message queue of our own fed from the browser's keyboard,
// the on-screen controls and the Gamepad API. P and Pause toggle the pause,
// F11 full screen; those never reach the game. A key-up that arrives in the
// same pump as its key-down waits for the next pump, so a tap shorter than a
// frame still reaches the screen as one press.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/web/web_backend.h"

namespace {

constexpr PlatWindow kWebOwnWindow = 0x100;

struct ClassSlot {
    bool used = false;
    PlatWindowClass windowClass{};
    std::string name;
};
std::array<ClassSlot, 4> classSlots;

struct OwnWindow {
    bool exists = false;
    PlatWindowProc windowProc = nullptr;
    std::string className;
    std::string title;
};
OwnWindow ownWindow;

// The window's queue: a fixed ring. Key messages fill it only so far that a
// close or the quit always finds room; a key message that does not fit is
// dropped, and never unnoticed: a replay stops there, a game says so once.
constexpr size_t kQueueSize = 256;
constexpr size_t kQueueKeyRoom = kQueueSize - 8;
bool lostMessageTold = false;
std::array<PlatMessage, kQueueSize> queue;
size_t queueHead = 0;
size_t queueCount = 0;

// Keys from the browser, waiting for the next pump.
struct KeyEvent {
    int16_t code;
    bool down;
};
constexpr size_t kKeyQueueSize = 256;
std::array<KeyEvent, kKeyQueueSize> pendingKeys;
size_t pendingCount = 0;
bool drainDue = false;

// --- keyboard ----------------------------------------------------------------

struct KeyBinding {
    const char* key;  // KeyboardEvent.key
    int16_t code;
};

// The desktop's keys for the handset's.
constexpr std::array<KeyBinding, 13> kKeyBindings = {{
    {"ArrowUp", kKeyCodeUp},
    {"ArrowDown", kKeyCodeDown},
    {"ArrowLeft", kKeyCodeLeft},
    {"ArrowRight", kKeyCodeRight},
    {"x", kKeyCodeA},
    {"X", kKeyCodeA},
    {"Escape", kKeyCodeA},
    {"z", kKeyCodeB},
    {"Z", kKeyCodeB},
    {"c", kKeyCodeC},
    {"C", kKeyCodeC},
    {"Enter", kKeyCodeStart},  // the main and the keypad Enter
    {" ", kKeyCodeStart},
}};

// Which handset keys the keyboard holds down.
constexpr const std::array<int16_t, 8>& kKeyboardCodes = kDefaultKeyCodes;
std::array<bool, 8> keyboardHeld{};

int KeyboardSlot(int16_t code)
{
    for (size_t i = 0; i < kKeyboardCodes.size(); ++i)
        if (kKeyboardCodes[i] == code) return static_cast<int>(i);
    return -1;
}

bool IsKeyboardHeld(int16_t code)
{
    const int slot = KeyboardSlot(code);
    return slot >= 0 && keyboardHeld[static_cast<size_t>(slot)];
}

// The handset keys that are down as far as the game knows.
std::array<bool, 8> gameHolds{};

void SetKeyboardHeld(int16_t code, bool held)
{
    const int slot = KeyboardSlot(code);
    if (slot >= 0) keyboardHeld[static_cast<size_t>(slot)] = held;
}

void Post(PlatWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// A key message did not fit: a replay would go on with other keys than its
// file holds, so it stops; a game says so once.
void LoseMessage()
{
    if (lostMessageTold) return;
    lostMessageTold = true;
    if (!WebReplaying()) {
        PlatReport("more key messages came at once than the window's queue takes; the game missed some");
        return;
    }
    const char problem[] =
        "a frame holds more key messages than the window's queue takes; the game would not see the keys the "
        "replay holds, so it stops here";
    PlatReport(std::string("replay: ") + problem);
    web_replay_refused(problem);
    Post(ownWindow.exists ? kWebOwnWindow : 0, kMsgClose, 0, 0);
}

void Post(PlatWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const bool key = message == kMsgKeyDown || message == kMsgKeyUp;
    if (queueCount >= (key ? kQueueKeyRoom : kQueueSize)) {
        if (key) LoseMessage();
        return;
    }
    queue[(queueHead + queueCount) % kQueueSize] = PlatMessage{window, message, wParam, lParam};
    ++queueCount;
}

void PostKey(bool down, int16_t code)
{
    if (!ownWindow.exists) return;
    // lParam as the handset's system fills it: repeat count 1, bit 31 set
    // for a release.
    intptr_t lParam = 1;
    if (!down) lParam |= static_cast<intptr_t>(1) << 30 | static_cast<intptr_t>(1) << 31;
    Post(kWebOwnWindow, down ? kMsgKeyDown : kMsgKeyUp, static_cast<uint16_t>(code), lParam);
}

EM_BOOL OnKeyboard(int eventType, const EmscriptenKeyboardEvent* event, void*)
{
    const bool down = eventType == EMSCRIPTEN_EVENT_KEYDOWN;
    // The browser's own shortcuts stay the browser's; a key let go while one
    // is held still counts as let go.
    if (down && (event->ctrlKey || event->metaKey || event->altKey)) return EM_FALSE;
    if (std::strcmp(event->key, "F11") == 0) {
        if (down && !event->repeat) web_toggle_fullscreen();
        return EM_TRUE;
    }
    if (std::strcmp(event->key, "p") == 0 || std::strcmp(event->key, "P") == 0 ||
        std::strcmp(event->key, "Pause") == 0) {
        if (down && !event->repeat) WebSetPausedState(!WebIsPaused());
        return EM_TRUE;
    }
    bool used = false;
    for (const KeyBinding& binding : kKeyBindings) {
        if (std::strcmp(binding.key, event->key) != 0) continue;
        // Repeats become further key-downs, as on the handset.
        if (!down && !IsKeyboardHeld(binding.code)) continue;  // its key-down went to the window that had focus
        SetKeyboardHeld(binding.code, down);
        WebPushKey(binding.code, down);
        used = true;
    }
    return used ? EM_TRUE : EM_FALSE;  // a key the game uses never scrolls the page
}

// A page that loses the focus never hears of the keys let go meanwhile: let
// go of every key the keyboard holds.
EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*)
{
    for (size_t i = 0; i < kKeyboardCodes.size(); ++i)
        if (keyboardHeld[i]) WebPushKey(kKeyboardCodes[i], false);
    keyboardHeld.fill(false);
    return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*)
{
    // A hidden tab pauses, as focus loss does on the desktop; coming back
    // does not resume by itself.
    if (event->hidden) WebSetPausedState(true);
    return EM_FALSE;
}

// --- game controllers (standard mapping) ------------------------------------

constexpr int kMaxPads = 4;
constexpr double kStickDeadZone = 12000.0 / 32767.0;  // a resting stick never turns the dog
constexpr const std::array<int16_t, 8>& kPadCodes = kDefaultKeyCodes;
enum PadBit { kPadUp, kPadDown, kPadLeft, kPadRight, kPadA, kPadB, kPadC, kPadStart };
std::array<uint8_t, kMaxPads> padMasks{};
bool padsSupported = true;

uint8_t MaskOf(const EmscriptenGamepadEvent& pad)
{
    struct {
        int button;
        PadBit bit;
    } const buttons[] = {{12, kPadUp}, {13, kPadDown}, {14, kPadLeft}, {15, kPadRight}, {0, kPadA},
                         {1, kPadB},   {2, kPadC},     {8, kPadC},     {9, kPadStart}};
    uint8_t mask = 0;
    for (const auto& entry : buttons)
        if (entry.button < pad.numButtons && pad.digitalButton[entry.button]) mask |= 1u << entry.bit;
    if (pad.numAxes >= 2) {
        if (pad.axis[0] < -kStickDeadZone) mask |= 1u << kPadLeft;
        if (pad.axis[0] > kStickDeadZone) mask |= 1u << kPadRight;
        if (pad.axis[1] < -kStickDeadZone) mask |= 1u << kPadUp;
        if (pad.axis[1] > kStickDeadZone) mask |= 1u << kPadDown;
    }
    return mask;
}

// Sends a key-down or key-up for each key whose state changed on a pad.
void PollPads()
{
    if (!padsSupported) return;
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) {
        padsSupported = false;
        return;
    }
    const int count = emscripten_get_num_gamepads();
    for (int i = 0; i < kMaxPads; ++i) {
        uint8_t mask = 0;
        EmscriptenGamepadEvent pad{};
        if (i < count && emscripten_get_gamepad_status(i, &pad) == EMSCRIPTEN_RESULT_SUCCESS && pad.connected &&
            std::strcmp(pad.mapping, "standard") == 0)
            mask = MaskOf(pad);
        const uint8_t changed = mask ^ padMasks[i];
        for (size_t bit = 0; bit < kPadCodes.size(); ++bit)
            if ((changed >> bit) & 1) WebPushKey(kPadCodes[bit], (mask >> bit) & 1);
        padMasks[i] = mask;
    }
}

// Moves the waiting keys into the window's queue. A key-up of a key whose
// key-down went in during this same pump, and every later event of that
// key, wait for the next pump.
void DrainKeys()
{
    PollPads();
    std::array<KeyEvent, kKeyQueueSize> held;
    size_t heldCount = 0;
    std::array<int16_t, kKeyQueueSize> wentDown;
    size_t wentDownCount = 0;
    for (size_t i = 0; i < pendingCount; ++i) {
        const KeyEvent& event = pendingKeys[i];
        bool wait = false;
        for (size_t k = 0; k < heldCount && !wait; ++k) wait = held[k].code == event.code;
        for (size_t k = 0; k < wentDownCount && !wait && !event.down; ++k) wait = wentDown[k] == event.code;
        if (wait) {
            held[heldCount++] = event;
            continue;
        }
        PostKey(event.down, event.code);
        if (event.down) wentDown[wentDownCount++] = event.code;
    }
    for (size_t i = 0; i < heldCount; ++i) pendingKeys[i] = held[i];
    pendingCount = heldCount;
}

void Drain()
{
    if (!drainDue) return;
    drainDue = false;
    // A frame that ran late comes back here without having waited: let the
    // browser draw and deliver input before the next frame.
    if (!WebTakeYielded()) emscripten_sleep(0);
    if (WebReplaying()) {
        pendingCount = 0;  // a replay plays its own keys only
        return;
    }
    DrainKeys();
}

ClassSlot* ClassNamed(const char* name)
{
    if (name == nullptr) return nullptr;
    for (ClassSlot& slot : classSlots)
        if (slot.used && slot.name == name) return &slot;
    return nullptr;
}

}  // namespace

PlatWindow WebOwnWindow()
{
    return kWebOwnWindow;
}

bool WebWindowMatches(const char* className, const char* title)
{
    return ownWindow.exists && className != nullptr && title != nullptr && ownWindow.className == className &&
           ownWindow.title == title;
}

void WebStartInput()
{
    const char* target = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(target, nullptr, EM_FALSE, OnKeyboard);
    emscripten_set_keyup_callback(target, nullptr, EM_FALSE, OnKeyboard);
    emscripten_set_blur_callback(target, nullptr, EM_FALSE, OnBlur);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
}

void WebPushKey(int16_t code, bool down)
{
    // While paused the game takes no presses, and a key pressed while paused
    // and let go after never reaches it either (the menus move on a release);
    // the releases of keys it saw go down still do, so that no key stays held.
    const int slot = KeyboardSlot(code);
    if (slot >= 0) {
        bool& held = gameHolds[static_cast<size_t>(slot)];
        if (down ? WebIsPaused() : !held) return;
        held = down;
    }
    if (pendingCount == kKeyQueueSize) return;
    pendingKeys[pendingCount++] = KeyEvent{code, down};
}

void WebNotePresentation()
{
    drainDue = true;
}

void WebPostToWindow(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    Post(ownWindow.exists ? kWebOwnWindow : 0, message, wParam, lParam);
}

void WebResetWindow()
{
    for (ClassSlot& slot : classSlots) slot = ClassSlot();
    ownWindow = OwnWindow();
    queueHead = queueCount = 0;
    lostMessageTold = false;
    pendingCount = 0;
    padMasks.fill(0);
    keyboardHeld.fill(false);
    gameHolds.fill(false);
}

// A handset key from the page's on-screen controls.
extern "C" EMSCRIPTEN_KEEPALIVE void WebKeyEvent(int code, int down)
{
    WebPushKey(static_cast<int16_t>(code), down != 0);
}

uintptr_t PlatGetInstanceHandle()
{
    return 0x400000;  // nothing in the page needs it; any non-zero value will do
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

PlatWindow PlatCreateWindow(uint32_t, const char* className, const char* title, uint32_t, int, int, int, int)
{
    // The window is the page's canvas, there from the start; the page sizes it.
    const ClassSlot* slot = ClassNamed(className);
    if (slot == nullptr || ownWindow.exists) return 0;
    ownWindow.windowProc = slot->windowClass.windowProc;
    ownWindow.className = slot->name;
    ownWindow.title = title != nullptr ? title : "";
    ownWindow.exists = true;
    emscripten_set_window_title(ownWindow.title.c_str());
    if (ownWindow.windowProc(kWebOwnWindow, kMsgCreate, 0, 0) == -1) {
        ownWindow = OwnWindow();
        return 0;
    }
    return kWebOwnWindow;
}

void PlatShowWindow(PlatWindow, int) {}
void PlatUpdateWindow(PlatWindow) {}

bool PlatDestroyWindow(PlatWindow window)
{
    if (window != kWebOwnWindow || !ownWindow.exists) return false;
    ownWindow.windowProc(window, kMsgDestroy, 0, 0);
    ownWindow.exists = false;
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
    return 0;
}

void PlatPostQuitMessage(int exitCode)
{
    Post(0, kMsgQuit, static_cast<uintptr_t>(exitCode), 0);
}

bool PlatPeekMessage(PlatMessage* message)
{
    Drain();
    if (queueCount == 0) return false;  // the page never asks for a repaint
    *message = queue[queueHead];
    return true;
}

bool PlatGetMessage(PlatMessage* message)
{
    while (!PlatPeekMessage(message)) {
        drainDue = true;
        emscripten_sleep(31);
    }
    queueHead = (queueHead + 1) % kQueueSize;
    --queueCount;
    return message->message != kMsgQuit;
}

void PlatTranslateMessage(const PlatMessage*) {}

intptr_t PlatDispatchMessage(const PlatMessage* message)
{
    if (message->window == 0 || message->window != kWebOwnWindow || !ownWindow.exists) return 0;
    return ownWindow.windowProc(message->window, message->message, message->wParam, message->lParam);
}

int PlatOpenInput()
{
    return 1;  // the keyboard, the controls and the pads reach the window by themselves
}

PlatKeyList PlatGetDefaultKeys(int)
{
    PlatKeyList list{};
    for (size_t i = 0; i < kPadCodes.size(); ++i) list.entries[i] = PlatKeyEntry{kPadCodes[i], 0, 0};
    return list;
}
