// Holding key-ups back to the next pump, so that a tap between two frames
// still reaches the game as one press.
#include "platform/common/taps.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

constexpr size_t kHeldBackSize = 64;
std::array<PlatMessage, kHeldBackSize> heldBack;
size_t heldBackCount = 0;
std::array<int16_t, kHeldBackSize> downsThisPump;  // codes delivered pressed in this pump
size_t downsThisPumpCount = 0;

// Both lookups and the stored codes go through this one narrowing, so they compare like with like.
int16_t CodeOf(const PlatMessage& message)
{
    return static_cast<int16_t>(message.wParam);
}

bool PressedThisPump(int16_t code)
{
    for (size_t i = 0; i < downsThisPumpCount; ++i)
        if (downsThisPump[i] == code) return true;
    return false;
}

bool HeldBackFor(int16_t code)
{
    for (size_t i = 0; i < heldBackCount; ++i)
        if (CodeOf(heldBack[i]) == code) return true;
    return false;
}

}  // namespace

void TapPassKeyMessage(const PlatMessage& message, TapDeliver deliver)
{
    const int16_t code = CodeOf(message);
    const bool down = message.message == kMsgKeyDown;
    // HeldBackFor applies to key-downs too, so that a new press cannot overtake its key's waiting
    // release. With 64 messages waiting, the next is delivered at once and not dropped.
    if (((!down && PressedThisPump(code)) || HeldBackFor(code)) && heldBackCount < kHeldBackSize) {
        heldBack[heldBackCount++] = message;
        return;
    }
    if (down && downsThisPumpCount < kHeldBackSize) downsThisPump[downsThisPumpCount++] = code;
    deliver(message);
}

void TapStartPump(TapDeliver deliver)
{
    downsThisPumpCount = 0;
    // Works from a copy with the count already at 0, because TapPassKeyMessage refills heldBack
    // during the loop and would otherwise find each message's own old entry and hold it again.
    // Held up, down, up: the first two go out now, the last waits another pump.
    const std::array<PlatMessage, kHeldBackSize> waiting = heldBack;
    const size_t waitingCount = heldBackCount;
    heldBackCount = 0;
    for (size_t i = 0; i < waitingCount; ++i) TapPassKeyMessage(waiting[i], deliver);
}

void TapReset()
{
    heldBackCount = 0;
    downsThisPumpCount = 0;
}
