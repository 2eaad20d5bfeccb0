// Tests of the sprite routines: per-pixel clipping, mirroring, the colour
// key, the spider's thread, the title picture and the block row copies.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "gfx/assets.h"
#include "gfx/draw_target.h"
#include "gfx/prepared_art.h"
#include "gfx/sprites.h"
#include "test_support.h"

namespace {

// Sprites are drawn from pictures whose pixel values encode their source position, and the tests
// then read the frame back to see which source pixel landed where. The fixture points the drawing
// code at a frame in the middle of a larger buffer, so a write just before or after it shows up in
// the guards. Tests that edit a picture must call PrepareArt again before drawing, because the
// routines draw the prepared form. Most checks pair exact pixel values with a count of changed
// pixels, which catches stray writes inside the frame as well.
constexpr int kWidth = 176;
constexpr int kHeight = 220;
// At 176 pixels a row this is 23 rows and 48 pixels, so a stray write farther out than that lands
// outside the buffer and is not seen by GuardsIntact.
constexpr int kGuard = 4096;  // pixels of guard on each side of the frame
constexpr uint16_t kBackground = 0x0101;

// Every sprite pixel tells where it came from.
uint16_t DogPixel(int index, int r, int c)
{
    // The position part reaches at most 11 * 12 + 11 = 143, below the 0x100 step between pictures,
    // so no two dog pixels share a value and none equals the background.
    return static_cast<uint16_t>(0x2000 + index * 0x100 + r * 12 + c);
}
uint16_t SpiderPixel(int frame, int r, int c)
{
    return static_cast<uint16_t>(0x3000 + frame * 0x100 + r * 13 + c);
}
uint16_t TitlePixel(int r, int c)
{
    // The largest value is 0x4000 + 12011 = 0x6EEB, clear of the dog and spider ranges and of the
    // background.
    return static_cast<uint16_t>(0x4000 + r * 156 + c);
}

class SpriteTest : public ::testing::Test {
protected:
    // Every asset pointer as it was before SetUp, put back after TearDown.
    testsupport::AssetStateGuard assetState;

    void SetUp() override
    {
        // The buffer gets its size before drawTarget is taken from it. Later assigns of the same
        // size keep the storage, so the pointer stays valid through a test.
        memory.assign(kWidth * kHeight + 2 * kGuard, kBackground);
        drawTarget = memory.data() + kGuard;
        for (int i = 0; i < 4; ++i) {
            for (int r = 0; r < 12; ++r)
                for (int c = 0; c < 12; ++c) dogs[i][r * 12 + c] = DogPixel(i, r, c);
            dogSprites[i] = dogs[i].data();
        }
        for (int f = 0; f < 5; ++f) {
            for (int r = 0; r < 13; ++r)
                for (int c = 0; c < 13; ++c) spiders[f][r * 13 + c] = SpiderPixel(f, r, c);
            spiderSprites[f] = spiders[f].data();
        }
        title.resize(156 * 77);
        for (int r = 0; r < 77; ++r)
            for (int c = 0; c < 156; ++c) title[r * 156 + c] = TitlePixel(r, c);
        titleImage = title.data();
        // This must follow the filling of all the pictures and the setting of their pointers.
        PrepareArt();  // drawn as prepared, as after loading
    }
    void TearDown() override { ForgetPreparedArt(); }  // this test's pictures are gone with it
    // There is no range check: x 176 reads column 0 of the next row, and a row just outside the
    // frame reads guard pixels.
    uint16_t At(int x, int y) const { return memory[kGuard + y * kWidth + x]; }
    // Pixels of the frame that no longer hold the background.
    int ChangedInFrame() const
    {
        int n = 0;
        // The comparison adds 0 or 1. A pixel written twice counts once, and one overwritten with
        // the background value does not count.
        for (int i = 0; i < kWidth * kHeight; ++i) n += memory[kGuard + i] != kBackground;
        return n;
    }
    bool GuardsIntact() const
    {
        for (int i = 0; i < kGuard; ++i) {
            // One index walks both guards: i from the start of the buffer, and the same distance
            // past the frame's last pixel.
            if (memory[i] != kBackground || memory[kGuard + kWidth * kHeight + i] != kBackground) return false;
        }
        return true;
    }

    std::vector<uint16_t> memory;
    std::array<std::array<uint16_t, 144>, 4> dogs;
    std::array<std::array<uint16_t, 169>, 5> spiders;
    std::vector<uint16_t> title;
};

TEST_F(SpriteTest, DogInsideTheFrameIsDrawnWhole)
{
    DrawDogSprite(2, 40, 60, 0);
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c) EXPECT_EQ(At(40 + c, 60 + r), DogPixel(2, r, c));
    // Together with the 144 exact matches above, this count shows that nothing else in the frame
    // was touched.
    EXPECT_EQ(ChangedInFrame(), 144);
}

TEST_F(SpriteTest, DogIsClippedAtTheLeftAndRightEdgesWithoutWrapping)
{
    // Picture columns 0 to 4 fall at x -5 to -1, leaving columns 5 to 11 at x 0 to 6.
    DrawDogSprite(0, -5, 50, 0);
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c <= 6; ++c) EXPECT_EQ(At(c, 50 + r), DogPixel(0, r, c + 5));
    EXPECT_EQ(ChangedInFrame(), 7 * 12) << "columns -5..-1 must not land at the end of the row above";

    memory.assign(memory.size(), kBackground);
    // Only x 170 to 175 are in the frame, so picture columns 0 to 5 remain.
    DrawDogSprite(0, 170, 50, 0);
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c <= 5; ++c) EXPECT_EQ(At(170 + c, 50 + r), DogPixel(0, r, c));
    EXPECT_EQ(ChangedInFrame(), 6 * 12) << "columns past 175 must not land at the start of the next row";
}

TEST_F(SpriteTest, SpritesAreClippedAtTheBottom)
{
    // Rows 215 to 219 are the last five of the frame; the other seven would run into the rear
    // guard.
    DrawDogSprite(1, 30, 215, 0);
    for (int r = 0; r < 5; ++r) EXPECT_EQ(At(30, 215 + r), DogPixel(1, r, 0));
    EXPECT_EQ(ChangedInFrame(), 5 * 12);
    EXPECT_TRUE(GuardsIntact());
}

TEST_F(SpriteTest, SpriteWhollyOutsideTheFrameDrawsNothing)
{
    struct Place {
        int x, y;
    };
    // The values 176, 220 and -13 are the nearest places at which even the 13-pixel spider is
    // wholly out on that side; the rest lie farther away.
    const Place places[] = {{200, 0},  {0, -20},  {176, 50},      {-13, 50},
                            {50, 220}, {50, -13}, {-1000, -1000}, {100000, 100000}};
    for (const Place& p : places) {
        // The frame is not cleared between places, so a pixel drawn at one place would also fail
        // the counts of the places after it.
        DrawDogSprite(0, p.x, p.y, 0);
        DrawDogSprite(3, p.x, p.y, 1);
        DrawSpiderSprite(4, p.x, p.y);
        EXPECT_EQ(ChangedInFrame(), 0) << "at " << p.x << ", " << p.y;
        EXPECT_TRUE(GuardsIntact()) << "at " << p.x << ", " << p.y;
    }
    // The dog is a column narrower: at -12 it is gone while the spider shows one.
    DrawDogSprite(0, -12, 50, 0);
    EXPECT_EQ(ChangedInFrame(), 0);
    DrawSpiderSprite(0, -12, 50);
    EXPECT_EQ(ChangedInFrame(), 13);
    EXPECT_EQ(At(0, 50), SpiderPixel(0, 0, 12));
}

TEST_F(SpriteTest, MirroredDogIsTheLeftRightReflection)
{
    DrawDogSprite(0, 10, 10, 0);
    DrawDogSprite(0, 40, 10, 1);
    // Column c of the mirrored dog must equal column 11 - c of the plain one: x 40 matches x 21,
    // and x 51 matches x 10.
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c) EXPECT_EQ(At(40 + c, 10 + r), At(10 + 11 - c, 10 + r));
    // Any non-zero flag mirrors.
    DrawDogSprite(0, 70, 10, -3);
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c) EXPECT_EQ(At(70 + c, 10 + r), At(40 + c, 10 + r));
}

TEST_F(SpriteTest, MirroredDogIsClippedOnItsFrameColumns)
{
    // Frame columns 0-6 show the mirrored picture columns 6..0 (source 11-c).
    DrawDogSprite(1, -5, 0, 1);
    for (int c = 0; c <= 6; ++c) EXPECT_EQ(At(c, 0), DogPixel(1, 0, 11 - (c + 5)));
    EXPECT_EQ(ChangedInFrame(), 7 * 12);
}

TEST_F(SpriteTest, KeyPixelsAreTransparentAndAnAllKeyPictureDrawsNothing)
{
    dogs[0][0] = ColourKey;
    dogs[0][13] = ColourKey;  // row 1, column 1
    // Index 12 is row 0, column 12, the spider's top right corner.
    spiders[2][12] = ColourKey;
    // The pictures were edited after SetUp prepared them, so they are prepared again for the new
    // key pixels to count.
    PrepareArt();
    DrawDogSprite(0, 20, 20, 0);
    DrawSpiderSprite(2, 60, 20);
    EXPECT_EQ(At(20, 20), kBackground);
    EXPECT_EQ(At(21, 21), kBackground);
    EXPECT_EQ(At(60 + 12, 20), kBackground);
    EXPECT_EQ(ChangedInFrame(), 144 - 2 + 169 - 1);

    memory.assign(memory.size(), kBackground);
    dogs[1].fill(ColourKey);
    spiders[0].fill(ColourKey);
    title.assign(title.size(), ColourKey);
    PrepareArt();
    DrawDogSprite(1, 20, 20, 0);
    DrawDogSprite(1, 20, 20, 1);
    DrawSpiderSprite(0, 20, 20);
    DrawTitle(13, 30);
    EXPECT_EQ(ChangedInFrame(), 0);
}

TEST_F(SpriteTest, SpiderOnThreadHangsFromARedThreadInColumnXPlus7)
{
    DrawSpiderOnThread(1, 15, 40);
    // The thread is painted in the key colour itself. The key makes picture pixels transparent,
    // yet here it is a visible colour, so it can be told from the background and the spider.
    for (int y = 0; y < 40; ++y) EXPECT_EQ(At(22, y), ColourKey) << "row " << y;
    for (int r = 0; r < 13; ++r)
        for (int c = 0; c < 13; ++c) EXPECT_EQ(At(15 + c, 40 + r), SpiderPixel(1, r, c));
    EXPECT_EQ(ChangedInFrame(), 40 + 169);
}

TEST_F(SpriteTest, ThreadIsAsLongAsTheSpiderIsLow)
{
    struct Case {
        int y;
        int threadPixels;
    };
    // The thread fills rows 0 to y - 1: none for y 0 or below, one pixel for y 1, and the whole
    // column of 220 for y 220, where the spider itself is already below the frame.
    const Case cases[] = {{-100, 0}, {0, 0}, {1, 1}, {219, 219}, {220, 220}};
    for (const Case& k : cases) {
        memory.assign(memory.size(), kBackground);
        spiders[0].fill(ColourKey);  // the thread alone
        PrepareArt();
        DrawSpiderOnThread(0, 100, k.y);
        int red = 0;
        // Column 107 is x 100 plus the thread's offset of 7.
        for (int y = 0; y < kHeight; ++y) red += At(107, y) == ColourKey;
        EXPECT_EQ(red, k.threadPixels) << "y " << k.y;
        EXPECT_EQ(ChangedInFrame(), k.threadPixels) << "y " << k.y;
        if (k.threadPixels > 0) {
            EXPECT_EQ(At(107, k.threadPixels - 1), ColourKey);
        }
    }
}

// A spider just above the frame: clipped at the top, with no thread, and
// the same with or without one.
TEST_F(SpriteTest, SpiderAboveTheFrameOnItsThreadShowsOnlyItsLowerRows)
{
    DrawSpiderOnThread(2, 50, -6);
    // At y -6 picture rows 6 to 12 land on frame rows 0 to 6.
    for (int r = 6; r < 13; ++r)
        for (int c = 0; c < 13; ++c) EXPECT_EQ(At(50 + c, r - 6), SpiderPixel(2, r, c));
    EXPECT_EQ(ChangedInFrame(), 7 * 13) << "no thread pixel";
    EXPECT_TRUE(GuardsIntact());
    // The copy includes the guards, so the comparison below covers them too.
    const std::vector<uint16_t> onThread = memory;

    memory.assign(memory.size(), kBackground);
    DrawSpiderSprite(2, 50, -6);
    EXPECT_EQ(memory, onThread);
}

TEST_F(SpriteTest, TitleIsDrawnWithTheKeyAtItsPlace)
{
    title[0] = ColourKey;
    // This is the bottom right pixel, as index 0 is the top left; the two corners show that both
    // ends of the picture are placed correctly.
    title[76 * 156 + 155] = ColourKey;
    PrepareArt();
    DrawTitle(13, 30);
    EXPECT_EQ(At(13, 30), kBackground);
    EXPECT_EQ(At(14, 30), TitlePixel(0, 1));
    EXPECT_EQ(At(13 + 155, 30 + 76), kBackground);
    EXPECT_EQ(At(13 + 154, 30 + 76), TitlePixel(76, 154));
    EXPECT_EQ(ChangedInFrame(), 156 * 77 - 2);
}

TEST_F(SpriteTest, TitleOutsideTheFrameIsDroppedNotWrittenPastIt)
{
    // From y 200 title rows 0 to 19 fit, so row 19 is on frame row 219. From y -70 rows 70 to 76
    // fit, so row 70 is on frame row 0.
    DrawTitle(13, 200);
    DrawTitle(13, -70);
    EXPECT_TRUE(GuardsIntact());
    EXPECT_EQ(At(13, 219), TitlePixel(19, 0));
    EXPECT_EQ(At(13, 0), TitlePixel(70, 0));
}

TEST_F(SpriteTest, RowCopiesFillWholeRowsPlainAndInverted)
{
    std::vector<uint16_t> picture(176 * 3);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint16_t>(0x5000 + i);
    CopyImageRows(picture.data(), 197, 3);
    CopyImageRowsInverted(picture.data(), 10, 2);
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < kWidth; ++x) EXPECT_EQ(At(x, 197 + r), picture[r * 176 + x]);
    // The complement is computed as an int, so it is cut back to 16 bits before the comparison:
    // 0x5000 gives 0xAFFF instead of a negative number.
    for (int r = 0; r < 2; ++r)
        for (int x = 0; x < kWidth; ++x) EXPECT_EQ(At(x, 10 + r), static_cast<uint16_t>(~picture[r * 176 + x]));
    EXPECT_EQ(ChangedInFrame(), 5 * 176);
}

TEST_F(SpriteTest, RowCopiesOutsideTheFrameAreDropped)
{
    std::vector<uint16_t> picture(176 * 13, 0x7777);
    // Rows 213 to 219 take seven of the 13 rows here. The inverted copy from -10 leaves its last
    // three on rows 0 to 2, where 0x7777 becomes 0x8888, so both copies count as changed.
    CopyImageRows(picture.data(), 213, 13);
    CopyImageRowsInverted(picture.data(), -10, 13);
    EXPECT_TRUE(GuardsIntact());
    EXPECT_EQ(ChangedInFrame(), (7 + 3) * 176);
}

}  // namespace
