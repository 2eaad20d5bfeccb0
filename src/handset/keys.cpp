// Key input: key messages become held flags and latches; the screens read
// them through the queries, once per frame.
#include "handset/keys.h"

PlatKeyList keyList;

int32_t upHeld;
int32_t downHeld;
int32_t leftHeld;
int32_t rightHeld;
int32_t aPressed;
int32_t bPressed;
int32_t startPressed;
int32_t upReleased;
int32_t downReleased;

namespace {

// Only the low 16 bits of the message's key code count, as signed values.
bool MatchesEntry(uintptr_t code, int entry)
{
    return static_cast<int16_t>(code & 0xFFFF) == keyList.entries[entry].code;
}

bool TakeLatch(int32_t& latch)
{
    bool set = latch != 0;
    latch = 0;
    return set;
}

}  // namespace

// Every entry is compared: two entries with one code both act.
void OnKeyDown(uintptr_t code)
{
    if (MatchesEntry(code, KeyUp)) upHeld = 1;
    if (MatchesEntry(code, KeyDown)) downHeld = 1;
    if (MatchesEntry(code, KeyLeft)) leftHeld = 1;
    if (MatchesEntry(code, KeyRight)) rightHeld = 1;
    if (MatchesEntry(code, KeyA)) aPressed = 1;
    if (MatchesEntry(code, KeyB)) bPressed = 1;
    if (MatchesEntry(code, KeyStart)) startPressed = 1;
}

void OnKeyUp(uintptr_t code)
{
    if (MatchesEntry(code, KeyUp)) {
        upHeld = 0;
        upReleased = 1;
    }
    if (MatchesEntry(code, KeyDown)) {
        downHeld = 0;
        downReleased = 1;
    }
    if (MatchesEntry(code, KeyLeft)) leftHeld = 0;
    if (MatchesEntry(code, KeyRight)) rightHeld = 0;
    if (MatchesEntry(code, KeyA)) aPressed = 0;
    if (MatchesEntry(code, KeyB)) bPressed = 0;
    if (MatchesEntry(code, KeyStart)) startPressed = 0;
}

void ClearKeyLatches()
{
    aPressed = 0;
    bPressed = 0;
    startPressed = 0;
    upReleased = 0;
    downReleased = 0;
}

bool TakeAPress()
{
    return TakeLatch(aPressed);
}
bool TakeBPress()
{
    return TakeLatch(bPressed);
}
bool TakeStartPress()
{
    return TakeLatch(startPressed);
}
bool IsLeftHeld()
{
    return leftHeld != 0;
}
bool IsRightHeld()
{
    return rightHeld != 0;
}
bool IsUpHeld()
{
    return upHeld != 0;
}
bool IsDownHeld()
{
    return downHeld != 0;
}
bool TakeUpRelease()
{
    return TakeLatch(upReleased);
}
bool TakeDownRelease()
{
    return TakeLatch(downReleased);
}
