// Tests of the TGA loader: palette conversion, row order, the fixed layout,
// and short, missing and unreachable files.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gfx/tga.h"

namespace {

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    return bytes;
}

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A TGA image as the game's files hold it: an 18-byte header, 256 colour-map
// entries of blue, green, red, then one index per pixel, bottom row first.
struct TgaBytes {
    std::vector<uint8_t> bytes;

    TgaBytes(int width, int height) : bytes(786 + static_cast<size_t>(width) * height, 0)
    {
        bytes[2] = 1;  // colour-mapped, uncompressed
        bytes[7] = 24;
        bytes[16] = 8;
    }
    void SetEntry(int i, uint8_t blue, uint8_t green, uint8_t red)
    {
        bytes[18 + 3 * i] = blue;
        bytes[19 + 3 * i] = green;
        bytes[20 + 3 * i] = red;
    }
    // storedRow 0 is the first row in the file, i.e. the picture's bottom row.
    void SetStored(int width, int storedRow, int column, uint8_t index)
    {
        bytes[786 + static_cast<size_t>(storedRow) * width + column] = index;
    }
};

class TgaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelko-tga-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        for (const std::string& f : written) unlink(f.c_str());
        rmdir(dir.c_str());
    }
    std::string Write(const char* name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = Path(name);
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f) {
            if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path;
    }
    std::string Path(const char* name)
    {
        const std::string path = dir + "/" + name;
        written.push_back(path);
        return path;
    }

    std::string dir;
    std::vector<std::string> written;
};

struct PaletteCase {
    uint8_t blue, green, red;
    uint16_t expected;
};

TEST(PaletteColourTest, KeepsTheTopBitsOfEachChannelInPlace)
{
    const PaletteCase cases[] = {
        {0, 0, 255, 0xF800},                              // pure red is the colour key
        {255, 255, 255, 0xFFFF},    {7, 3, 7, 0x0000},    // low bits dropped, never rounded
        {0, 0, 0, 0x0000},          {255, 0, 0, 0x001F},  // blue in bits 4-0
        {0, 255, 0, 0x07E0},                              // green in bits 10-5
        {8, 4, 8, 0x0821},                                // lowest kept bit of each channel
        {0xF7, 0xFB, 0xF7, 0xF7DE},                       // each channel's lowest kept bit clear
    };
    for (const PaletteCase& c : cases) {
        EXPECT_EQ(PaletteColour(c.blue, c.green, c.red), c.expected)
            << "blue " << int(c.blue) << " green " << int(c.green) << " red " << int(c.red);
    }
}

TEST_F(TgaTest, FileOfExactSizeLoadsWholeAndBottomRowFirst)
{
    // 3 x 2: stored row 0 (bottom) uses indices 1 2 3, stored row 1 (top) 4 5 6.
    TgaBytes tga(3, 2);
    for (int i = 1; i <= 6; ++i) tga.SetEntry(i, static_cast<uint8_t>(8 * i), 0, 0);
    for (int c = 0; c < 3; ++c) {
        tga.SetStored(3, 0, c, static_cast<uint8_t>(1 + c));
        tga.SetStored(3, 1, c, static_cast<uint8_t>(4 + c));
    }
    ASSERT_EQ(tga.bytes.size(), 786u + 6u);
    const std::string path = Write("exact.tga", tga.bytes);

    uint16_t picture[6] = {};
    EXPECT_EQ(LoadTga(path, 3, 2, picture), 1);
    const uint16_t expected[6] = {4, 5, 6, 1, 2, 3};  // 8 * i >> 3 == i
    for (int i = 0; i < 6; ++i) EXPECT_EQ(picture[i], expected[i]) << "pixel " << i;
    EXPECT_EQ(ReadBytes(path), tga.bytes) << "the loader must not change its file";
}

TEST_F(TgaTest, PaletteEntriesAreBlueGreenRedFromOffset18)
{
    TgaBytes tga(3, 1);
    tga.SetEntry(0, 0, 0, 255);
    tga.SetEntry(1, 255, 255, 255);
    tga.SetEntry(255, 7, 3, 7);
    tga.SetStored(3, 0, 0, 0);
    tga.SetStored(3, 0, 1, 1);
    tga.SetStored(3, 0, 2, 255);
    uint16_t picture[3] = {};
    EXPECT_EQ(LoadTga(Write("palette.tga", tga.bytes), 3, 1, picture), 1);
    EXPECT_EQ(picture[0], 0xF800);
    EXPECT_EQ(picture[1], 0xFFFF);
    EXPECT_EQ(picture[2], 0x0000);
}

TEST_F(TgaTest, HeaderFieldsAreIgnored)
{
    TgaBytes plain(2, 2);
    for (int i = 0; i < 4; ++i) {
        plain.SetEntry(i + 1, 0, static_cast<uint8_t>(4 * (i + 1)), 0);
        plain.SetStored(2, i / 2, i % 2, static_cast<uint8_t>(i + 1));
    }
    TgaBytes odd = plain;
    odd.bytes[0] = 40;   // an image-ID length
    odd.bytes[2] = 10;   // run-length coded true colour
    odd.bytes[5] = 16;   // colour-map length 16
    odd.bytes[12] = 99;  // a different width and height
    odd.bytes[14] = 77;
    odd.bytes[16] = 32;    // 32 bits per pixel
    odd.bytes[17] = 0x20;  // top-left origin flag

    uint16_t fromPlain[4] = {}, fromOdd[4] = {};
    EXPECT_EQ(LoadTga(Write("plain.tga", plain.bytes), 2, 2, fromPlain), 1);
    EXPECT_EQ(LoadTga(Write("odd.tga", odd.bytes), 2, 2, fromOdd), 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(fromOdd[i], fromPlain[i]) << "pixel " << i;
    EXPECT_EQ(fromPlain[0], 3u << 5);  // top-left is stored row 1, column 0: index 3
}

TEST_F(TgaTest, ShortFileReadsTheMissingBytesAsZero)
{
    // Colour map complete; only the first stored row (the bottom) is present.
    TgaBytes tga(4, 3);
    tga.SetEntry(0, 0, 0, 255);  // entry 0, which the missing bytes select
    tga.SetEntry(9, 255, 255, 255);
    for (int c = 0; c < 4; ++c) tga.SetStored(4, 0, c, 9);
    tga.bytes.resize(786 + 4);
    const std::string path = Write("short.tga", tga.bytes);

    // Two loads over different garbage give the same picture.
    uint16_t first[12], second[12];
    for (uint16_t& p : first) p = 0x1234;
    for (uint16_t& p : second) p = 0xBEEF;
    EXPECT_EQ(LoadTga(path, 4, 3, first), 1);
    EXPECT_EQ(LoadTga(path, 4, 3, second), 1);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(first[i], i >= 8 ? 0xFFFF : 0xF800) << "pixel " << i;
        EXPECT_EQ(second[i], first[i]) << "pixel " << i;
    }
}

TEST_F(TgaTest, FileCutInsideTheColourMapUsesZeroEntries)
{
    TgaBytes tga(2, 1);
    tga.SetEntry(0, 255, 255, 255);
    tga.bytes.resize(18 + 3);  // header and entry 0 only
    uint16_t picture[2] = {0xAAAA, 0xAAAA};
    EXPECT_EQ(LoadTga(Write("cut.tga", tga.bytes), 2, 1, picture), 1);
    EXPECT_EQ(picture[0], 0xFFFF);
    EXPECT_EQ(picture[1], 0xFFFF);
}

TEST_F(TgaTest, MissingFileIsNotCreatedAndLeavesThePicture)
{
    const std::string path = Path("missing.tga");
    ASSERT_FALSE(Exists(path));
    uint16_t picture[4] = {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA};
    EXPECT_EQ(LoadTga(path, 2, 2, picture), 0);
    EXPECT_FALSE(Exists(path));
    for (uint16_t p : picture) EXPECT_EQ(p, 0xAAAA);
}

TEST_F(TgaTest, MissingFolderFailsLeavesThePictureAndCreatesNothing)
{
    const std::string folder = dir + "/Graph";
    uint16_t picture[4] = {0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD};
    EXPECT_EQ(LoadTga(folder + "/dogLeft1.tga", 2, 2, picture), 0);
    EXPECT_FALSE(Exists(folder));
    EXPECT_EQ(picture[0], 0xAAAA);
    EXPECT_EQ(picture[1], 0xBBBB);
    EXPECT_EQ(picture[2], 0xCCCC);
    EXPECT_EQ(picture[3], 0xDDDD);
}

TEST_F(TgaTest, DecodingFromMemoryMatchesLoadingTheSameFile)
{
    // 5 x 3 with every byte different, cut at each length that matters.
    const int width = 5, height = 3;
    std::vector<uint8_t> full(786 + width * height + 9);
    for (size_t i = 0; i < full.size(); ++i) full[i] = static_cast<uint8_t>(i * 37 + 11);
    const size_t cuts[] = {0, 1, 17, 18, 19, 785, 786, 787, 786 + 7, 786 + 15, 786 + 16, 786 + 17, full.size()};
    for (size_t cut : cuts) {
        const std::vector<uint8_t> bytes(full.begin(), full.begin() + cut);
        uint16_t fromFile[width * height], fromMemory[width * height];
        for (uint16_t& p : fromFile) p = 0x1234;
        for (uint16_t& p : fromMemory) p = 0xBEEF;
        ASSERT_EQ(LoadTga(Write(("cut" + std::to_string(cut) + ".tga").c_str(), bytes), width, height, fromFile), 1);
        DecodeTga(bytes.data(), bytes.size(), width, height, fromMemory);
        for (int i = 0; i < width * height; ++i)
            EXPECT_EQ(fromMemory[i], fromFile[i]) << "cut " << cut << " pixel " << i;
    }
}

}  // namespace
