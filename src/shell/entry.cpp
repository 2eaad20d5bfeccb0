// The program's entry: one copy at a time, the window class, the window and
// its procedure, then the main loop.
#include "shell/entry.h"

#include <cstdlib>
#include <cstring>

#include "handset/frame.h"
#include "handset/keys.h"
#include "shell/mainloop.h"

// GameEntry takes the named lock, registers the class, creates the window and hands control to
// RunGame until the game ends. Window creation reaches OnCreate through WindowProc, so the
// display, input and frameBuffer are ready before the first PresentFrame. Destroying the window
// closes the display and frees frameBuffer, which the main loop shares and checks for null.
const char* const kClassName = "HelloApp";
const char* const kWindowTitle = "Pelko-Dog";
uintptr_t instanceHandle;

int32_t CheckSingleInstance(const char* name, const char* title, bool* found)
{
    *found = false;
    // A round ends with the lock, with the other copy's window, or with neither; five rounds with
    // neither, about 2.5 seconds of sleep, give kFail.
    for (int attempt = 0; attempt < kSingleInstanceAttempts; ++attempt) {
        bool alreadyExists = false;
        PlatMutex mutex = PlatCreateMutex(name, &alreadyExists);
        if (mutex == kNoMutex) return kFail;
        // The first copy keeps its lock open until the process ends.
        if (!alreadyExists) return 0;
        // Closed so that this copy's own handle does not make the next attempt see the lock as
        // taken.
        PlatCloseMutex(mutex);
        PlatWindow other = PlatFindWindow(name, title);
        // The other copy takes its lock before it creates its window, so one that is just starting
        // has no window to find yet.
        if (other == 0) {
            PlatSleep(kWindowSearchRetryMs);
            other = PlatFindWindow(name, title);
        }
        if (other != 0) {
            PlatSetForegroundWindow(other | 1);
            *found = true;
            return 0;
        }
    }
    return kFail;
}

intptr_t OnCreate(PlatWindow window)
{
    PlatOpenDisplay(window, kDisplayFullScreen);
    PlatOpenInput();
    keyList = PlatGetDefaultKeys(kNormalKeys);
    PlatDisplayProperties properties = PlatGetDisplayProperties();
    xPitch = properties.xPitch;
    yPitch = properties.yPitch;
    ClearKeyLatches();
    frameBuffer = static_cast<uint16_t*>(std::malloc(kFrameBytes));
    if (frameBuffer == nullptr) return -1;  // no frame, no window
    std::memset(frameBuffer, 0, kFrameBytes);
    return 0;
}

intptr_t WindowProc(PlatWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case kMsgCreate: return OnCreate(window);
    case kMsgDestroy:
        PlatCloseDisplay();
        if (frameBuffer != nullptr) {
            std::free(frameBuffer);
            // Null makes RunGame leave its loop, and keeps a second destroy message from freeing
            // the buffer twice.
            frameBuffer = nullptr;
        }
        PlatPostQuitMessage(0);
        return 1;
    case kMsgKeyDown: OnKeyDown(wParam); return 1;
    case kMsgKeyUp: OnKeyUp(wParam); return 1;
    case kMsgCommand:
        // Identifier 1 with notification code 0, nothing else.
        if (wParam == 1) {
            PlatDestroyWindow(window);
            return 1;
        }
        return PlatDefWindowProc(window, message, wParam, lParam);
    default: return PlatDefWindowProc(window, message, wParam, lParam);
    }
}

int GameEntry(int showCommand)
{
    instanceHandle = PlatGetInstanceHandle();
    bool found = false;
    int32_t status = CheckSingleInstance(kClassName, kWindowTitle, &found);
    // kFail is negative as an int32_t, so a failed lock and a copy brought forward both end here.
    if (status < 0 || found) return 0;

    PlatWindowClass windowClass;
    std::memset(&windowClass, 0, sizeof windowClass);
    windowClass.style = 0;
    windowClass.windowProc = WindowProc;
    windowClass.classExtra = 0;
    windowClass.windowExtra = 0;
    windowClass.instance = instanceHandle;
    windowClass.iconResource = kIconResource;
    windowClass.cursor = 0;
    windowClass.background = kWhiteBrush;
    windowClass.menuName = nullptr;
    windowClass.className = kClassName;
    if ((PlatRegisterClass(&windowClass) & 0xFFFF) == 0) return 0;

    PlatWindow window =
        PlatCreateWindow(kStyleExTopmost, kClassName, kWindowTitle, kStyleVisible, 0, 0, kFrameWidth, kFrameHeight);
    if (window == 0) return 0;
    PlatShowWindow(window, showCommand);
    PlatUpdateWindow(window);
    // Puts the zeroed frame on show before RunGame starts loading.
    PresentFrame();
    RunGame();
    PlatDestroyWindow(window);
    return 0;
}
