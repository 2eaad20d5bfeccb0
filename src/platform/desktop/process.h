// Facts about the running program on the desktop: where its data lies and
// whether it is an installed copy. The game never includes this.
#pragma once

#include <string>

// Where the game's data lies instead of beside the executable (--data).
void SdlSetDataFolder(const std::string& folder);

// The file that marks an installed copy's data folder (PlatIsInstalledCopy).
constexpr char kSdlInstalledMarker[] = "pelkodog.installed";
