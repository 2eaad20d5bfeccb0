// Facts about the running program.
#pragma once

#include <string>

// The full path of the running executable ("" when it cannot be found).
std::string PlatGetExecutablePath();

// True for an installed copy of the game: its data folder is shared by every
// user and never written, so the high-score table lives in each player's
// own folder only. False for a game run from its build folder or an
// unpacked one, which keeps the table in its data folder.
bool PlatIsInstalledCopy();
