// Which handset key messages reach the game across a pause, on the desktop
// and in the page alike. While paused the game takes no presses; only the
// releases of keys it saw go down go on, so that no key stays held. A key
// pressed while paused and let go after the pause never reaches the game
// either (the menus move on a release), nor do the repeats of a key held
// down since the pause.
#pragma once

#include <cstdint>

// True when this key message is to reach the game; it then counts for
// which keys the game holds.
bool KeyReachesGame(bool down, int16_t code, bool repeat, bool paused);

// Forgets which keys the game holds (the window is gone).
void ForgetGameHolds();
