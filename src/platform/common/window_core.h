// The window services every backend shares: the class table, the one window
// and its procedure, the message queue (a fixed ring), what happens to
// queued messages when the window goes, Peek/Get/Dispatch and the default
// keys. A backend only makes its own window, gathers its events into the
// queue and waits for more; it supplies the routines under "Each backend
// supplies" below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/plat_display.h"
#include "platform/plat_window.h"

// The handle of the game's one window, in every backend.
constexpr PlatWindow kOwnWindow = 0x100;

// The queue holds this many messages. Key messages fill it only up to
// kQueueKeyRoom, so that a close or the quit always finds room.
constexpr size_t kQueueSize = 256;
constexpr size_t kQueueKeyRoom = kQueueSize - 8;

// Puts a message at the end of the queue; false when it did not fit (it is
// dropped, and BackendMessageLost hears of it).
bool PostWindowMessage(PlatWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Posts to the game's window while it exists, else to no window.
void PostToOwnWindow(uint32_t message, uintptr_t wParam, intptr_t lParam);

// A handset key message as the handset's system made it: wParam the key
// code, lParam repeat count 1, bit 30 the previous state (set for a repeat
// and a release), bit 31 set for a release.
PlatMessage KeyMessage(bool down, int16_t code, bool repeat);

// Number of messages waiting (a pending paint not counted).
size_t WindowQueueCount();

bool OwnWindowExists();
// The title the window was made with ("" when none).
const std::string& OwnWindowTitle();
// True when the window exists with this class name and title.
bool OwnWindowMatches(const char* className, const char* title);
// The first registered class (nullptr when none is).
const PlatWindowClass* FirstWindowClass();

// The window needs painting (an exposure); the request waits behind every
// other message until the window validates it or a paint is dispatched.
void SetPaintPending(bool pending);

// Forgets the window, the queue and a pending paint, not the classes.
void ForgetWindow();
// Forgets the registered classes too.
void ForgetWindowClasses();

// The default key list: the eight codes in kDefaultKeyCodes order.
PlatKeyList DefaultKeyList();

// --- Each backend supplies --------------------------------------------------

// Makes the backend's own window for the class, with PlatCreateWindow's
// arguments; false when it cannot. The create message follows.
bool BackendMakeWindow(const PlatWindowClass& windowClass, const char* title, uint32_t exStyle, uint32_t style, int x,
                       int y, int width, int height);
// The window procedure took the create message.
void BackendWindowMade();
// The window is gone: after its destroy message, or when its procedure
// refused the create message.
void BackendWindowGone();
void BackendShowWindow(int showCommand);
// At every look at the queue (PlatPeekMessage): the events that came since
// go into the queue.
void BackendGatherEvents();
// A look at the queue found it empty: the pump of the game's messages ends.
void BackendPumpEnded();
// PlatGetMessage found the queue empty: waits a little for events; false
// when none can ever come (then the quit message is reported).
bool BackendWaitForEvents();
// A message is about to reach the window procedure.
void BackendDispatching(const PlatMessage& message);
// A message did not fit in the queue and was dropped.
void BackendMessageLost(uint32_t message);
