// What the fuzz targets that drive the game's own routines share: the game
// loaded once from the build's data files into a frame of our own, with the
// player's folders moved into a private scratch folder.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gfx/assets.h"
#include "gfx/data_dirs.h"
#include "handset/frame.h"
#include "platform/common/folders.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/mainloop.h"

namespace fuzzgame {

inline std::string& ScratchFolder()
{
    static std::string folder;
    return folder;
}

inline void RemoveScratchFolder()
{
    std::error_code ignored;
    if (!ScratchFolder().empty()) std::filesystem::remove_all(ScratchFolder(), ignored);
}

// A private folder in memory-backed storage where there is one; the player's
// data, state and home folders all point into it, so nothing of the user's is
// read or written. Removed at exit.
inline const std::string& MakeScratchFolder()
{
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/pelkodog-fuzz-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) {
        std::perror("pelkodog fuzz: cannot make a scratch folder");
        std::abort();
    }
    ScratchFolder() = pattern;
    std::atexit(RemoveScratchFolder);
    setenv("XDG_DATA_HOME", (pattern + "/data").c_str(), 1);
    setenv("XDG_STATE_HOME", (pattern + "/state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
    setenv("HOME", (pattern + "/home").c_str(), 1);
    return ScratchFolder();
}

// Loads every picture, font and clip of the build as the game does at
// start-up, into a frame of our own. The high-score file read here is a copy.
inline void LoadGame()
{
    const std::string& scratch = MakeScratchFolder();
    std::filesystem::copy(ProgramFolder() + "/Graph", scratch + "/Graph", std::filesystem::copy_options::recursive);
    std::filesystem::copy(ProgramFolder() + "/Sound", scratch + "/Sound", std::filesystem::copy_options::recursive);
    HeadlessReset();
    HeadlessSetExecutablePath(scratch + "/pelkodog");
    static uint16_t frame[kFramePixels];
    frameBuffer = frame;
    ResolveDataDirectories();
    LoadAssets();
}

}  // namespace fuzzgame
