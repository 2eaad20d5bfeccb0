// What several test fixtures share: the asset pointers and tables saved
// before a test puts its own pictures in and put back after it, and the
// player's folders (HOME, XDG_DATA_HOME) pointed into the test's own folder
// so that no test reads or writes the developer's high-score file.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/assets.h"
#include "gfx/draw_target.h"
#include "gfx/text.h"
#include "scores/high_score_table.h"

namespace testsupport {

// Every pointer and table the drawing routines and the screens read.
struct AssetState {
    uint16_t* drawTarget;
    uint16_t* backgroundImage;
    uint16_t* backdropImage;
    uint16_t* panelImage;
    uint16_t* stepImage;
    uint16_t* titleImage;
    uint16_t* speakerImage;
    uint16_t* exitImage;
    std::array<uint16_t*, 4> dogSprites;
    std::array<uint16_t*, 5> spiderSprites;
    uint8_t* barkClip;
    uint8_t* clickClip;
    uint8_t* dieClip;
    uint16_t* fontImage;
    std::array<uint8_t, 256> glyphIndex;
    std::array<uint8_t, 4096> bitmapFont;
    std::array<HighScoreEntry, kHighScoreCount> highScores;
};

inline AssetState SaveAssetState()
{
    return AssetState{::drawTarget,   ::backgroundImage, ::backdropImage, ::panelImage,    ::stepImage, ::titleImage,
                      ::speakerImage, ::exitImage,       ::dogSprites,    ::spiderSprites, ::barkClip,  ::clickClip,
                      ::dieClip,      ::fontImage,       ::glyphIndex,    ::bitmapFont,    ::highScores};
}

inline void RestoreAssetState(const AssetState& saved)
{
    ::drawTarget = saved.drawTarget;
    ::backgroundImage = saved.backgroundImage;
    ::backdropImage = saved.backdropImage;
    ::panelImage = saved.panelImage;
    ::stepImage = saved.stepImage;
    ::titleImage = saved.titleImage;
    ::speakerImage = saved.speakerImage;
    ::exitImage = saved.exitImage;
    ::dogSprites = saved.dogSprites;
    ::spiderSprites = saved.spiderSprites;
    ::barkClip = saved.barkClip;
    ::clickClip = saved.clickClip;
    ::dieClip = saved.dieClip;
    ::fontImage = saved.fontImage;
    ::glyphIndex = saved.glyphIndex;
    ::bitmapFont = saved.bitmapFont;
    ::highScores = saved.highScores;
}

// A fixture member: saves the asset state when the fixture is made (before
// SetUp installs the test's buffers) and puts it back when the fixture goes
// (after TearDown), so no test leaves pointers into its freed buffers.
struct AssetStateGuard {
    AssetState saved = SaveAssetState();
    AssetStateGuard() = default;
    AssetStateGuard(const AssetStateGuard&) = delete;
    AssetStateGuard& operator=(const AssetStateGuard&) = delete;
    ~AssetStateGuard() { RestoreAssetState(saved); }
};

// Remembers an environment variable and puts it back afterwards.
struct SavedEnv {
    explicit SavedEnv(const char* variable) : name(variable)
    {
        const char* value = std::getenv(variable);
        present = value != nullptr;
        if (present) old = value;
    }
    SavedEnv(const SavedEnv&) = delete;
    SavedEnv& operator=(const SavedEnv&) = delete;
    ~SavedEnv()
    {
        if (present) {
            setenv(name, old.c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    const char* name;
    bool present = false;
    std::string old;
};

// Points HOME and XDG_DATA_HOME at folder/home and folder/data (neither is
// created) for as long as it lives.
struct PrivateUserFolders {
    SavedEnv home{"HOME"};
    SavedEnv dataHome{"XDG_DATA_HOME"};
    void Use(const std::string& folder)
    {
        setenv("HOME", (folder + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    }
};

// The whole content of the file at path (empty when it cannot be read).
inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the file at path with bytes.
inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The high-score table as its 200 bytes on disk.
inline std::vector<uint8_t> TableBytes()
{
    const uint8_t* start = reinterpret_cast<const uint8_t*>(highScores.data());
    return std::vector<uint8_t>(start, start + kHighScoreFileBytes);
}

}  // namespace testsupport
