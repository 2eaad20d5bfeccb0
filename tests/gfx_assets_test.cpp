// Tests of asset loading and release over the headless backend: the clips
// and their cut, the pictures, the loading screen, a missing Graph folder,
// the seeding and the release of every buffer.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/assets.h"
#include "gfx/data_dirs.h"
#include "gfx/draw_target.h"
#include "gfx/text.h"
#include "handset/frame.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/mainloop.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPixels = 176 * 220;

const char* const kPictureFiles[] = {"dogLeft1.tga",  "dogLeft2.tga", "dogUp1.tga", "dogUp2.tga", "pelko1.tga",
                                     "pelko2.tga",    "pelko3.tga",   "pelko4.tga", "pelko5.tga", "back1.tga",
                                     "backdrop1.tga", "PANEL1.TGA",   "step.tga",   "titel.tga",  "speaker.tga",
                                     "exit.tga",      "font.tga",     "Antique.fnt"};

std::vector<uint8_t> Pattern(size_t size, int seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + seed + i / 251);
    return bytes;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// An 8-bit colour-mapped TGA whose entry 1 is white and entry 2 the key;
// pixel (x, y) is white where (x + y) % 3 == 0.
std::vector<uint8_t> StripedTga(int width, int height)
{
    std::vector<uint8_t> bytes(786 + static_cast<size_t>(width) * height, 2);
    std::fill(bytes.begin(), bytes.begin() + 786, 0);
    bytes[18 + 3] = bytes[18 + 4] = bytes[18 + 5] = 255;
    bytes[18 + 8] = 255;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x + y) % 3 == 0) bytes[786 + static_cast<size_t>(height - 1 - y) * width + x] = 1;
    return bytes;
}

std::vector<uint16_t> firstPresented;
int presentations = 0;

void CapturePresentation(int presentation, const uint16_t* frame)
{
    ++presentations;
    if (presentation == 0) firstPresented.assign(frame, frame + kPixels);
}

class AssetsTest : public ::testing::Test {
protected:
    // Every asset pointer as it was before SetUp, put back after TearDown.
    testsupport::AssetStateGuard assetState;

    void SetUp() override
    {
        HeadlessReset();
        char pattern[] = "/tmp/pelko-assets-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        userFolders.Use(root.string());
        HeadlessSetExecutablePath((root / "pelkodog").string());
        ResolveDataDirectories();
        frame.assign(kPixels, 0x5555);
        savedFrame = frameBuffer;
        frameBuffer = frame.data();
        xPitch = 2;
        yPitch = 352;
        bitmapFont.fill(0);
        firstPresented.clear();
        presentations = 0;
        HeadlessSetPresentHook(CapturePresentation);
    }
    void TearDown() override
    {
        if (barkClip != nullptr) FreeAssets();
        frameBuffer = savedFrame;
        bitmapFont.fill(0);
        HeadlessReset();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    void MakeDataFolders()
    {
        fs::create_directory(root / "Graph");
        fs::create_directory(root / "Sound");
    }

    fs::path root;
    testsupport::PrivateUserFolders userFolders;  // the player's folders in root, never created
    std::vector<uint16_t> frame;
    uint16_t* savedFrame = nullptr;
};

TEST_F(AssetsTest, ClipsHoldTheirFilesFirstBytesCutAtTheBufferSize)
{
    MakeDataFolders();
    const std::vector<uint8_t> bark = Pattern(kBarkClipSize + 1000, 1);
    const std::vector<uint8_t> click = Pattern(10, 2);
    const std::vector<uint8_t> die = Pattern(kDieClipSize + 8000, 3);
    WriteFile(root / "Sound" / "Bark.wav", bark);
    WriteFile(root / "Sound" / "Click.wav", click);
    WriteFile(root / "Sound" / "Dogdie.wav", die);

    LoadAssets();
    ASSERT_NE(barkClip, nullptr);
    EXPECT_TRUE(std::equal(barkClip, barkClip + kBarkClipSize, bark.begin()));
    EXPECT_TRUE(std::equal(dieClip, dieClip + kDieClipSize, die.begin()));
    EXPECT_TRUE(std::equal(clickClip, clickClip + click.size(), click.begin()));
    for (size_t i = click.size(); i < kClickClipSize; ++i) ASSERT_EQ(clickClip[i], 0) << "click byte " << i;
    EXPECT_EQ(fs::file_size(root / "Sound" / "Bark.wav"), bark.size()) << "a clip file is only read";
}

// Each clip is handed over with the number of bytes its file really gave:
// a file cut short (its header claiming more data than there is) must not
// play the buffer's zero fill, and no clip is played with another's size.
TEST_F(AssetsTest, EachClipIsPlayedWithTheBytesReadFromItsFile)
{
    MakeDataFolders();
    std::vector<uint8_t> cut = Pattern(300, 4);
    std::memcpy(cut.data(), "RIFF", 4);
    WriteFile(root / "Sound" / "Bark.wav", cut);
    WriteFile(root / "Sound" / "Click.wav", Pattern(kClickClipSize - 1, 5));
    WriteFile(root / "Sound" / "Dogdie.wav", Pattern(kDieClipSize + 5, 6));

    LoadAssets();
    HeadlessTakeSounds();
    PlayClip(clickClip);
    PlayClip(barkClip);
    PlayClip(dieClip);
    const std::vector<HeadlessSound> expected{
        {clickClip, kClickClipSize - 1}, {barkClip, 300}, {dieClip, kDieClipSize}};
    EXPECT_EQ(HeadlessTakeSounds(), expected);
    FreeAssets();

    // A clip whose file is missing hands over nothing to play.
    fs::remove(root / "Sound" / "Bark.wav");
    LoadAssets();
    HeadlessTakeSounds();
    PlayClip(barkClip);
    EXPECT_EQ(HeadlessTakeSounds(), (std::vector<HeadlessSound>{{barkClip, 0}}));
}

TEST_F(AssetsTest, PlayClipHandsTheClipsBufferToThePlatform)
{
    MakeDataFolders();
    LoadAssets();
    HeadlessTakeSoundLog();
    PlayClip(barkClip);
    PlayClip(dieClip);
    PlayClip(clickClip);
    PlayClip(nullptr);
    const std::vector<const void*> log = HeadlessTakeSoundLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], barkClip);
    EXPECT_EQ(log[1], dieClip);
    EXPECT_EQ(log[2], clickClip);
}

TEST_F(AssetsTest, PicturesComeFromGraphAndMissingOnesAreNeverCreated)
{
    MakeDataFolders();
    WriteFile(root / "Graph" / "titel.tga", StripedTga(156, 77));
    LoadAssets();

    for (int y = 0; y < 77; ++y)
        for (int x = 0; x < 156; ++x)
            ASSERT_EQ(titleImage[y * 156 + x], (x + y) % 3 == 0 ? 0xFFFF : ColourKey) << x << "," << y;
    for (const char* name : kPictureFiles) {
        EXPECT_EQ(fs::exists(root / "Graph" / name), std::string(name) == "titel.tga") << name;
    }
    for (const char* name : {"Bark.wav", "Click.wav", "Dogdie.wav"}) {
        EXPECT_FALSE(fs::exists(root / "Sound" / name)) << name;
    }
    // The high-score file too is opened like a picture.
    ASSERT_TRUE(fs::exists(root / "Graph" / "highscore.dat"));
    EXPECT_EQ(fs::file_size(root / "Graph" / "highscore.dat"), 0u);
    // Missing pictures are zero-filled, so they always come out black.
    for (int i = 0; i < 176 * 197; ++i) ASSERT_EQ(backgroundImage[i], 0);
    EXPECT_EQ(screen, MainMenu);
    EXPECT_EQ(drawTarget, frameBuffer);
}

TEST_F(AssetsTest, LoadingScreenShowsLoadingOnBlackAndStaysInTheFrame)
{
    MakeDataFolders();
    WriteFile(root / "Graph" / "font.tga", StripedTga(256, 120));
    screen = Help;
    LoadAssets();

    EXPECT_EQ(presentations, 1);
    ASSERT_EQ(firstPresented.size(), static_cast<size_t>(kPixels));
    EXPECT_EQ(firstPresented, frame) << "loading leaves the loading screen in the frame";

    // "LOADING.." in 16 x 20 boxes from (16, 100): box k shows every second
    // row of its 16 x 40 font cell, so its pixel (j, i) is the font's pixel
    // (column + j, row + 2i), white where the striped font is white. The
    // black shadow vanishes on the black frame.
    const struct {
        char glyph;
        int cell;
    } boxes[] = {{'L', 11}, {'O', 14}, {'A', 0}, {'D', 3}, {'I', 8}, {'N', 13}, {'G', 6}, {'.', 37}, {'.', 37}};
    std::vector<uint16_t> expected(kPixels, 0);
    int lit = 0;
    for (int k = 0; k < 9; ++k) {
        const int column = 16 * (boxes[k].cell % 16);
        const int row = 40 * (boxes[k].cell / 16);
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 16; ++j)
                if ((column + j + row + 2 * i) % 3 == 0) {
                    expected[(100 + i) * 176 + 16 + 16 * k + j] = 0xFFFF;
                    ++lit;
                }
    }
    EXPECT_EQ(lit, 960);
    for (int y = 0; y < 220; ++y)
        for (int x = 0; x < 176; ++x)
            ASSERT_EQ(firstPresented[y * 176 + x], expected[y * 176 + x]) << "pixel " << x << "," << y;
    EXPECT_EQ(screen, MainMenu);
}

TEST_F(AssetsTest, MissingGraphFolderStillReachesTheMenuAndCreatesNothing)
{
    // Only the sound folder is there: its clips still load.
    fs::create_directory(root / "Sound");
    const std::vector<uint8_t> bark = Pattern(300, 7);
    WriteFile(root / "Sound" / "Bark.wav", bark);
    LoadAssets();
    EXPECT_FALSE(fs::exists(root / "Graph"));
    EXPECT_EQ(screen, MainMenu);
    ASSERT_NE(titleImage, nullptr);
    for (int i = 0; i < 156 * 77; ++i) ASSERT_EQ(titleImage[i], 0);
    EXPECT_TRUE(std::equal(bark.begin(), bark.end(), barkClip));
    for (size_t i = bark.size(); i < kBarkClipSize; ++i) ASSERT_EQ(barkClip[i], 0);
    for (uint8_t b : bitmapFont) ASSERT_EQ(b, 0);
    // Nothing beside the executable but the sound folder.
    std::vector<std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) entries.push_back(entry.path().filename());
    EXPECT_EQ(entries, std::vector<std::string>{"Sound"});
}

TEST_F(AssetsTest, FreeAssetsStopsTheSoundAndReleasesEveryBuffer)
{
    MakeDataFolders();
    LoadAssets();
    PlayClip(barkClip);  // as EXIT does in the last frame
    const int stopsBefore = HeadlessStopSoundCount();
    FreeAssets();
    EXPECT_EQ(HeadlessStopSoundCount(), stopsBefore + 1);
    for (const void* buffer :
         {static_cast<const void*>(backgroundImage), static_cast<const void*>(backdropImage),
          static_cast<const void*>(panelImage), static_cast<const void*>(stepImage),
          static_cast<const void*>(titleImage), static_cast<const void*>(speakerImage),
          static_cast<const void*>(exitImage), static_cast<const void*>(barkClip), static_cast<const void*>(clickClip),
          static_cast<const void*>(dieClip), static_cast<const void*>(fontImage)}) {
        EXPECT_EQ(buffer, nullptr);
    }
    for (uint16_t* sprite : dogSprites) EXPECT_EQ(sprite, nullptr);
    for (uint16_t* sprite : spiderSprites) EXPECT_EQ(sprite, nullptr);
    PlayClip(barkClip);  // a released clip plays nothing
    EXPECT_EQ(HeadlessTakeSoundLog().size(), 1u);
}

TEST_F(AssetsTest, RandomNumbersAreSeededFromTheTickCount)
{
    auto numbersAfterLoadingAt = [](uint32_t tick) {
        HeadlessSetTick(tick);
        LoadAssets();
        std::vector<int> numbers;
        for (int i = 0; i < 8; ++i) numbers.push_back(PlatRandom());
        FreeAssets();
        return numbers;
    };
    const std::vector<int> first = numbersAfterLoadingAt(1000);
    EXPECT_EQ(numbersAfterLoadingAt(1000), first);
    EXPECT_NE(numbersAfterLoadingAt(98765), first);
}

}  // namespace
