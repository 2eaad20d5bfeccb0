// The game's data files as the asset tool builds them: every picture, the
// fonts, the sounds and the window icon.
#pragma once

#include "art.h"
#include "picture.h"

#include <cstdint>
#include <string>
#include <vector>

// Characters of the image font, one per 16 x 40 cell ("0" appears twice).
extern const char kImageFontChars[];

// Each cell of the image font is 16 x 40; letters are drawn on an 8 x 8 grid
// of 2 x 5 pixel squares starting one pixel in from the cell's left edge.
constexpr int kFontCellWidth = 16;
constexpr int kFontCellHeight = 40;

// The art sources loaded from the art/ folder.
struct ArtSources {
    std::vector<ArtPicture> dog;
    std::vector<ArtPicture> spider;
    std::vector<ArtPicture> icons;
    std::vector<ArtPicture> letters;
};

bool LoadArtSources(const std::string& sourceDir, ArtSources& sources, std::string& error);

// A small fixed-seed generator, so that every run draws the same stars and stones.
struct Random {
    uint32_t state;
};
uint32_t NextRandom(Random& random);
double NextRandomUnit(Random& random);  // 0 <= value < 1

Canvas DrawBackground();                                                          // back1.tga, 176 x 197
Canvas DrawBackdrop();                                                            // backdrop1.tga, 176 x 220
Canvas DrawPanel();                                                               // PANEL1.TGA, 176 x 23
Canvas DrawStep();                                                                // step.tga, 176 x 13
bool DrawImageFont(const ArtSources& sources, Canvas& font, std::string& error);  // font.tga
bool DrawTitle(const ArtSources& sources, Canvas& title, std::string& error);     // titel.tga, 156 x 77

// The launcher icon sizes (pelkodog-SIZE.png) and the icon itself: the
// art/launcher.txt picture enlarged by whole pixels to size x size,
// ARGB8888 (0xAARRGGBB), row-major, top row first, the key transparent.
constexpr int kLauncherIconCount = 7;
extern const int kLauncherIconSizes[kLauncherIconCount];
std::vector<uint32_t> DrawIcon(const Canvas& art, int size);
// The launcher icon of that size: the picture "launcherSIZE" of the launcher
// art when there is one of that size, else "launcher" enlarged.
std::vector<uint32_t> DrawLauncherIcon(const std::vector<ArtPicture>& launcher, int size);
std::string MakeIconSource(const std::vector<uint32_t>& icon32, const std::vector<uint32_t>& icon16);

// Antique.fnt: 256 glyphs x 16 rows, bit 7 = leftmost pixel.
bool BuildBitmapFont(const std::string& textPath, std::vector<uint8_t>& font, std::string& error);

// Sounds, as complete PCM WAV files.
std::vector<uint8_t> EncodeWav8(int sampleRate, const std::vector<double>& samples);
std::vector<uint8_t> MakeBarkSound();
std::vector<uint8_t> MakeClickSound();
std::vector<uint8_t> MakeDogDieSound();

// Writes the PNG at inPath scale times as large (whole pixels) to outPath;
// false, with the reason in error, when it cannot.
bool EnlargePng(const std::string& inPath, const std::string& outPath, int scale, std::string& error);

// PNG previews of everything, at 3x, for checking the art by eye.
bool WritePreviews(const std::string& folder, const std::string& sourceDir, const ArtSources& sources);
