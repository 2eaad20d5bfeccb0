// Typing the name on a keyboard in the game's name entry, shared by the
// desktop and the page: the typed characters wait in a small queue, and
// before each pump of the game's messages the first of them gets its next
// step (typed_name.h) as handset key messages, through the backend's own
// sender. A Start pressed for one frame is let go at the next pump, when the
// frame has used it. Enter after typing keeps the name (A); before any
// typing it is Start, as on the handset.
#pragma once

#include <cstdint>

#include "platform/common/typed_name.h"

// How the backend reads the game's name keyboard: false when the game is
// not in name entry. Set by main, which knows the game's screens.
typedef bool (*NameKeyboardReader)(NameKeyboardView* view);

// The backend's ways: its handset key messages, and whether typing waits
// (paused, or a replay plays its own keys).
struct NameTypingHooks {
    void (*send)(bool down, int16_t code);
    bool (*held)();
};

void NameTypingSetReader(NameKeyboardReader reader);
void NameTypingSetHooks(const NameTypingHooks& hooks);

// True when the game is in name entry and typing reaches it.
bool NameTypingInEntry(NameKeyboardView* view);

// A typed character (one IsTypeableOnNameKeyboard takes; kTypedBackspace for
// Backspace).
void NameTypingType(char character);

// Enter: true when it keeps a typed name (then it is the typing's; a repeat
// adds nothing), false when nothing was typed and Enter is Start.
bool NameTypingEnter(bool repeat);

// The player moved on the game's keyboard with a handset key: Enter is
// Start again. The typing's own messages do not count.
void NameTypingSawHandsetKey();

enum NameTypingState { kNameEntryLeft, kNameEntryHeld, kNameEntryOpen };

// Before each pump of the game's messages: sends the next frame's keys.
// Leaving name entry forgets what was typed for it.
NameTypingState NameTypingPump();

// Forgets what is waiting (the window is gone).
void NameTypingReset();
