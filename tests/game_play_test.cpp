// One frame of play: the background and steps, the spiders and their
// bounces, the carried dog and the end of a catch, the panel and the A key.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/play.h"
#include "gfx/assets.h"
#include "gfx/draw_target.h"
#include "gfx/text.h"
#include "handset/frame.h"
#include "handset/keys.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "scores/high_score_table.h"
#include "shell/mainloop.h"
#include "test_support.h"

namespace {

constexpr uint16_t kBackground = 0x1111;
constexpr uint16_t kPanel = 0x2222;
constexpr uint16_t kStep = 0x3333;
constexpr uint16_t kDogColour = 0x4000;     // + sprite index
constexpr uint16_t kSpiderColour = 0x5000;  // + animation frame
constexpr uint16_t kGlyphColour = 0x6000;   // + font cell
constexpr uint16_t kMirrorMark = 0x7777;    // top-left pixel of both walking dogs
constexpr uint32_t kStartTick = 70000;

// Every picture, the font and the die clip in buffers of our own. The font's
// cells are transparent except their top row, which has the cell's own
// colour: a digit can be read back from the top-left pixel of its box, and
// the text hides nothing below its first row.
class PlayFrameTest : public ::testing::Test {
protected:
    // Every asset pointer as it was before SetUp, put back after TearDown.
    testsupport::AssetStateGuard assetState;

    void SetUp() override
    {
        HeadlessReset();
        HeadlessSetTick(kStartTick);

        frame.assign(kFramePixels, 0xABCD);
        drawTarget = frame.data();
        background.assign(176 * 197, kBackground);
        backgroundImage = background.data();
        panel.assign(176 * 23, kPanel);
        panelImage = panel.data();
        step.assign(176 * 13, kStep);
        stepImage = step.data();
        for (int k = 0; k < 4; k++) {
            dogPictures[k].fill(static_cast<uint16_t>(kDogColour + k));
            dogSprites[k] = dogPictures[k].data();
        }
        dogPictures[0][0] = kMirrorMark;
        dogPictures[1][0] = kMirrorMark;
        for (int k = 0; k < 5; k++) {
            spiderPictures[k].fill(static_cast<uint16_t>(kSpiderColour + k));
            spiderSprites[k] = spiderPictures[k].data();
        }
        font.assign(kFontImageWidth * kFontImageHeight, ColourKey);
        for (int cell = 0; cell < 48; cell++) {
            int sx = 16 * (cell % 16), sy = 40 * (cell / 16);
            for (int c = 0; c < 16; c++)
                font[sy * kFontImageWidth + sx + c] = static_cast<uint16_t>(kGlyphColour + cell);
        }
        fontImage = font.data();
        glyphIndex.fill(0);
        for (int k = 0; glyphOrder[k] != 0; k++)
            glyphIndex[static_cast<uint8_t>(glyphOrder[k])] = static_cast<uint8_t>(k + 1);
        dieBytes.assign(kDieClipSize, 0);
        dieClip = dieBytes.data();
        for (HighScoreEntry& entry : highScores) entry = HighScoreEntry{};

        leftHeld = 0;
        rightHeld = 0;
        aPressed = 0;
        NewGame();
        spiderAnimTick = 0;
        // Spiders hanging still, away from the dog: nothing bounces unless a test says so.
        spiderY.fill(50);
        spiderVelocity.fill(0);
        HeadlessTakeSoundLog();
    }

    void TearDown() override
    {
        leftHeld = 0;
        rightHeld = 0;
        aPressed = 0;
    }

    uint16_t Pixel(int x, int y) const { return frame[y * kFrameWidth + x]; }

    // The five characters of the score, read back from the glyph colours.
    std::string ScoreShown() const
    {
        std::string text;
        for (int j = 0; j < 5; j++) {
            int cell = Pixel(10 + 16 * j, 202) - kGlyphColour;
            text += (cell >= 0 && cell < 45) ? glyphOrder[cell] : '?';
        }
        return text;
    }

    // The carried dog of spider i: caught this far up, not yet at the top.
    void CarryDog(int i, int16_t row)
    {
        dogCaught = 1;
        catchingSpider = static_cast<int16_t>(i);
        dogMotion = 0;
        spiderY[i] = row;
        spiderVelocity[i] = -6;
    }

    std::vector<uint16_t> frame, background, panel, step, font;
    std::array<std::array<uint16_t, 144>, 4> dogPictures{};
    std::array<std::array<uint16_t, 169>, 5> spiderPictures{};
    std::vector<uint8_t> dieBytes;
};

TEST_F(PlayFrameTest, BackgroundPanelAndOneStepPerWebForEveryStage)
{
    for (int16_t s = 0; s <= 6; s++) {
        std::fill(frame.begin(), frame.end(), 0xABCD);
        stage = s;
        dogY = static_cast<int16_t>(185 - 13 * s);
        PlayFrame();
        // Column 0 carries no sprite and no text.
        for (int y = 0; y < kFrameHeight; y++) {
            uint16_t expected = y < 197 ? kBackground : kPanel;
            if (y >= 197 - 13 * s && y < 197) expected = kStep;
            ASSERT_EQ(Pixel(0, y), expected) << "stage " << s << ", row " << y;
        }
    }
}

TEST_F(PlayFrameTest, SpidersAnimateTogetherOnEveryThirdFrame)
{
    spiderFrame = {0, 1, 2, 3, 4, 4};
    PlayFrame();
    PlayFrame();
    EXPECT_EQ(spiderFrame, (std::array<int16_t, kSpiderCount>{0, 1, 2, 3, 4, 4}));
    EXPECT_EQ(spiderAnimTick, 2);
    PlayFrame();
    EXPECT_EQ(spiderFrame, (std::array<int16_t, kSpiderCount>{1, 2, 3, 4, 0, 0}));
    EXPECT_EQ(spiderAnimTick, 0);
    for (int i = 0; i < kSpiderCount; i++) {
        EXPECT_EQ(Pixel(15 + 26 * i + 3, 53), kSpiderColour + spiderFrame[i]) << "the new frame is drawn at once";
    }
}

TEST_F(PlayFrameTest, ASpiderIsDrawnOnItsThreadBeforeItMoves)
{
    spiderY[2] = 40;
    spiderVelocity[2] = 3;
    PlayFrame();
    EXPECT_EQ(spiderY[2], 43);
    EXPECT_EQ(Pixel(74, 0), ColourKey);
    EXPECT_EQ(Pixel(74, 39), ColourKey);
    EXPECT_EQ(Pixel(74, 40), kSpiderColour);
    EXPECT_EQ(Pixel(74, 52), kSpiderColour);
    EXPECT_EQ(Pixel(74, 53), kBackground);
}

TEST_F(PlayFrameTest, ASpiderBouncesAtTheFloorOfEveryStage)
{
    // The first number from seed 900 + stage, and the speed it gives at
    // spider speed 7: -1 - r % 7.
    const struct {
        int16_t floor;
        int number;
        int16_t velocity;
    } stages[] = {{184, 15659, -1}, {171, 32498, -5}, {158, 16568, -7}, {145, 638, -2},
                  {132, 17477, -6}, {119, 1547, -1},  {106, 18385, -4}};
    for (int16_t s = 0; s <= 6; s++) {
        SCOPED_TRACE(testing::Message() << "stage " << s);
        const int16_t floor = stages[s].floor;
        int i = s % kSpiderCount;
        stage = s;
        dogY = static_cast<int16_t>(185 - 13 * s);
        spiderSpeed = 7;
        spiderY.fill(50);
        spiderVelocity.fill(0);

        // Landing exactly on the floor is no bounce yet, and draws nothing.
        spiderY[i] = static_cast<int16_t>(floor - 4);
        spiderVelocity[i] = 4;
        PlatSeedRandom(900 + s);
        PlayFrame();
        EXPECT_EQ(spiderY[i], floor);
        EXPECT_EQ(spiderVelocity[i], 4);
        EXPECT_EQ(PlatRandom(), stages[s].number);

        // A move past it stops on it and turns the spider upwards.
        PlatSeedRandom(900 + s);
        PlayFrame();
        EXPECT_EQ(spiderY[i], floor);
        EXPECT_EQ(spiderVelocity[i], stages[s].velocity);
    }
}

TEST_F(PlayFrameTest, ASpiderBouncesAtTheTop)
{
    spiderSpeed = 5;
    spiderY[5] = 4;
    spiderVelocity[5] = -4;
    PlatSeedRandom(31);
    PlayFrame();
    EXPECT_EQ(spiderY[5], 0);
    EXPECT_EQ(spiderVelocity[5], -4) << "row 0 itself is no bounce";

    spiderVelocity[5] = -3;
    PlatSeedRandom(31);  // first number 30467: 1 + 30467 % 5 = 3
    PlayFrame();
    EXPECT_EQ(spiderY[5], 0);
    EXPECT_EQ(spiderVelocity[5], 3);
    EXPECT_EQ(Pixel(152, 0), kSpiderColour) << "a spider at row 0 has no thread";
}

TEST_F(PlayFrameTest, RandomNumbersAreDrawnInSpiderOrderThenForTheCarriedDog)
{
    spiderSpeed = 7;
    spiderY[1] = 183;  // floor
    spiderVelocity[1] = 3;
    spiderY[3] = 1;  // top
    spiderVelocity[3] = -2;
    spiderY[4] = 180;  // floor
    spiderVelocity[4] = 6;
    CarryDog(2, 50);

    // From seed 1234 the numbers are 3558, 1960, 1307, 12725 and 23832: the
    // three bounces get three different speeds (3558 % 7 = 2, 1960 % 7 = 0,
    // 1307 % 7 = 5), so spiders taken in any other order would show it.
    PlatSeedRandom(1234);
    PlayFrame();

    EXPECT_EQ(spiderVelocity[1], -3) << "first number";
    EXPECT_EQ(spiderVelocity[3], 1) << "second number";
    EXPECT_EQ(spiderVelocity[4], -6) << "third number";
    EXPECT_EQ(dogX, 67);
    EXPECT_EQ(dogY, 54) << "hung below the spider after its move";
    EXPECT_EQ(Pixel(72, 59), kDogColour + 1) << "the fourth number (12725, odd) picks the image";
    EXPECT_EQ(Pixel(67, 54), kMirrorMark) << "first carried frame unmirrored";
    EXPECT_EQ(dogMotion, 1);
    EXPECT_EQ(PlatRandom(), 23832) << "no other number was drawn";

    PlayFrame();
    EXPECT_EQ(dogY, 48);
    EXPECT_EQ(Pixel(78, 48), kMirrorMark) << "the carried dog turns every frame";
    EXPECT_EQ(dogMotion, 0);
}

TEST_F(PlayFrameTest, ACarriedDogIgnoresTheKeysAndIsNotCaughtAgain)
{
    CarryDog(0, 120);
    lives = 2;
    leftHeld = 1;  // would turn a free dog
    for (int n = 0; n < 5; n++) PlayFrame();
    EXPECT_EQ(dogX, 15);
    EXPECT_EQ(dogY, 120 - 30 + 10);
    EXPECT_EQ(lives, 2);
    EXPECT_EQ(catchingSpider, 0);
    EXPECT_EQ(dogMotion, 1);
    // The carried dog hangs inside its own spider's catch range: only
    // leaving UpdateDog out keeps it from being caught again each frame.
    EXPECT_TRUE(HeadlessTakeSoundLog().empty());
}

TEST_F(PlayFrameTest, AtTheTopTheDogIsPutBackAndWalksOnInTheSameFrame)
{
    stage = 1;
    dogRow = 5;
    score = 321;
    lives = 1;
    rowStartTick = 1234;
    CarryDog(4, 5);
    rightHeld = 1;
    PlatSeedRandom(8);  // numbers 3634 (1 + 3634 % 3 = 2) and 26864
    PlayFrame();

    EXPECT_EQ(dogCaught, 0);
    EXPECT_EQ(spiderY[4], 0);
    EXPECT_EQ(spiderVelocity[4], 2);
    EXPECT_EQ(dogX, 162);
    EXPECT_EQ(dogY, 120);
    EXPECT_EQ(dogRow, 5);
    EXPECT_EQ(dogPose, 0);
    EXPECT_EQ(dogMotion, 1) << "UpdateDog ran and read Right";
    EXPECT_EQ(Pixel(165, 123), kDogColour) << "drawn at its restart position";
    EXPECT_EQ(screen, Play);
    EXPECT_EQ(score, 321);
    EXPECT_EQ(stage, 1);
    EXPECT_EQ(lives, 1);
    EXPECT_EQ(rowStartTick, 1234u);
    EXPECT_EQ(PlatRandom(), 26864) << "a dog put back draws no image number";
}

// The dog comes back at the start end of its row, 13 rows higher per row,
// wherever it walked on that row.
TEST_F(PlayFrameTest, PutBackRows)
{
    const struct {
        int16_t row;
        int16_t x;
        int16_t y;
        int16_t pose;
    } cases[] = {
        {0, 3, 185, 4}, {1, 162, 172, 0}, {2, 3, 159, 4}, {3, 162, 146, 0}, {4, 3, 133, 4}, {5, 162, 120, 0},
        {6, 3, 107, 4}, {7, 162, 94, 0},  {8, 3, 81, 4},  {9, 162, 68, 0},  {10, 3, 55, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row);
        lives = 2;
        dogCaught = 1;
        dogRow = c.row;
        dogX = 90;
        dogY = 10;
        dogMotion = 1;
        dogAnimTick = 3;
        climbStep = 7;
        ResolveCatchAtTop();
        EXPECT_EQ(dogX, c.x);
        EXPECT_EQ(dogPose, c.pose);
        EXPECT_EQ(dogY, c.y);
        EXPECT_EQ(dogRow, c.row);
        EXPECT_EQ(dogCaught, 0);
        EXPECT_EQ(dogMotion, 0);
        EXPECT_EQ(dogAnimTick, 0);
        EXPECT_EQ(climbStep, 0);
        EXPECT_EQ(screen, Play);
        EXPECT_EQ(showYourScore, 0);
    }
}

// With no life left: the name entry only for a score above the tenth entry.
TEST_F(PlayFrameTest, GameOverGoesToTheNameEntryOrTheTable)
{
    struct {
        int32_t tenth;
        int16_t finalScore;
        int8_t nextScreen;
    } cases[] = {
        {100, 101, NewHighScore}, {100, 100, HighScores}, {100, 99, HighScores},
        {-5, 0, NewHighScore},    {0, 0, HighScores},     {100000, 32767, HighScores},
    };
    for (auto c : cases) {
        screen = Play;
        showYourScore = 0;
        lives = -1;
        dogCaught = 1;
        dogRow = 2;
        score = c.finalScore;
        highScores[kHighScoreCount - 1].score = c.tenth;
        highScores[kHighScoreCount - 2].score = c.finalScore - 1;  // only the tenth counts
        nameBuffer.fill('q');
        nameLength = 4;
        ResolveCatchAtTop();
        EXPECT_EQ(screen, c.nextScreen) << c.finalScore << " against " << c.tenth;
        EXPECT_EQ(showYourScore, 1);
        bool cleared = c.nextScreen == NewHighScore;
        EXPECT_EQ(nameLength, cleared ? 0 : 4);
        EXPECT_EQ(std::count(nameBuffer.begin(), nameBuffer.end(), 0), cleared ? 20 : 0);
        EXPECT_EQ(dogCaught, 0) << "the dog is put back even when the game is over";
        EXPECT_EQ(dogX, 3);
        EXPECT_EQ(dogY, 159);
    }
}

TEST_F(PlayFrameTest, TheGameOverFrameStillDrawsTheDogAndTheScore)
{
    highScores[kHighScoreCount - 1].score = 10;
    score = 85;
    lives = 0;
    CarryDog(0, 3);
    lives = -1;
    PlayFrame();
    EXPECT_EQ(screen, NewHighScore);
    EXPECT_EQ(Pixel(8, 190), kDogColour) << "the dog at (3, 185) facing right";
    EXPECT_EQ(Pixel(166, 207), kPanel) << "no life icon";
    EXPECT_EQ(ScoreShown(), "00085");
}

TEST_F(PlayFrameTest, AnAPressInTheGameOverFrameGoesToTheMenu)
{
    lives = -1;
    CarryDog(3, 2);
    aPressed = 1;
    PlayFrame();
    EXPECT_EQ(screen, MainMenu);
    EXPECT_EQ(showYourScore, 1);
}

TEST_F(PlayFrameTest, OneIconPerSpareLifeFiveAtMost)
{
    const int columns[] = {160, 140, 120, 100, 80, 60};
    struct {
        int16_t spare;
        int icons;
    } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {3, 3}, {5, 5}, {6, 5}, {40, 5}};
    for (auto c : cases) {
        lives = c.spare;
        PlayFrame();
        for (int j = 0; j < 6; j++) {
            bool shown = j < c.icons;
            EXPECT_EQ(Pixel(columns[j] + 6, 207), shown ? kDogColour : kPanel) << c.spare << " lives, icon " << j;
            if (shown) {
                EXPECT_EQ(Pixel(columns[j] + 11, 202), kMirrorMark) << "icons face right";
            }
        }
    }
}

TEST_F(PlayFrameTest, TheScoreHasAtLeastFiveDigitsAndLiesOverTheFifthIcon)
{
    struct {
        int16_t value;
        const char* shown;
    } cases[] = {
        {0, "00000"},
        {85, "00085"},
        {1234, "01234"},
        {32767, "32767"},
    };
    lives = 5;
    for (auto c : cases) {
        score = c.value;
        PlayFrame();
        EXPECT_EQ(ScoreShown(), c.shown);
    }
    EXPECT_EQ(Pixel(85, 202), kGlyphColour + 33) << "the glyph of 7 covers the icon at 80";
    EXPECT_EQ(Pixel(85, 207), kDogColour);
}

TEST_F(PlayFrameTest, AReturnsToTheMenuAndKeepsTheGame)
{
    CarryDog(1, 100);
    lives = 2;
    score = 40;
    stage = 3;
    aPressed = 1;
    PlayFrame();
    EXPECT_EQ(screen, MainMenu);
    EXPECT_EQ(aPressed, 0);
    EXPECT_EQ(lives, 2) << "the life lost to the catch stays lost";
    EXPECT_EQ(score, 40);
    EXPECT_EQ(stage, 3);
    EXPECT_EQ(dogCaught, 1);
    EXPECT_EQ(spiderY[1], 94);
}

}  // namespace
