// The page's window: the canvas stands for the game's one window
// (platform/common/window_core keeps the class table, the window and its
// queue), fed from the browser's keyboard, the on-screen controls and the
// Gamepad API. The page says which handset key a key or a button stands for
// (the player may have moved them: pelkodog-keys.js), or which of its own:
// the pause, the sound, full screen; those never reach the game. A key-up that arrives in the same pump as its
// key-down waits for the next pump (platform/common/taps), so a tap shorter than a
// frame still reaches the screen as one press.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/common/key_holds.h"
#include "platform/common/name_typing.h"
#include "platform/common/taps.h"
#include "platform/common/window_core.h"
#include "platform/platform.h"
#include "platform/web/web_backend.h"

namespace {

bool lostMessageTold = false;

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

// What the page's bindings give besides the handset's key codes.
constexpr int kBoundToPause = -2;
constexpr int kBoundToMute = -3;
constexpr int kBoundToFullScreen = -4;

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

void SetKeyboardHeld(int16_t code, bool held)
{
    const int slot = KeyboardSlot(code);
    if (slot >= 0) keyboardHeld[static_cast<size_t>(slot)] = held;
}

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
    WebReplayStopped(problem);
    PostToOwnWindow(kMsgClose, 0, 0);
}

void PostMessage(const PlatMessage& message)
{
    PostWindowMessage(message.window, message.message, message.wParam, message.lParam);
}

// In name entry, letters, digits, Space, Backspace and Enter type the name
// as on the desktop (platform/common/name_typing): true when the key was the
// typing's. Its key-up finds no handset key held and goes nowhere.
bool TypesName(bool down, const EmscriptenKeyboardEvent* event)
{
    NameKeyboardView view;
    if (!NameTypingInEntry(&view)) return false;
    const char* key = event->key;
    const bool single = key[0] != '\0' && key[1] == '\0';
    if (!down) return false;
    if (std::strcmp(key, "Backspace") == 0) {
        NameTypingType(kTypedBackspace);  // repeats too: held, it deletes on
        return true;
    }
    if (std::strcmp(key, "Enter") == 0) return NameTypingEnter(event->repeat != 0);  // else Start
    if (!single || !IsTypeableOnNameKeyboard(key[0])) return false;
    NameTypingType(key[0]);
    return true;
}

EM_BOOL OnKeyboard(int eventType, const EmscriptenKeyboardEvent* event, void*)
{
    const bool down = eventType == EMSCRIPTEN_EVENT_KEYDOWN;
    // The browser's own shortcuts stay the browser's; a key let go while one
    // is held still counts as let go.
    if (down && (event->ctrlKey || event->metaKey || event->altKey)) return EM_FALSE;
    if (TypesName(down, event)) return EM_TRUE;
    const int bound = web_key_binding(event->key);
    switch (bound) {
    case kBoundToFullScreen:
        if (down && !event->repeat) web_toggle_fullscreen();
        return EM_TRUE;
    case kBoundToMute:
        if (down && !event->repeat) web_toggle_mute();
        return EM_TRUE;
    case kBoundToPause:
        if (down && !event->repeat) WebSetPausedState(!WebIsPaused());
        return EM_TRUE;
    default: break;
    }
    if (bound <= 0) return EM_FALSE;
    const int16_t code = static_cast<int16_t>(bound);
    // Repeats become further key-downs, as on the handset.
    if (!down && !IsKeyboardHeld(code)) return EM_TRUE;  // its key-down went to the window that had focus
    SetKeyboardHeld(code, down);
    WebPushKey(code, down);
    return EM_TRUE;  // a key the game uses never scrolls the page
}

// A page that loses the focus never hears of the keys let go meanwhile: let
// go of every key the keyboard holds. It pauses too, as a hidden tab does,
// unless the player turned that off in the pause menu.
EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*)
{
    for (size_t i = 0; i < kKeyboardCodes.size(); ++i)
        if (keyboardHeld[i]) WebPushKey(kKeyboardCodes[i], false);
    keyboardHeld.fill(false);
    if (web_pause_on_focus_loss()) WebSetPausedState(true);
    return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*)
{
    // A hidden tab pauses, as focus loss does on the desktop; coming back
    // does not resume by itself.
    if (event->hidden && web_pause_on_focus_loss()) WebSetPausedState(true);
    return EM_FALSE;
}

// --- game controllers (standard mapping) ------------------------------------

constexpr int kMaxPads = 4;
constexpr double kStickDeadZone = 12000.0 / 32767.0;  // a resting stick never turns the dog
constexpr const std::array<int16_t, 8>& kPadCodes = kDefaultKeyCodes;
enum PadBit { kPadUp, kPadDown, kPadLeft, kPadRight, kPadA, kPadB, kPadC, kPadStart, kPadPause, kPadMute };
constexpr int kPadButtons = 17;  // the standard mapping's
std::array<uint16_t, kMaxPads> padMasks{};
bool padsSupported = true;

// The bit of what the page binds a button to (-1: none).
int PadBitOf(int bound)
{
    if (bound == kBoundToPause) return kPadPause;
    if (bound == kBoundToMute) return kPadMute;
    for (size_t bit = 0; bit < kPadCodes.size(); ++bit)
        if (bound == kPadCodes[bit]) return static_cast<int>(bit);
    return -1;
}

uint16_t MaskOf(const EmscriptenGamepadEvent& pad)
{
    uint16_t mask = 0;
    for (int button = 0; button < kPadButtons && button < pad.numButtons; ++button) {
        if (!pad.digitalButton[button]) continue;
        const int bit = PadBitOf(web_pad_binding(button));
        if (bit >= 0) mask |= 1u << bit;
    }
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
        uint16_t mask = 0;
        EmscriptenGamepadEvent pad{};
        if (i < count && emscripten_get_gamepad_status(i, &pad) == EMSCRIPTEN_RESULT_SUCCESS && pad.connected &&
            std::strcmp(pad.mapping, "standard") == 0)
            mask = MaskOf(pad);
        const uint16_t changed = mask ^ padMasks[i];
        for (size_t bit = 0; bit < kPadCodes.size(); ++bit)
            if ((changed >> bit) & 1) WebPushKey(kPadCodes[bit], (mask >> bit) & 1);
        // The page's own on a button's press; the pause menu takes the
        // buttons from there on.
        if ((changed & mask) >> kPadMute & 1) web_toggle_mute();
        if ((changed & mask) >> kPadPause & 1) WebSetPausedState(true);
        padMasks[i] = mask;
    }
}

// A new pump: what the taps held back goes first, then the keys that came
// since into the window's queue.
void DrainKeys()
{
    PollPads();
    TapStartPump(PostMessage);
    NameTypingPump();  // a name typed on the keyboard: the next frame's keys
    for (size_t i = 0; i < pendingCount; ++i)
        if (OwnWindowExists())
            TapPassKeyMessage(KeyMessage(pendingKeys[i].down, pendingKeys[i].code, false), PostMessage);
    pendingCount = 0;
}

void Drain()
{
    if (!drainDue) return;
    drainDue = false;
    // A frame that ran late comes back here without having waited: let the
    // browser draw and deliver input before the next frame (a fast replay
    // only now and then).
    if (!WebTakeYielded() && WebTurnDue()) WebGiveTurn();
    if (WebReplaying()) {
        pendingCount = 0;  // a replay plays its own keys only
        return;
    }
    DrainKeys();
}

}  // namespace

bool TypingHeld()
{
    return WebIsPaused() || WebReplaying();
}

void PushTypedKey(bool down, int16_t code)
{
    WebPushKey(code, down);
}

void WebStartInput()
{
    NameTypingSetHooks(NameTypingHooks{PushTypedKey, TypingHeld});
    const char* target = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(target, nullptr, EM_FALSE, OnKeyboard);
    emscripten_set_keyup_callback(target, nullptr, EM_FALSE, OnKeyboard);
    emscripten_set_blur_callback(target, nullptr, EM_FALSE, OnBlur);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
}

void WebPushKey(int16_t code, bool down)
{
    if (down) NameTypingSawHandsetKey();
    // Across a pause, as on the desktop (key_holds.h). The page hands its
    // keyboard's repeats on as presses, as the handset's system did.
    if (!KeyReachesGame(down, code, false, WebIsPaused())) return;
    if (pendingCount == kKeyQueueSize) return;
    pendingKeys[pendingCount++] = KeyEvent{code, down};
}

void WebNotePresentation()
{
    drainDue = true;
}

void WebPostToWindow(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    PostToOwnWindow(message, wParam, lParam);
}

void WebResetWindow()
{
    ForgetWindowClasses();
    ForgetWindow();
    TapReset();
    lostMessageTold = false;
    pendingCount = 0;
    padMasks.fill(0);
    keyboardHeld.fill(false);
    ForgetGameHolds();
    NameTypingReset();
}

// A handset key from the page's on-screen controls.
extern "C" EMSCRIPTEN_KEEPALIVE void WebKeyEvent(int code, int down)
{
    WebPushKey(static_cast<int16_t>(code), down != 0);
}

// --- the window of window_core -----------------------------------------------

bool BackendMakeWindow(const PlatWindowClass&, const char* title, uint32_t, uint32_t, int, int, int, int)
{
    // The window is the page's canvas, there from the start; the page sizes it.
    web_set_title(title);
    return true;
}

void BackendWindowMade() {}
void BackendWindowGone() {}
void BackendShowWindow(int) {}

void BackendGatherEvents()
{
    Drain();
}

void BackendPumpEnded() {}  // the page never asks for a repaint

bool BackendWaitForEvents()
{
    drainDue = true;
    emscripten_sleep(31);
    return true;
}

void BackendDispatching(const PlatMessage& message)
{
    // What reaches the game is what its recording keeps.
    if (message.message == kMsgKeyDown || message.message == kMsgKeyUp)
        WebRunsKey(message.message == kMsgKeyDown, static_cast<int16_t>(message.wParam & 0xFFFF));
    else if (message.message == kMsgClose)
        WebRunsClose();
}

void BackendMessageLost(uint32_t message)
{
    if (message == kMsgKeyDown || message == kMsgKeyUp) LoseMessage();
}

int PlatOpenInput()
{
    return 1;  // the keyboard, the controls and the pads reach the window by themselves
}

PlatKeyList PlatGetDefaultKeys(int)
{
    return DefaultKeyList();
}
