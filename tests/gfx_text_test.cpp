// Tests of the fonts: building the glyph index, reading the one-bit font,
// the image-font renderers with their shadow and scaling, the one-bit
// renderers, the row wrap and the drop of writes outside the frame.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gfx/draw_target.h"
#include "gfx/text.h"
#include "test_support.h"

namespace {

// Text is drawn from two fonts set up in a temp folder, and the frame is read back to see which
// font pixel landed where. The image font's pixels encode their column and row, so sampling,
// shadow and placement can be checked by value; the one-bit font starts blank and tests set the
// glyph bits they need. Edits to the font picture take effect only after PrepareGlyphs, which the
// cell helpers call themselves. The frame sits between two guards, since text may wrap from one
// row into the next but must not leave the frame.
constexpr int kWidth = 176;
constexpr int kHeight = 220;
constexpr int kGuard = 4096;
constexpr uint16_t kBackground = 0x0101;

// Every font-image pixel tells where it came from (never 0 and never the key).
uint16_t FontPixel(int column, int row)
{
    // Column 0, row 1 gives 257, the same as kBackground. The boxes 16 and 20 rows high sample
    // source rows 0 and 2 but not 1, so the counts of changed pixels stay exact for them.
    return static_cast<uint16_t>(1 + row * 256 + column);
}

// The cell of a glyph as the font picture lays it out.
int CellColumn(int cell)
{
    // Cells are counted from 0, 16 to a row, while glyphIndex holds the cell plus one. Cell 36
    // starts at column 16 * 4 = 64 and row 40 * 2 = 80.
    return 16 * (cell % 16);
}
int CellRow(int cell)
{
    return 40 * (cell / 16);
}

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A temp folder with the fonts loaded from it: an empty font.tga (created by
// the load) whose picture is then filled with FontPixel, and no Antique.fnt.
class TextTest : public ::testing::Test {
protected:
    // Every asset pointer as it was before SetUp, put back after TearDown.
    testsupport::AssetStateGuard assetState;

    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/pelko-text-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        memory.assign(kWidth * kHeight + 2 * kGuard, kBackground);
        drawTarget = memory.data() + kGuard;
        // Loading leaves this font as it was when its file is missing, so it is cleared first to
        // keep glyphs from an earlier test out.
        bitmapFont.fill(0);
        LoadFonts(Path("font.tga"), Path("Antique.fnt"));
        ASSERT_NE(fontImage, nullptr);
        for (int row = 0; row < kFontImageHeight; ++row)
            for (int column = 0; column < kFontImageWidth; ++column)
                fontImage[row * kFontImageWidth + column] = FontPixel(column, row);
        PrepareGlyphs();  // the glyphs are drawn as prepared from the picture
    }
    void TearDown() override
    {
        FreeFonts();
        bitmapFont.fill(0);
        // The list may hold names that were never created or that occur twice; unlink merely fails
        // for those. Every file that does exist must be in it, because rmdir removes only an empty
        // folder.
        for (const std::string& f : written) unlink(f.c_str());
        rmdir(dir.c_str());
    }

    std::string Path(const char* name)
    {
        // Recording the name here, before any file exists, also gets files made by the code under
        // test removed, such as the font.tga that loading creates.
        const std::string path = dir + "/" + name;
        written.push_back(path);
        return path;
    }
    std::string Write(const char* name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = Path(name);
        FILE* f = std::fopen(path.c_str(), "wb");
        // The fatal ASSERT form cannot be used in a function that returns a value, so the check is
        // non-fatal and the null file is guarded separately.
        EXPECT_NE(f, nullptr);
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path;
    }
    // The size stays the same, so the storage does too and drawTarget remains valid.
    void ClearMemory() { memory.assign(memory.size(), kBackground); }
    // Makes every pixel of a cell transparent.
    void BlankCell(int cell)
    {
        for (int r = 0; r < 40; ++r)
            for (int c = 0; c < 16; ++c)
                fontImage[(CellRow(cell) + r) * kFontImageWidth + CellColumn(cell) + c] = ColourKey;
        PrepareGlyphs();
    }
    // c and r are source coordinates in the 16 x 40 cell, not positions in the drawn box. At a
    // height of 20 only even source rows are sampled, so a pixel set on an odd row would not
    // appear.
    void SetCellPixel(int cell, int c, int r, uint16_t value)
    {
        fontImage[(CellRow(cell) + r) * kFontImageWidth + CellColumn(cell) + c] = value;
        PrepareGlyphs();
    }

    uint16_t At(int x, int y) const { return memory[kGuard + y * kWidth + x]; }
    int ChangedInFrame() const
    {
        int n = 0;
        for (int i = 0; i < kWidth * kHeight; ++i) n += memory[kGuard + i] != kBackground;
        return n;
    }
    bool GuardsIntact() const
    {
        for (int i = 0; i < kGuard; ++i)
            if (memory[i] != kBackground || memory[kGuard + kWidth * kHeight + i] != kBackground) return false;
        return true;
    }
    std::vector<uint16_t> Frame() const
    {
        // The guards are left out, so two frames can be compared on their visible pixels alone.
        return std::vector<uint16_t>(memory.begin() + kGuard, memory.begin() + kGuard + kWidth * kHeight);
    }

    std::string dir;
    std::vector<std::string> written;
    std::vector<uint16_t> memory;
};

TEST_F(TextTest, GlyphIndexGivesCellPlusOneAndTheLaterZero)
{
    struct Case {
        unsigned char code;
        int entry;
    };
    // The glyph positions run through 26 letters, a first zero at 27, then 1 to 9 at 28 to 36 and
    // a second zero at 37. The later zero overwrites the earlier entry, so position 27 is never
    // referred to.
    const Case cases[] = {{'A', 1},   {'Z', 26}, {'1', 28}, {'9', 36}, {'0', 37}, {'.', 38}, {',', 39},
                          {'\'', 40}, {'!', 41}, {'(', 42}, {')', 43}, {'*', 44}, {' ', 45}, {'a', 0},
                          {':', 0},   {'-', 0},  {'_', 0},  {'\0', 0}, {128, 0},  {255, 0}};
    for (const Case& k : cases) EXPECT_EQ(glyphIndex[k.code], k.entry) << "code " << int(k.code);
    int withGlyph = 0;
    for (uint8_t entry : glyphIndex) withGlyph += entry != 0;
    EXPECT_EQ(withGlyph, 44);  // 45 positions, "0" twice
}

TEST_F(TextTest, LoadFontsReadsTheOneBitFontAndLeavesItAloneWithoutIt)
{
    std::vector<uint8_t> font(4096);
    for (size_t i = 0; i < font.size(); ++i) font[i] = static_cast<uint8_t>(i * 7 + 3);
    LoadFonts(Path("font.tga"), Write("full.fnt", font));
    // Each code owns 16 consecutive bytes, one per row, so the glyph of code 65 starts at byte
    // 1040 and 256 codes fill the 4096 bytes.
    for (int r = 0; r < 16; ++r) EXPECT_EQ(bitmapFont[16 * 65 + r], font[16 * 65 + r]) << "glyph A row " << r;
    EXPECT_TRUE(std::equal(font.begin(), font.end(), bitmapFont.begin()));

    // No folder: the open fails and the font is left as it was.
    LoadFonts(Path("font.tga"), dir + "/nowhere/Antique.fnt");
    EXPECT_TRUE(std::equal(font.begin(), font.end(), bitmapFont.begin()));
    EXPECT_FALSE(Exists(dir + "/nowhere"));
}

TEST_F(TextTest, ShortOrMissingOneBitFontLeavesTheRestBlank)
{
    EXPECT_FALSE(Exists(dir + "/Antique.fnt")) << "reading the missing font must not create it";
    for (uint8_t b : bitmapFont) ASSERT_EQ(b, 0);
    DrawSmallText("HELLO", 10, 10, 0xFFFF);
    EXPECT_EQ(ChangedInFrame(), 0);

    // 100 bytes cover codes 0 to 5 completely and the first four rows of code 6; all bytes after
    // that must be zero.
    LoadFonts(Path("font.tga"), Write("short.fnt", std::vector<uint8_t>(100, 0xFF)));
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(bitmapFont[i], i < 100 ? 0xFF : 0) << "byte " << i;
}

TEST_F(TextTest, ZeroIsDrawnFromCell36EverySecondRow)
{
    // The 40 source rows shrink to 20, so box row r shows source row 2 * r. The glyph is opaque,
    // so its own pixels cover the shadow inside the box.
    DrawImageText("0", 20, 30);
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 16; ++c)
            ASSERT_EQ(At(20 + c, 30 + r), FontPixel(CellColumn(36) + c, CellRow(36) + 2 * r)) << c << "," << r;
}

TEST_F(TextTest, SpaceIsDrawnFromCell44)
{
    DrawLargeText(" ", 0, 0);
    EXPECT_EQ(At(0, 0), FontPixel(CellColumn(44), CellRow(44)));
    // Box row 15 of 16 samples source row 15 * 40 / 16 = 37, rounded down.
    EXPECT_EQ(At(15, 15), FontPixel(CellColumn(44) + 15, CellRow(44) + 37));
}

TEST_F(TextTest, OpaqueGlyphShadowShowsOnlyBelowAndRight)
{
    DrawImageText("A", 40, 50);
    for (int r = 0; r < 20; ++r) EXPECT_EQ(At(40 + 16, 50 + 1 + r), 0) << "right shadow row " << r;
    for (int c = 0; c < 16; ++c) EXPECT_EQ(At(40 + 1 + c, 50 + 20), 0) << "bottom shadow column " << c;
    EXPECT_EQ(At(40, 50 + 20), kBackground);
    EXPECT_EQ(At(40 + 16, 50), kBackground);
    // The box has 320 pixels, the bottom shadow 16 and the right shadow 20. The corner at (56, 70)
    // belongs to both strips, hence the minus one.
    EXPECT_EQ(ChangedInFrame(), 16 * 20 + 16 + 20 - 1);
}

TEST_F(TextTest, ShadowIsCastOnlyByOpaquePixelsAndCoveredByLaterOnes)
{
    BlankCell(1);  // B
    // One opaque pixel in an empty cell isolates its shadow, which falls one column right and one
    // row down, from (13, 10) to (14, 11).
    SetCellPixel(1, 3, 0, 0x7777);
    DrawImageText("B", 10, 10);
    EXPECT_EQ(At(13, 10), 0x7777);
    EXPECT_EQ(At(14, 11), 0);
    EXPECT_EQ(ChangedInFrame(), 2);

    // The shadow of the pixel above is covered by the glyph pixel drawn later.
    ClearMemory();
    // The first pixel is still set, so its shadow at (14, 11) is exactly where this new pixel is
    // drawn. The new pixel casts its own shadow at (15, 12).
    SetCellPixel(1, 4, 2, 0x6666);  // box row 1 samples source row 2
    DrawImageText("B", 10, 10);
    EXPECT_EQ(At(14, 11), 0x6666);
    EXPECT_EQ(At(15, 12), 0);
}

TEST_F(TextTest, ShadowAtTheRightEdgeWrapsToColumnZeroTwoRowsDown)
{
    BlankCell(2);  // C
    SetCellPixel(2, 15, 0, 0x7777);
    DrawImageText("C", 160, 5);
    EXPECT_EQ(At(175, 5), 0x7777);
    // The shadow of (175, 5) is meant for column 176 of row 6. As a plain offset that is 6 * 176 +
    // 176 = 7 * 176, which is column 0 of row 7.
    EXPECT_EQ(At(0, 7), 0);
    EXPECT_EQ(ChangedInFrame(), 2);
}

TEST_F(TextTest, MissingGlyphStillTakesItsAdvance)
{
    struct Case {
        const char* name;
        void (*draw)(const char*, int, int);
        int advance;
    };
    // Lambdas that capture nothing convert to plain function pointers, so renderers with different
    // parameters fit one table.
    const Case cases[] = {
        {"image", [](const char* t, int x, int y) { DrawImageText(t, x, y); }, 16},
        {"large", [](const char* t, int x, int y) { DrawLargeText(t, x, y); }, 16},
        {"scaled 12 x 16", [](const char* t, int x, int y) { DrawScaledText(t, 12, 16, x, y); }, 12},
        {"scaled 5 x 3", [](const char* t, int x, int y) { DrawScaledText(t, 5, 3, x, y); }, 5},
    };
    for (const Case& k : cases) {
        // The literals are split because a hex escape takes in every hex digit after it, and B is
        // one: unsplit, \x80B would be read as a single number.
        for (const char* text : {"AaB", "A:B",
                                 "A\x80"
                                 "B",
                                 "A\xFF"
                                 "B"}) {
            ClearMemory();
            k.draw(text, 10, 40);
            EXPECT_EQ(At(10, 40), FontPixel(CellColumn(0), 0)) << k.name;
            // The test looks at the top row, since the shadow of the first A starts a row lower
            // and may reach into the gap there.
            EXPECT_EQ(At(10 + k.advance, 40), kBackground) << k.name << ": the middle draws nothing";
            EXPECT_EQ(At(10 + 2 * k.advance, 40), FontPixel(CellColumn(1), 0)) << k.name;
        }
    }
}

TEST_F(TextTest, EmptyTextDrawsNothing)
{
    DrawImageText("", 10, 10);
    DrawLargeText("", 10, 10);
    DrawScaledText("", 12, 16, 10, 10);
    DrawSmallText("", 10, 10, 0xFFFF);
    EXPECT_EQ(ChangedInFrame(), 0);
}

TEST_F(TextTest, ScaledAt16By20EqualsTheFixedSize)
{
    // The text mixes letters, the zero, a space and punctuation. It ends at x 3 + 6 * 16 = 99,
    // well inside the frame, so no wrapping is involved.
    const char* text = "AZ0 .(";
    DrawImageText(text, 3, 50);
    const std::vector<uint16_t> fixed = Frame();
    ClearMemory();
    DrawScaledText(text, 16, 20, 3, 50);
    EXPECT_EQ(Frame(), fixed);
}

// Each 16 x 40 cell shrinks to a 16 x 16 box: every column, and the source
// rows nearest below each of the box's rows; the boxes lie 16 apart.
TEST_F(TextTest, LargeTextIsScaledTo16By16)
{
    // Each entry is i * 40 / 16 rounded down: i 1 gives 2.5 and so 2, i 3 gives 7.5 and so 7.
    const int rows16[] = {0, 2, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 30, 32, 35, 37};
    DrawLargeText("PELKO", 0, 0);
    const char* text = "PELKO";
    for (int k = 0; k < 5; ++k) {
        const int cell = text[k] - 'A';
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j)
                ASSERT_EQ(At(16 * k + j, i), FontPixel(CellColumn(cell) + j, CellRow(cell) + rows16[i]))
                    << text[k] << " at " << j << "," << i;
    }
    EXPECT_EQ(At(80, 0), kBackground) << "nothing after the fifth box";
}

TEST_F(TextTest, ScaledTextSamplesNearestSourceRowsAndColumns)
{
    const int rows16[] = {0, 2, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 30, 32, 35, 37};
    // Each entry is j * 16 / 12 rounded down: j 2 gives 2 and j 3 gives 4, so source columns 3, 7,
    // 11 and 15 are skipped.
    const int columns12[] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
    DrawScaledText("N", 12, 16, 30, 60);
    const int cell = 'N' - 'A';
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 12; ++j)
            ASSERT_EQ(At(30 + j, 60 + i), FontPixel(CellColumn(cell) + columns12[j], CellRow(cell) + rows16[i]))
                << j << "," << i;
    EXPECT_EQ(At(30 + 12, 60), kBackground) << "the next box starts 12 to the right";
}

TEST_F(TextTest, HighScoresAtX1PutsItsLastColumnIntoColumnZeroOfTheNextRow)
{
    DrawLargeText("HIGH SCORES", 1, 50);
    const int cell = 'S' - 'A';
    // Box of the last S starts at x 161; its column 15 is element 50 * 176 + 176.
    EXPECT_EQ(At(0, 51), FontPixel(CellColumn(cell) + 15, CellRow(cell)));
    EXPECT_EQ(At(175, 50), FontPixel(CellColumn(cell) + 14, CellRow(cell)));
    // The H starts at column 1, so no first box covers the pixel that wrapped into column 0.
    EXPECT_EQ(At(1, 50), FontPixel(CellColumn('H' - 'A'), 0));
}

TEST_F(TextTest, WritesOutsideTheFrameAreDropped)
{
    DrawImageText("AB", 150, 210);  // rows 210-229, shadows to row 230
    DrawLargeText("AB", 168, 219);  // the last row and past the end
    DrawImageText("AB", 10, -15);   // above the frame
    DrawScaledText("XYZ", 30, 30, 0, 200);
    // Both glyphs become solid blocks, so each position the one-bit renderer visits is an
    // attempted write.
    for (int r = 0; r < 16; ++r) bitmapFont[16 * 'A' + r] = bitmapFont[16 * 'B' + r] = 0xFF;
    // The 16 rows from 212 would run to 227, eight past the frame, and the glyphs also cross the
    // right edge.
    DrawSmallText("AB", 170, 212, 0xFFFF);
    DrawSmallChar('A', -8, -8, 0xFFFF);
    EXPECT_TRUE(GuardsIntact());
    // The part inside the frame is still drawn.
    EXPECT_EQ(At(150, 210), FontPixel(0, 0));
    EXPECT_EQ(At(10, 0), FontPixel(0, 30));  // box row 15 samples source row 30
}

TEST_F(TextTest, LastFramePixelDropsItsShadow)
{
    BlankCell(0);
    // Source row 38 is box row 19, which puts the pixel on (175, 219). Its shadow would lie beyond
    // the end of the frame and is dropped instead of wrapping.
    SetCellPixel(0, 15, 38, 0x7777);  // box row 19
    DrawImageText("A", 160, 200);
    EXPECT_EQ(At(175, 219), 0x7777);
    EXPECT_TRUE(GuardsIntact());
    EXPECT_EQ(ChangedInFrame(), 1);
}

TEST_F(TextTest, OneBitGlyphPaintsItsSetBitsLeftmostFirst)
{
    // Bit 7 is the leftmost column: 0x80 paints column 0, 0x01 column 7, 0x41 columns 1 and 7, and
    // 0x18 columns 3 and 4.
    const uint8_t rows[16] = {0x80, 0x01, 0x41, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x18};
    for (int r = 0; r < 16; ++r) bitmapFont[16 * 'A' + r] = rows[r];
    DrawSmallChar('A', 20, 30, 0x1FFE0);  // only the low 16 bits count
    int painted = 0;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 8; ++c) {
            const bool set = (rows[r] >> (7 - c)) & 1;
            EXPECT_EQ(At(20 + c, 30 + r), set ? 0xFFE0 : kBackground) << c << "," << r;
            painted += set;
        }
    EXPECT_EQ(ChangedInFrame(), painted);
}

TEST_F(TextTest, SmallTextAdvancesByEightOverBlankGlyphsAndUsesUnsignedCodes)
{
    bitmapFont[16 * 'A'] = 0x80;
    bitmapFont[16 * 0xC1] = 0x40;  // a code above 127, negative as a char
    // The four glyphs start at x 0, 8, 16 and 24. Code 1 is blank but still takes its 8 columns,
    // and bit 0x40 of the last glyph is its column 1, hence x 25.
    DrawSmallText(
        "A\x01"
        "A\xC1",
        0, 0, 0xFFFF);
    EXPECT_EQ(At(0, 0), 0xFFFF);
    EXPECT_EQ(At(16, 0), 0xFFFF);
    EXPECT_EQ(At(25, 0), 0xFFFF);
    EXPECT_EQ(ChangedInFrame(), 3);

    ClearMemory();
    DrawSmallChar(0xC1, 0, 0, 0xFFFF);
    DrawSmallChar(static_cast<char>(0xC1), 0, 20, 0xFFFF);  // a plain char passed on
    // Only the low eight bits select the glyph: 193 + 256 = 449 comes back to 193, as does -63,
    // the value of this code in a signed char.
    DrawSmallChar(0xC1 + 256, 0, 40, 0xFFFF);
    EXPECT_EQ(At(1, 0), 0xFFFF);
    EXPECT_EQ(At(1, 20), 0xFFFF);
    EXPECT_EQ(At(1, 40), 0xFFFF);
    EXPECT_EQ(ChangedInFrame(), 3);
}

TEST_F(TextTest, SmallTextWrapsPastTheRightEdgeWithoutClipping)
{
    bitmapFont[16 * 'A'] = 0xFF;
    // Columns 172 to 175 take the first four bits. The other four run on in memory to columns 0 to
    // 3 of row 41, so all eight are painted, where a sprite would be clipped.
    DrawSmallText("A", 172, 40, 0xFFFF);
    for (int c = 172; c < 176; ++c) EXPECT_EQ(At(c, 40), 0xFFFF);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(At(c, 41), 0xFFFF);
    EXPECT_EQ(ChangedInFrame(), 8);
}

}  // namespace
