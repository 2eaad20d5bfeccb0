// The player's own folders: where the game keeps what it writes for this
// user when it cannot keep it beside the program.
#pragma once

#include <string>
#include <vector>

// $XDG_DATA_HOME/pelkodog when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/pelkodog when HOME is one; "" when neither is. Never
// made here.
std::string PlatUserDataFolder();

// Makes folder and every missing folder above it, each readable by its owner
// only, adding the ones it made to made (deepest last); true when folder is
// a folder afterwards.
bool PlatMakePrivateFolders(const std::string& folder, std::vector<std::string>* made);

// Takes away the folders of made that are empty, deepest first (what
// PlatMakePrivateFolders made for a file that was then not written).
void PlatRemoveEmptyFolders(const std::vector<std::string>& made);

// True for an installed copy of the game: its data folder is shared by every
// user and never written, so the high-score table lives in each player's
// own folder only. False for a game run from its build folder or an
// unpacked one, which keeps the table in its data folder.
bool PlatIsInstalledCopy();
