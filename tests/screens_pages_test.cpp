// The help page and the high-score table screen: what they draw from the
// one-bit font, and A, B or Start back to the menu.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "game/game_state.h"
#include "gfx/assets.h"
#include "gfx/draw_target.h"
#include "gfx/text.h"
#include "handset/frame.h"
#include "handset/keys.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "scores/high_score_table.h"
#include "screens/help_screen.h"
#include "screens/score_table_screen.h"
#include "shell/mainloop.h"
#include "test_support.h"

namespace {

constexpr uint16_t kBackdrop = 0x0841;

// Our own frame, backdrop, panel and clips; no image font; a one-bit font in
// which only the characters a test lights draw anything (a full 8 x 16 block).
class PagesTest : public ::testing::Test {
protected:
    // Every asset pointer as it was before SetUp, put back after TearDown.
    testsupport::AssetStateGuard assetState;

    void SetUp() override
    {
        HeadlessReset();
        backdrop.fill(kBackdrop);
        panel.fill(kBackdrop);
        drawTarget = frame.data();
        backdropImage = backdrop.data();
        panelImage = panel.data();
        fontImage = nullptr;
        barkClip = bark.data();
        bitmapFont.fill(0);
        upHeld = downHeld = leftHeld = rightHeld = 0;
        aPressed = bPressed = startPressed = upReleased = downReleased = 0;
        FillBuiltInHighScores();
        showYourScore = 0;
        score = 0;
    }
    void Light(const char* characters)
    {
        for (const char* c = characters; *c != '\0'; ++c) {
            std::memset(bitmapFont.data() + 16 * static_cast<unsigned char>(*c), 0xFF, 16);
        }
    }
    uint16_t Pixel(int x, int y) const { return frame[y * kFrameWidth + x]; }
    bool Lit(int x, int y) const { return Pixel(x, y) != kBackdrop; }
    // The lit columns of frame row y, as a string of '#' and '.' from x 0.
    std::string Row(int y) const
    {
        std::string row;
        for (int x = 0; x < kFrameWidth; ++x) row += Lit(x, y) ? '#' : '.';
        return row;
    }
    static std::string Span(int from, int to)
    {
        std::string row(kFrameWidth, '.');
        for (int x = from; x <= to; ++x) row[x] = '#';
        return row;
    }

    std::array<uint16_t, kFramePixels> frame{};
    std::array<uint16_t, kFramePixels> backdrop{};
    std::array<uint16_t, 176 * 23> panel{};
    std::array<uint8_t, kBarkClipSize> bark{};
};

struct LeaveCase {
    const char* what;
    bool a, b, start;
    bool leaves;
    int aAfter, bAfter, startAfter;
};

// ctest and failure messages name the case instead of showing its bytes.
void PrintTo(const LeaveCase& c, std::ostream* out)
{
    *out << c.what;
}

const LeaveCase kLeaveCases[] = {
    {"A", true, false, false, true, 0, 0, 0},
    {"B", false, true, false, true, 0, 0, 0},
    {"Start", false, false, true, true, 0, 0, 0},
    {"AWinsOverStart", true, false, true, true, 0, 0, 1},
    {"BWinsOverStart", false, true, true, true, 0, 0, 1},
    {"Nothing", false, false, false, false, 0, 0, 0},
};

class LeavePageTest : public PagesTest, public ::testing::WithParamInterface<LeaveCase> {
protected:
    void Press()
    {
        const LeaveCase& c = GetParam();
        aPressed = c.a;
        bPressed = c.b;
        startPressed = c.start;
        upReleased = downReleased = 1;  // the direction keys do nothing here
        leftHeld = rightHeld = upHeld = downHeld = 1;
    }
    void Check()
    {
        const LeaveCase& c = GetParam();
        EXPECT_EQ(screen, c.leaves ? static_cast<int8_t>(MainMenu) : screenBefore);
        EXPECT_EQ(HeadlessTakeSoundLog(), c.leaves ? std::vector<const void*>{barkClip} : std::vector<const void*>{});
        EXPECT_EQ(aPressed, c.aAfter);
        EXPECT_EQ(bPressed, c.bAfter);
        EXPECT_EQ(startPressed, c.startAfter);
        EXPECT_EQ(upReleased, 1);  // left for the menu
        EXPECT_EQ(downReleased, 1);
    }
    int8_t screenBefore = 0;
};

TEST_P(LeavePageTest, Help)
{
    screen = screenBefore = Help;
    showYourScore = 1;
    Press();
    HelpFrame();
    Check();
    EXPECT_EQ(showYourScore, 1);
}

TEST_P(LeavePageTest, HighScoreTableClearsYourScoreOnLeaving)
{
    screen = screenBefore = HighScores;
    showYourScore = 1;
    Press();
    HighScoresFrame();
    Check();
    EXPECT_EQ(showYourScore, GetParam().leaves ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, LeavePageTest, ::testing::ValuesIn(kLeaveCases),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) { return info.param.what; });

TEST_F(PagesTest, HelpRowsAtTheirPlacesTwentyOneCharactersAtMost)
{
    for (int c = 1; c < 256; ++c) std::memset(bitmapFont.data() + 16 * c, 0xFF, 16);
    HelpFrame();
    struct Place {
        int x, y;
        bool full;  // exactly 21 characters
    };
    const Place places[] = {{4, 20, true},   {4, 35, true},   {4, 50, true},  {4, 65, true},
                            {4, 80, true},   {4, 95, true},   {4, 110, true}, {4, 125, true},
                            {4, 140, false}, {8, 155, false}, {4, 170, false}};
    for (const Place& p : places) {
        std::string row = Row(p.y + 1);
        size_t first = row.find('#');
        size_t last = row.rfind('#');
        ASSERT_NE(first, std::string::npos) << "row at y " << p.y;
        EXPECT_EQ(static_cast<int>(first), p.x) << "row at y " << p.y;
        int characters = static_cast<int>(last - first + 1) / 8;
        if (p.full) {
            EXPECT_EQ(row, Span(4, 171)) << "row at y " << p.y;
        } else {
            EXPECT_GE(characters, 1);
            EXPECT_LE(characters, 21) << "row at y " << p.y;
        }
        EXPECT_EQ((last - first + 1) % 8, 0u);
    }
    // Nothing between the rows' blocks except where they touch.
    EXPECT_EQ(Row(19), std::string(kFrameWidth, '.'));
    EXPECT_EQ(Row(186), std::string(kFrameWidth, '.'));
}

TEST_F(PagesTest, TableScoresRightAlignedAndYourScoreLeftAligned)
{
    Light("85");
    highScores[1].score = 85;
    score = 85;
    showYourScore = 1;
    HighScoresFrame();

    // "   85" at x 2 and again at x 3.
    EXPECT_EQ(Row(34 + 4).substr(0, 48), Span(26, 42).substr(0, 48));
    // "85" at x 110 and 111.
    EXPECT_EQ(Row(181 + 4).substr(100), Span(110, 126).substr(100));
}

TEST_F(PagesTest, YourScoreOnlyWhileTheFlagIsSet)
{
    Light("Y");
    HighScoresFrame();
    EXPECT_FALSE(Lit(2, 185));
    showYourScore = 1;
    HighScoresFrame();
    EXPECT_EQ(Pixel(2, 185), 0xFFE0);
    EXPECT_EQ(Pixel(10, 185), 0xFFE0);  // the bold copy at x 3 reaches x 10
}

TEST_F(PagesTest, NameFillingItsFieldStopsAtTwelveCharacters)
{
    Light("X");
    std::memset(highScores[2].name, 'X', 12);
    highScores[2].score = 0x58585858;  // "XXXX" if read on as text
    highScores[2].reserved = 0x58585858;
    HighScoresFrame();
    // Twelve characters at x 50 and again at x 51: columns 50 to 146.
    EXPECT_EQ(Row(50 + 4).substr(50), Span(50, 146).substr(50));
}

TEST_F(PagesTest, TopRowTakesANewRandomColourEveryFrameOthersWhite)
{
    Light("P");
    PlatSeedRandom(99);
    int first = PlatRandom();
    int second = PlatRandom();
    PlatSeedRandom(99);

    HighScoresFrame();
    EXPECT_EQ(Pixel(50, 20), static_cast<uint16_t>(first));
    EXPECT_EQ(Pixel(50, 36), 0xFFFF);
    EXPECT_EQ(Pixel(50, 18 + 16 * 9 + 2), 0xFFFF);
    HighScoresFrame();
    EXPECT_EQ(Pixel(50, 20), static_cast<uint16_t>(second));
}

}  // namespace
