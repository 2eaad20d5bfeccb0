// The paced frame loop and the screen dispatch: the top of the program,
// which calls every screen. The state it shares with them is in
// handset/loop_state.h.
#pragma once

#include "handset/loop_state.h"

// Loads everything, runs frames until the quit request, releases everything.
void RunGame();

// Loading as the game does it: the asset files (gfx/assets.h), the screens'
// fixed layers, the built-in high-score table with the file read over it, a
// new game, and the main menu.
void LoadAssets();

// Calls the routine of the current screen; nothing for values outside 0 to 4.
void DispatchScreen();
