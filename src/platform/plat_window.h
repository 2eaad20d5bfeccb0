// The window, its class and its message queue.
#pragma once

#include <cstdint>

typedef uintptr_t PlatWindow;  // 0: no window

// Message numbers, as the handset's system numbered them.
constexpr uint32_t kMsgCreate = 0x0001;
constexpr uint32_t kMsgDestroy = 0x0002;
constexpr uint32_t kMsgPaint = 0x000F;
constexpr uint32_t kMsgClose = 0x0010;
constexpr uint32_t kMsgQuit = 0x0012;
constexpr uint32_t kMsgKeyDown = 0x0100;
constexpr uint32_t kMsgKeyUp = 0x0101;
constexpr uint32_t kMsgCommand = 0x0111;

// Window styles used by the game.
constexpr uint32_t kStyleExTopmost = 0x00000008;
constexpr uint32_t kStyleVisible = 0x10000000;

// The stock white brush of the window class.
constexpr int kWhiteBrush = 0;

struct PlatMessage {
    PlatWindow window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

typedef intptr_t (*PlatWindowProc)(PlatWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);

struct PlatWindowClass {
    uint32_t style;
    PlatWindowProc windowProc;
    int classExtra;
    int windowExtra;
    uintptr_t instance;
    int iconResource;  // 0: none
    int cursor;        // 0: none
    int background;    // a brush such as kWhiteBrush
    const char* menuName;
    const char* className;
};

// The handle that identifies this program to the window services.
uintptr_t PlatGetInstanceHandle();

// Registers a window class; returns its non-zero atom, or 0 on failure.
uint16_t PlatRegisterClass(const PlatWindowClass* windowClass);

// Creates the window; kMsgCreate reaches the class's procedure during the
// call and a result of -1 from it fails the creation. 0 on failure.
PlatWindow PlatCreateWindow(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x, int y,
                            int width, int height);

// Shows the window with the given show command.
void PlatShowWindow(PlatWindow window, int showCommand);

// Lets the window process a pending paint at once (nothing to do here).
void PlatUpdateWindow(PlatWindow window);

// Destroys the window; kMsgDestroy reaches its procedure during the call.
// False when the window does not exist (any more).
bool PlatDestroyWindow(PlatWindow window);

// The default handling of a message: kMsgClose destroys the window, a
// paint request is validated, everything else returns 0.
intptr_t PlatDefWindowProc(PlatWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Posts the quit message with the given exit code.
void PlatPostQuitMessage(int exitCode);

// Copies the next waiting message into *message without removing it; false
// when none waits. Never waits. A paint request is only reported when no
// other message waits.
bool PlatPeekMessage(PlatMessage* message);

// Removes the next waiting message into *message, waiting for one if the
// queue is empty; false when it took the quit message.
bool PlatGetMessage(PlatMessage* message);

// Turns key messages into character messages (the game needs none).
void PlatTranslateMessage(const PlatMessage* message);

// Hands the message to its window's procedure; returns the procedure's result.
intptr_t PlatDispatchMessage(const PlatMessage* message);
