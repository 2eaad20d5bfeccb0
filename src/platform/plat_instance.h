// The single-instance lock and the request to another copy to come forward.
#pragma once

#include "platform/plat_window.h"

typedef int PlatMutex;
constexpr PlatMutex kNoMutex = -1;

// Creates or opens the per-user lock called name. kNoMutex when it can be
// neither; *alreadyExists is set when another process holds it.
PlatMutex PlatCreateMutex(const char* name, bool* alreadyExists);

// Releases a lock handle taken with PlatCreateMutex.
void PlatCloseMutex(PlatMutex mutex);

// The window of the given class and title, in this process or in the copy
// that holds the lock; 0 when none is found.
PlatWindow PlatFindWindow(const char* className, const char* title);

// Asks that window to come to the front (the low bit of the handle is
// ignored); false when the request could not be delivered.
bool PlatSetForegroundWindow(PlatWindow window);
