// The fast ways of drawing against the plain ones, over positions that
// reach past every side and both ends of the frame: prepared sprites and the
// title against the same pictures unprepared, prepared image glyphs against
// the same font unprepared, and the one-bit text (plain and bold) against
// the pixel-by-pixel rule.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/assets.h"
#include "gfx/draw_target.h"
#include "gfx/prepared_art.h"
#include "gfx/sprites.h"
#include "gfx/text.h"

namespace {

constexpr int kWidth = 176;
constexpr int kHeight = 220;
constexpr int kPixels = kWidth * kHeight;
constexpr int kGuard = 4096;
constexpr uint16_t kBackground = 0x0101;

// Columns and rows around every edge of the frame, and some inside.
const int kXs[] = {-20, -14, -13, -12, -1, 0, 1, 2, 3, 80, 155, 160, 161, 162, 163, 164, 165, 170, 174, 175, 176, 200};
const int kYs[] = {-20, -16, -14, -13, -1, 0, 1, 100, 199, 200, 203, 204, 205, 206, 207, 208, 209, 218, 219, 220};

// A pattern with the key in it: every pixel tells where it came from,
// except where it is transparent.
uint16_t PatternPixel(int seed, int i)
{
    if ((i * 7 + seed) % 5 == 0) return ColourKey;
    return static_cast<uint16_t>(0x1000 + seed * 0x200 + i);
}

class PreparedDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedTarget = drawTarget;
        savedDogs = dogSprites;
        savedSpiders = spiderSprites;
        savedTitle = titleImage;
        savedFont = fontImage;
        savedIndex = glyphIndex;
        savedBitmapFont = bitmapFont;
        memory.assign(kPixels + 2 * kGuard, kBackground);
        drawTarget = memory.data() + kGuard;
        for (int i = 0; i < 4; ++i) {
            for (int p = 0; p < 144; ++p) dogs[i][p] = PatternPixel(i, p);
            dogSprites[i] = dogs[i].data();
        }
        for (int f = 0; f < 5; ++f) {
            for (int p = 0; p < 169; ++p) spiders[f][p] = PatternPixel(10 + f, p);
            spiderSprites[f] = spiders[f].data();
        }
        title.resize(156 * 77);
        for (int p = 0; p < 156 * 77; ++p) title[p] = PatternPixel(20, p);
        titleImage = title.data();
        dogsCopy = dogs;
        spidersCopy = spiders;
        titleCopy = title;
        font.resize(kFontImageWidth * kFontImageHeight);
        for (int p = 0; p < kFontImageWidth * kFontImageHeight; ++p) font[p] = PatternPixel(30, p % 4001);
        fontCopy = font;
        fontImage = font.data();
        glyphIndex.fill(0);
        for (int k = 0; k < 45; ++k)
            glyphIndex[static_cast<unsigned char>(glyphOrder[k])] = static_cast<uint8_t>(k + 1);
        PrepareGlyphs();
        PrepareArt();
    }
    void TearDown() override
    {
        ForgetPreparedArt();
        fontImage = nullptr;
        PrepareGlyphs();  // forgets this test's font
        drawTarget = savedTarget;
        dogSprites = savedDogs;
        spiderSprites = savedSpiders;
        titleImage = savedTitle;
        fontImage = savedFont;
        glyphIndex = savedIndex;
        bitmapFont = savedBitmapFont;
    }

    void Clear() { memory.assign(memory.size(), kBackground); }
    void UsePreparedPictures(bool prepared)
    {
        for (int i = 0; i < 4; ++i) dogSprites[i] = prepared ? dogs[i].data() : dogsCopy[i].data();
        for (int f = 0; f < 5; ++f) spiderSprites[f] = prepared ? spiders[f].data() : spidersCopy[f].data();
        titleImage = prepared ? title.data() : titleCopy.data();
    }

    // What a draw leaves in the frame and its guards, into out (whose room
    // is used again from draw to draw).
    template <typename Draw>
    const std::vector<uint16_t>& After(Draw draw, std::vector<uint16_t>& out)
    {
        Clear();
        draw();
        out = memory;
        return out;
    }
    template <typename Draw>
    const std::vector<uint16_t>& After(Draw draw)
    {
        return After(draw, plainResult);
    }

    std::vector<uint16_t> memory;
    std::vector<uint16_t> preparedResult;
    std::vector<uint16_t> plainResult;
    std::array<std::array<uint16_t, 144>, 4> dogs{};
    std::array<std::array<uint16_t, 169>, 5> spiders{};
    std::vector<uint16_t> title;
    // The same pictures in buffers that are not prepared: drawn pixel by pixel.
    std::array<std::array<uint16_t, 144>, 4> dogsCopy{};
    std::array<std::array<uint16_t, 169>, 5> spidersCopy{};
    std::vector<uint16_t> titleCopy;
    std::vector<uint16_t> font;
    std::vector<uint16_t> fontCopy;  // the same pixels in a buffer that is not prepared
    uint16_t* savedTarget = nullptr;
    std::array<uint16_t*, 4> savedDogs{};
    std::array<uint16_t*, 5> savedSpiders{};
    uint16_t* savedTitle = nullptr;
    uint16_t* savedFont = nullptr;
    std::array<uint8_t, 256> savedIndex{};
    std::array<uint8_t, 4096> savedBitmapFont{};
};

TEST_F(PreparedDrawingTest, SpritesDrawAsTheirPicturesPixelByPixelAtEveryEdge)
{
    for (int x : kXs) {
        for (int y : kYs) {
            for (int index = 0; index < 4; ++index) {
                for (int mirrored = 0; mirrored < 2; ++mirrored) {
                    UsePreparedPictures(true);
                    const std::vector<uint16_t>& prepared =
                        After([&] { DrawDogSprite(index, x, y, mirrored); }, preparedResult);
                    UsePreparedPictures(false);
                    const std::vector<uint16_t>& plain = After([&] { DrawDogSprite(index, x, y, mirrored); });
                    ASSERT_EQ(prepared, plain)
                        << "dog " << index << " mirrored " << mirrored << " at " << x << ", " << y;
                }
            }
            for (int frame = 0; frame < 5; ++frame) {
                UsePreparedPictures(true);
                const std::vector<uint16_t>& prepared = After([&] { DrawSpiderOnThread(frame, x, y); }, preparedResult);
                UsePreparedPictures(false);
                const std::vector<uint16_t>& plain = After([&] { DrawSpiderOnThread(frame, x, y); });
                ASSERT_EQ(prepared, plain) << "spider " << frame << " at " << x << ", " << y;
            }
        }
    }
}

TEST_F(PreparedDrawingTest, TitleDrawsAsItsPicturePixelByPixelAlsoWhereWritesAreDropped)
{
    // The title is not clipped: past the right edge it runs on into the
    // next rows, and past the frame's ends its writes are dropped.
    for (int x : {13, 0, 20, 100}) {
        for (int y : {30, 0, -40, 143, 150, 200}) {
            UsePreparedPictures(true);
            const std::vector<uint16_t>& prepared = After([&] { DrawTitle(x, y); }, preparedResult);
            UsePreparedPictures(false);
            const std::vector<uint16_t>& plain = After([&] { DrawTitle(x, y); });
            ASSERT_EQ(prepared, plain) << "title at " << x << ", " << y;
        }
    }
}

TEST_F(PreparedDrawingTest, PreparedGlyphsDrawAsTheFontPixelByPixelAtEveryEdge)
{
    const std::string texts[] = {"A0Z", "HIGH SCORES", "(!)'", " .,*", "a:b"};
    for (const std::string& text : texts) {
        for (int x : kXs) {
            for (int y : kYs) {
                struct Size {
                    int w;
                    int h;
                };
                for (Size size : {Size{16, 16}, Size{12, 16}, Size{16, 20}}) {
                    fontImage = font.data();
                    const std::vector<uint16_t>& prepared =
                        After([&] { DrawScaledText(text.c_str(), size.w, size.h, x, y); }, preparedResult);
                    fontImage = fontCopy.data();
                    const std::vector<uint16_t>& plain =
                        After([&] { DrawScaledText(text.c_str(), size.w, size.h, x, y); });
                    ASSERT_EQ(prepared, plain) << text << " at " << size.w << " x " << size.h << ", " << x << ", " << y;
                }
                fontImage = font.data();
                const std::vector<uint16_t>& prepared =
                    After([&] { DrawImageText(text.c_str(), x, y); }, preparedResult);
                fontImage = fontCopy.data();
                const std::vector<uint16_t>& plain = After([&] { DrawImageText(text.c_str(), x, y); });
                ASSERT_EQ(prepared, plain) << text << " fixed size at " << x << ", " << y;
            }
        }
    }
}

// The one-bit glyph rule, pixel by pixel: a set bit n of row r paints
// element (y + r) * 176 + x + 7 - n when that lies inside the frame.
void PaintByRule(std::vector<uint16_t>& memory, const std::string& text, int x, int y, uint16_t colour)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* glyph = bitmapFont.data() + 16 * static_cast<unsigned char>(text[i]);
        for (int r = 0; r < 16; ++r) {
            for (int n = 7; n >= 0; --n) {
                if (((glyph[r] >> n) & 1) == 0) continue;
                const long offset = static_cast<long>(y + r) * kWidth + x + static_cast<int>(i) * 8 + 7 - n;
                if (offset >= 0 && offset < kPixels) memory[kGuard + offset] = colour;
            }
        }
    }
}

TEST_F(PreparedDrawingTest, OneBitTextPlainAndBoldPaintByTheRuleAtEveryEdge)
{
    // Rows of every kind: blank, the last column set (which bold widens into
    // a ninth), full, single pixels; and a blank glyph.
    for (int c = 0; c < 256; ++c)
        for (int r = 0; r < 16; ++r) bitmapFont[16 * c + r] = static_cast<uint8_t>((c * 37 + r * 11) * (r % 4 != 0));
    for (int r = 0; r < 16; ++r) bitmapFont[16 * ' ' + r] = 0;
    const std::string texts[] = {"AB", "Your score = ", std::string("\x01\xff z", 4)};
    for (const std::string& text : texts) {
        for (int x : kXs) {
            for (int y : kYs) {
                std::vector<uint16_t> expected(memory.size(), kBackground);
                PaintByRule(expected, text, x, y, 0xFFE0);
                ASSERT_EQ(After([&] { DrawSmallText(text.c_str(), x, y, 0xFFE0); }), expected)
                    << "plain " << text << " at " << x << ", " << y;
                PaintByRule(expected, text, x + 1, y, 0xFFE0);
                ASSERT_EQ(After([&] { DrawBoldSmallText(text.c_str(), x, y, 0xFFE0); }), expected)
                    << "bold " << text << " at " << x << ", " << y;
            }
        }
    }
}

}  // namespace
