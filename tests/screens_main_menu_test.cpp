// The main menu: the strips and highlight, the chase of the dog and the
// spider, and Up/Down/Start.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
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
#include "screens/main_menu.h"
#include "shell/mainloop.h"
#include "test_support.h"

namespace {

// Renders the main menu into the fixture's own frame buffer and checks the pixels, the menu and
// chase state, and the sounds played. Every picture is a flat marker colour, so a pixel's value
// tells which image drew it. Tests set the global key flags, menu item and chase counters, run
// MainMenuFrame, then read the frame, the same globals and the headless sound log. Reseeding the
// random generator lets the chase cases predict the spider's picture and count the draws a frame
// makes. The last test runs 400 frames in a row to check the whole chase cycle.
constexpr uint16_t kBackground = 0x1111;
constexpr uint16_t kPanel = 0x2222;
// The two dog colours are neighbours, as are the five spider colours, so that Extent can look for
// a whole sprite with one low-to-high range. Keep the ranges apart from each other and from the
// background and panel colours.
constexpr uint16_t kDog = 0x3333;
constexpr uint16_t kDogLeftColumn = 0x3334;  // marks the sprite's column 0
// One colour for each picture, so a single pixel shows which of the five was drawn.
constexpr uint16_t kSpider[5] = {0x4440, 0x4441, 0x4442, 0x4443, 0x4444};
constexpr uint32_t kSeed = 12345;

// Our own frame, pictures and clips; a transparent title; no image font.
class MainMenuTest : public ::testing::Test {
protected:
    // Every asset pointer as it was before SetUp, put back after TearDown.
    testsupport::AssetStateGuard assetState;

    void SetUp() override
    {
        HeadlessReset();
        background.fill(kBackground);
        panel.fill(kPanel);
        title.fill(ColourKey);
        for (auto& dog : dogs) {
            dog.fill(kDog);
            // The sprite is 12 by 12, stored row by row, so index r * 12 is column 0 of row r. The
            // marked column reveals whether the dog was drawn mirrored.
            for (int r = 0; r < 12; ++r) dog[r * 12] = kDogLeftColumn;
        }
        for (int i = 0; i < 5; ++i) spiders[i].fill(kSpider[i]);
        drawTarget = frame.data();
        backgroundImage = background.data();
        panelImage = panel.data();
        titleImage = title.data();
        fontImage = nullptr;
        for (int i = 0; i < 4; ++i) dogSprites[i] = dogs[i].data();
        for (int i = 0; i < 5; ++i) spiderSprites[i] = spiders[i].data();
        barkClip = bark.data();
        clickClip = click.data();

        // Keys, menu and chase state are globals that outlive a test, so each one is put to a
        // known value here.
        upHeld = downHeld = leftHeld = rightHeld = 0;
        aPressed = bPressed = startPressed = upReleased = downReleased = 0;
        menuItem = 0;
        chaseDirection = chasePosition = chaseDogFrame = 0;
        screen = MainMenu;
        quitRequested = 0;
        PlatSeedRandom(kSeed);
    }
    // There is no bounds check: x and y must lie inside the frame, which is why the chase test
    // checks the marker column's position before reading it.
    uint16_t Pixel(int x, int y) const { return frame[y * kFrameWidth + x]; }

    // Leftmost and rightmost frame columns holding any of the given colours
    // in rows top to top + 11; -1, -1 when none does.
    std::pair<int, int> Extent(int top, uint16_t low, uint16_t high) const
    {
        int first = -1, last = -1;
        // Twelve rows cover the dog and all but one row of the 13-row spider. That is enough,
        // since a spider picture has the same colour in every row.
        for (int y = top; y < top + 12; ++y) {
            for (int x = 0; x < kFrameWidth; ++x) {
                uint16_t p = Pixel(x, y);
                if (p < low || p > high) continue;
                if (first < 0 || x < first) first = x;
                if (x > last) last = x;
            }
        }
        return {first, last};
    }

    std::array<uint16_t, kFramePixels> frame{};
    std::array<uint16_t, 176 * 197> background{};
    std::array<uint16_t, 176 * 23> panel{};
    std::array<uint16_t, 156 * 77> title{};
    // 144 is 12 by 12 for a dog picture, and 169 below is 13 by 13 for a spider.
    std::array<std::array<uint16_t, 144>, 4> dogs{};
    std::array<std::array<uint16_t, 169>, 5> spiders{};
    // The clips stay silent zeros, because the tests compare the addresses in the sound log and
    // not the samples.
    std::array<uint8_t, kBarkClipSize> bark{};
    std::array<uint8_t, kClickClipSize> click{};
};

// Strips are 23 rows high and start at row 128, so item 2 covers rows 128 + 2 * 23 = 174 to 196.
// The cast is needed because ~ works on an int: ~0x2222 is 0xFFFFDDDD, and a pixel holds 0xDDDD.
TEST_F(MainMenuTest, BackgroundAndStripsWithTheChosenOneInverted)
{
    menuItem = 2;
    // At 300 in the rightward run the dog is at x 300 and the spider at 230, both past the last
    // column, 175.
    chasePosition = 300;  // dog and spider both off the screen
    MainMenuFrame();
    for (int y = 0; y < kFrameHeight; ++y) {
        uint16_t want = y < 128 ? kBackground : (y >= 174 && y <= 196 ? static_cast<uint16_t>(~kPanel) : kPanel);
        EXPECT_EQ(Pixel(0, y), want) << "row " << y;
        EXPECT_EQ(Pixel(175, y), want) << "row " << y;
    }
}

struct ChaseCase {
    const char* what;
    int direction, position;
    int dogX;     // INT32_MIN when the dog is not drawn
    // A position that is wholly clipped still counts as drawn: -14 shows no pixel but uses up a
    // random draw, unlike INT32_MIN.
    int spiderX;  // INT32_MIN when the spider is not drawn
    bool mirrored;
    int wantPosition, wantFrame, wantDirection;
};

// ctest and failure messages name the case instead of showing its bytes.
void PrintTo(const ChaseCase& c, std::ostream* out)
{
    *out << c.what;
}

constexpr int kNone = INT32_MIN;

class ChaseTest : public MainMenuTest, public ::testing::WithParamInterface<ChaseCase> {};

TEST_P(ChaseTest, OneFrame)
{
    const ChaseCase& c = GetParam();
    chaseDirection = static_cast<int16_t>(c.direction);
    chasePosition = static_cast<int16_t>(c.position);
    // Starting from 1 means that a case expecting frame 0 proves the value was written.
    chaseDogFrame = 1;
    PlatSeedRandom(kSeed);
    // Noting the seed's first two numbers and then reseeding lets the test count draws: the next
    // number after the frame is the first if the frame drew none, and the second if it drew one.
    int firstDraw = PlatRandom();
    int secondDraw = PlatRandom();
    PlatSeedRandom(kSeed);

    MainMenuFrame();

    // The spider's image is the frame's only random draw, made only when it is seen.
    EXPECT_EQ(PlatRandom(), c.spiderX == kNone ? firstDraw : secondDraw);

    std::pair<int, int> dog = Extent(117, kDog, kDogLeftColumn);
    if (c.dogX == kNone) {
        EXPECT_EQ(dog.first, -1);
    } else {
        // The expected columns are clipped to the screen. A dog at -10 shows in columns 0 to 1,
        // one at 166 in columns 166 to 175.
        EXPECT_EQ(dog.first, std::max(c.dogX, 0));
        EXPECT_EQ(dog.second, std::min(c.dogX + 11, 175));
        // Mirroring moves the sprite's column 0 to the right edge, so a mirrored dog at x 0 has
        // its marker at x 11.
        int leftColumn = c.mirrored ? c.dogX + 11 : c.dogX;
        if (leftColumn >= 0 && leftColumn < 176) {
            EXPECT_EQ(Pixel(leftColumn, 120), kDogLeftColumn);
        }
    }

    std::pair<int, int> spider = Extent(115, kSpider[0], kSpider[4]);
    // kNone is tested first, as it is no real position. A spider at -14 ends at column -2 and
    // leaves no pixel, while one at -10 still shows columns 0 to 2.
    if (c.spiderX == kNone || c.spiderX + 12 < 0) {
        EXPECT_EQ(spider.first, -1);
    } else {
        EXPECT_EQ(spider.first, std::max(c.spiderX, 0));
        EXPECT_EQ(spider.second, std::min(c.spiderX + 12, 175));
        EXPECT_EQ(Pixel(std::max(c.spiderX, 0), 115), kSpider[firstDraw % 5]);
    }

    EXPECT_EQ(chasePosition, c.wantPosition);
    EXPECT_EQ(chaseDogFrame, c.wantFrame);
    EXPECT_EQ(chaseDirection, c.wantDirection);
}

// Running right, the dog is at x = position and the spider 70 behind: 100 gives 100 and 30.
// Running left, the dog is at 176 - position and the spider at 246 - position: 100 gives 76 and
// 146. A frame draws at the old position and then adds 2, and 398 + 2 = 400 wraps to 0 and flips
// the direction.
INSTANTIATE_TEST_SUITE_P(Cases, ChaseTest,
                         ::testing::Values(ChaseCase{"FirstFrameDogAtLeftEdge", 0, 0, 0, kNone, true, 2, 0, 0},
                                           ChaseCase{"DogFrameFromNewPosition", 0, 2, 2, kNone, true, 4, 1, 0},
                                           ChaseCase{"SpiderSeventyBehind", 0, 100, 100, 30, true, 102, 0, 0},
                                           ChaseCase{"SpiderPartlyOnScreen", 0, 60, 60, -10, true, 62, 0, 0},
                                           ChaseCase{"SpiderDrawnWhollyClipped", 0, 56, 56, -14, true, 58, 1, 0},
                                           ChaseCase{"SpiderJustOff", 0, 54, 54, kNone, true, 56, 0, 0},
                                           ChaseCase{"DogJustOffRight", 0, 176, kNone, 106, true, 178, 1, 0},
                                           ChaseCase{"WrapFlipsToLeftRun", 0, 398, kNone, kNone, true, 0, 0, 1},
                                           ChaseCase{"LeftRunStartsOffScreen", 1, 0, kNone, kNone, false, 2, 0, 1},
                                           ChaseCase{"LeftRunDogEntering", 1, 10, 166, kNone, false, 12, 0, 1},
                                           ChaseCase{"LeftRunWithSpider", 1, 100, 76, 146, false, 102, 0, 1},
                                           ChaseCase{"LeftRunDogPartlyOffLeft", 1, 186, -10, 60, false, 188, 0, 1},
                                           ChaseCase{"LeftWrapFlipsBack", 1, 398, kNone, kNone, false, 0, 0, 0}),
                         [](const ::testing::TestParamInfo<ChaseCase>& info) { return info.param.what; });

struct MenuKeysCase {
    const char* what;
    int item;
    bool up, down;
    int wantItem, clicks;
};

// ctest and failure messages name the case instead of showing its bytes.
void PrintTo(const MenuKeysCase& c, std::ostream* out)
{
    *out << c.what;
}

class MenuKeysTest : public MainMenuTest, public ::testing::WithParamInterface<MenuKeysCase> {};

TEST_P(MenuKeysTest, ReleasesMoveTheHighlightWithoutWrapping)
{
    const MenuKeysCase& c = GetParam();
    menuItem = c.item;
    upReleased = c.up;
    downReleased = c.down;
    upHeld = downHeld = 1;  // holding does nothing
    MainMenuFrame();
    EXPECT_EQ(menuItem, c.wantItem);
    // The round brackets build a list of c.clicks copies of clickClip, so zero clicks means an
    // empty log.
    EXPECT_EQ(HeadlessTakeSoundLog(), std::vector<const void*>(c.clicks, clickClip));
    EXPECT_EQ(upReleased, 0);
    EXPECT_EQ(downReleased, 0);
    EXPECT_EQ(screen, MainMenu);
}

// The cases with both keys fix the order, Up before Down. At the top, Up does nothing and Down
// moves to 1 with one click; the other order would end at 0 with two clicks.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuKeysTest,
    ::testing::Values(MenuKeysCase{"UpAtTop", 0, true, false, 0, 0}, MenuKeysCase{"DownAtBottom", 3, false, true, 3, 0},
                      MenuKeysCase{"Up", 2, true, false, 1, 1}, MenuKeysCase{"Down", 1, false, true, 2, 1},
                      MenuKeysCase{"BothInTheMiddle", 2, true, true, 2, 2},
                      MenuKeysCase{"BothAtTop", 0, true, true, 1, 1}, MenuKeysCase{"BothAtBottom", 3, true, true, 3, 2},
                      MenuKeysCase{"HeldOnly", 1, false, false, 1, 0}),
    [](const ::testing::TestParamInfo<MenuKeysCase>& info) { return info.param.what; });

struct StartCase {
    const char* what;
    int item;
    int wantScreen;
    int wantQuit;
};

// ctest and failure messages name the case instead of showing its bytes.
void PrintTo(const StartCase& c, std::ostream* out)
{
    *out << c.what;
}

class MenuStartTest : public MainMenuTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(MenuStartTest, BarkThenTheItemsAction)
{
    const StartCase& c = GetParam();
    menuItem = c.item;
    // Starting from 0 makes the 3 lives of a new game visible.
    lives = 0;
    startPressed = 1;
    MainMenuFrame();
    EXPECT_EQ(screen, c.wantScreen);
    EXPECT_EQ(quitRequested, c.wantQuit);
    EXPECT_EQ(HeadlessTakeSoundLog(), std::vector<const void*>{barkClip});
    EXPECT_EQ(lives, c.item == 0 ? 3 : 0);  // only PLAY GAME makes a new game
    EXPECT_EQ(menuItem, c.item);
}

// Exit leaves the screen at MainMenu and only raises quitRequested; the other items change the
// screen and leave that flag at 0.
INSTANTIATE_TEST_SUITE_P(Cases, MenuStartTest,
                         ::testing::Values(StartCase{"PlayGame", 0, Play, 0}, StartCase{"HighScores", 1, HighScores, 0},
                                           StartCase{"Help", 2, Help, 0}, StartCase{"Exit", 3, MainMenu, 1}),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return info.param.what; });

// Down must act before Start is read: the item goes from 0 to 1 first, so Start opens the high
// scores and the click comes before the bark in the log.
TEST_F(MainMenuTest, StartChoosesTheItemReachedInTheSameFrame)
{
    downReleased = 1;
    startPressed = 1;
    MainMenuFrame();
    EXPECT_EQ(screen, HighScores);
    // The extra brackets keep the macro from splitting the list at its comma.
    EXPECT_EQ(HeadlessTakeSoundLog(), (std::vector<const void*>{clickClip, barkClip}));
}

TEST_F(MainMenuTest, AAndBDoNothing)
{
    aPressed = 1;
    bPressed = 1;
    leftHeld = rightHeld = 1;
    MainMenuFrame();
    EXPECT_EQ(screen, MainMenu);
    EXPECT_EQ(menuItem, 0);
    EXPECT_EQ(aPressed, 1);  // not even taken
    EXPECT_EQ(bPressed, 1);
    EXPECT_TRUE(HeadlessTakeSoundLog().empty());
}

TEST_F(MainMenuTest, FullCycleIsFourHundredFrames)
{
    int flips = 0;
    for (int f = 0; f < 400; ++f) {
        int16_t before = chaseDirection;
        MainMenuFrame();
        if (chaseDirection != before) {
            ++flips;
            // A run takes 400 / 2 = 200 frames, so the flips fall at the end of frames 199 and
            // 399, counted from 0. Together with the count of 2 below, this means one flip at
            // each.
            EXPECT_TRUE(f == 199 || f == 399) << "flip after frame " << f;
        }
    }
    EXPECT_EQ(flips, 2);
    EXPECT_EQ(chasePosition, 0);
    EXPECT_EQ(chaseDirection, 0);
}

}  // namespace
