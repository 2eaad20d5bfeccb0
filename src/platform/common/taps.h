// Taps that are never lost. The game reads its keys once a frame, after the
// message pump; a key-up handled in the same pump as its key-down would clear
// the press before any screen saw it. The key messages of the keyboard and
// the game controllers pass through here on their way to the window's queue.
#pragma once

#include "platform/plat_window.h"

typedef void (*TapDeliver)(const PlatMessage& message);

// Hands a key message (kMsgKeyDown or kMsgKeyUp, the key code in wParam) to
// deliver now, or holds it back to the next pump: a key-up of a key whose
// key-down was delivered in this pump, and whatever follows it for that key.
void TapPassKeyMessage(const PlatMessage& message, TapDeliver deliver);

// A new pump begins: what was held back is passed again, in order and under
// the same rule, so that a press and a release held back together still
// arrive one pump apart.
void TapStartPump(TapDeliver deliver);

// Forgets what is held back (the window is gone).
void TapReset();
