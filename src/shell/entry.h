// The program's entry: the single-instance rule, the window class, the window
// and its procedure.
#pragma once

#include <cstdint>

#include "platform/platform.h"

constexpr int32_t kFail = static_cast<int32_t>(0x80004005);  // the failure status
constexpr int kIconResource = 101;
constexpr int kSingleInstanceAttempts = 5;
constexpr uint32_t kWindowSearchRetryMs = 500;

extern const char* const kClassName;    // "HelloApp": window class and lock name
extern const char* const kWindowTitle;  // "Pelko-Dog"
extern uintptr_t instanceHandle;

// Lets only one copy run: 0 when this copy may go on or another copy was
// brought forward (*found true); kFail when the lock cannot be had.
int32_t CheckSingleInstance(const char* name, const char* title, bool* found);

// The window procedure of the game's window class.
intptr_t WindowProc(PlatWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The work of window creation: display, keys, key list, pitches, latches, frame.
intptr_t OnCreate(PlatWindow window);

// The entry sequence; returns the process's exit code, 0 on every path.
int GameEntry(int showCommand);
