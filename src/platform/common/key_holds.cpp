// The keys the game holds, as far as it knows, and the pause's rule for the
// key messages that reach it (key_holds.h).
#include "platform/common/key_holds.h"

#include <array>
#include <cstddef>

#include "platform/plat_display.h"

namespace {

// The handset keys that are down as far as the game knows (by code index).
std::array<bool, kDefaultKeyCodes.size()> gameHolds{};

int GameHoldIndex(int16_t code)
{
    for (size_t i = 0; i < kDefaultKeyCodes.size(); ++i)
        if (kDefaultKeyCodes[i] == code) return static_cast<int>(i);
    return -1;
}

}  // namespace

bool KeyReachesGame(bool down, int16_t code, bool repeat, bool paused)
{
    const int hold = GameHoldIndex(code);
    if (paused && (down || hold < 0)) return false;
    if (hold < 0) return true;
    if (!gameHolds[hold] && (!down || repeat)) return false;
    gameHolds[hold] = down;
    return true;
}

void ForgetGameHolds()
{
    gameHolds.fill(false);
}
