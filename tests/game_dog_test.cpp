// The free dog: walking and climbing, the keys, the row and web points, the
// time bonus and the catch test.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "game/dog.h"
#include "game/game_state.h"
#include "gfx/assets.h"
#include "gfx/draw_target.h"
#include "handset/frame.h"
#include "handset/keys.h"
#include "platform/headless/headless.h"
#include "test_support.h"

namespace {

constexpr uint32_t kStartTick = 500000;

// A fresh game with the dog's pictures and the die clip in buffers of our
// own, and every spider far above the web so that none can catch the dog
// unless a test puts it there.
class DogTest : public ::testing::Test {
protected:
    // Every asset pointer as it was before SetUp, put back after TearDown.
    testsupport::AssetStateGuard assetState;

    void SetUp() override
    {
        HeadlessReset();
        frame.assign(kFramePixels, 0);
        ResetGame();
    }

    // A fresh game again, for tests that walk through a table of positions.
    void ResetGame()
    {
        HeadlessSetTick(kStartTick);
        std::fill(frame.begin(), frame.end(), 0);
        drawTarget = frame.data();
        for (int k = 0; k < 4; k++) {
            dogPictures[k].fill(static_cast<uint16_t>(0x1000 + k));
            dogSprites[k] = dogPictures[k].data();
        }
        dieBytes.assign(kDieClipSize, 0);
        dieClip = dieBytes.data();
        leftHeld = 0;
        rightHeld = 0;
        NewGame();
        spiderY.fill(-1000);
        HeadlessTakeSoundLog();
    }

    void TearDown() override
    {
        leftHeld = 0;
        rightHeld = 0;
    }

    void Frames(int count)
    {
        for (int n = 0; n < count; n++) UpdateDog();
    }

    uint16_t Pixel(int x, int y) const { return frame[y * kFrameWidth + x]; }

    std::vector<uint16_t> frame;
    std::array<std::array<uint16_t, 144>, 4> dogPictures{};
    std::vector<uint8_t> dieBytes;
};

TEST_F(DogTest, HeldRightWalksTheFirstRowClimbsAndTurnsLeftOnRowOne)
{
    rightHeld = 1;
    UpdateDog();  // the key is read after the move: no step yet
    EXPECT_EQ(dogX, 3);
    EXPECT_EQ(dogMotion, 1);

    for (int move = 1; move <= 79; move++) {
        UpdateDog();
        ASSERT_EQ(dogX, 3 + 2 * move) << "move " << move;
        ASSERT_GE(dogPose, 4) << "a dog walking right faces right";
    }
    EXPECT_EQ(dogX, 161);
    EXPECT_EQ(dogRow, 0);

    HeadlessSetTick(kStartTick + 2500);
    UpdateDog();  // the right end of an even row: the climb begins
    EXPECT_EQ(dogMotion, 2);
    EXPECT_EQ(dogRow, 1);
    EXPECT_EQ(dogPose, 4);
    EXPECT_EQ(score, 5 + 7);

    for (int step = 1; step <= 9; step++) {
        UpdateDog();
        ASSERT_EQ(dogY, 185 - 2 * step) << "step " << step;
        ASSERT_EQ(dogX, 161);
        ASSERT_TRUE(dogPose == 2 || dogPose == 3) << "pose " << dogPose;
    }

    HeadlessSetTick(kStartTick + 2700);
    UpdateDog();  // the frame after the ninth step
    EXPECT_EQ(dogX, 161);
    EXPECT_EQ(dogY, 167);
    EXPECT_EQ(dogRow, 1);
    EXPECT_EQ(dogPose, 0);
    EXPECT_EQ(rowStartTick, kStartTick + 2700);
    EXPECT_EQ(dogMotion, 1) << "Right still held sets the dog going at once";
    EXPECT_EQ(score, 12);
}

TEST_F(DogTest, LeftWinsWhenBothKeysAreDown)
{
    dogX = 80;
    leftHeld = 1;
    rightHeld = 1;
    Frames(2);
    EXPECT_EQ(dogMotion, -1);
    EXPECT_EQ(dogX, 78);
    EXPECT_LE(dogPose, 1);
}

TEST_F(DogTest, LettingGoOfTheKeyDoesNotStopTheDog)
{
    dogX = 80;
    rightHeld = 1;
    UpdateDog();
    rightHeld = 0;
    Frames(3);
    EXPECT_EQ(dogX, 86);
    EXPECT_EQ(dogMotion, 1);
}

TEST_F(DogTest, TurningAroundFacesTheNewWayAtOnce)
{
    struct {
        int16_t motion;
        int16_t pose;
        int32_t rightKey;
        int16_t newPose;
    } cases[] = {
        {-1, 0, 1, 4},
        {-1, 1, 1, 4},
        {1, 4, 0, 1},
        {1, 5, 0, 1},
    };
    for (auto c : cases) {
        ResetGame();
        dogX = 80;
        dogMotion = c.motion;
        dogPose = c.pose;
        rightHeld = c.rightKey;
        leftHeld = 1 - c.rightKey;
        UpdateDog();  // the old way one more step, then the key turns it
        UpdateDog();
        EXPECT_EQ(dogX, 80) << "pose " << c.pose;
        EXPECT_EQ(dogPose, c.newPose) << "pose " << c.pose;
    }
}

TEST_F(DogTest, KeysAreIgnoredWhileClimbing)
{
    dogX = 161;
    dogMotion = 2;
    dogRow = 1;
    leftHeld = 1;
    Frames(9);
    EXPECT_EQ(dogMotion, 2);
    EXPECT_EQ(dogX, 161);
    EXPECT_EQ(dogY, 185 - 18);
    UpdateDog();  // the climb ends and the held key applies at once
    EXPECT_EQ(dogMotion, -1);
    EXPECT_EQ(dogPose, 0);
}

TEST_F(DogTest, AMovingDogChangesItsImageOnEveryFourthFrame)
{
    dogX = 41;
    dogMotion = 1;
    dogPose = 4;
    std::vector<int16_t> poses;
    for (int n = 0; n < 8; n++) {
        UpdateDog();
        poses.push_back(dogPose);
    }
    EXPECT_EQ(poses, (std::vector<int16_t>{4, 4, 4, 5, 5, 5, 5, 4}));

    dogMotion = 0;
    dogAnimTick = 2;
    Frames(6);
    EXPECT_EQ(dogPose, 4) << "a standing dog keeps its image";
    EXPECT_EQ(dogAnimTick, 2);
}

TEST_F(DogTest, IsDrawnWhereTheLastFrameLeftItMirroredWhenFacingRight)
{
    struct {
        int16_t pose;
        uint16_t colour;
    } cases[] = {{0, 0x1000}, {1, 0x1001}, {2, 0x1002}, {3, 0x1003}, {4, 0x1000}, {5, 0x1001}};
    for (auto c : cases) {
        dogPictures[0][0] = 0x7777;  // the top-left pixel marks the mirroring
        std::fill(frame.begin(), frame.end(), 0);
        dogX = 50;
        dogY = 100;
        dogPose = c.pose;
        dogMotion = 1;
        dogAnimTick = 0;
        UpdateDog();
        bool mirrored = c.pose >= 4;
        EXPECT_EQ(Pixel(55, 105), c.colour) << "pose " << c.pose;
        EXPECT_EQ(Pixel(50, 100) == 0x7777, !mirrored && c.pose == 0) << "pose " << c.pose;
        EXPECT_EQ(Pixel(61, 100) == 0x7777, mirrored && c.pose == 4) << "pose " << c.pose;
        EXPECT_EQ(Pixel(62, 105), 0) << "drawn before the move, at column 50";
    }
}

// Which ends of a row lead up: the right end of even rows, the left end of odd rows.
TEST_F(DogTest, OnlyTheEndThatLeadsUpBeginsAClimb)
{
    struct {
        int16_t row;
        int16_t x;
        int16_t motion;
        bool climbs;
        int16_t pose;
    } cases[] = {
        {0, 161, 1, true, 4},  {0, 3, -1, false, 0}, {1, 3, -1, true, 0},
        {1, 161, 1, false, 4}, {4, 162, 1, true, 4}, {7, 2, -1, true, 0},
    };
    for (auto c : cases) {
        dogRow = c.row;
        dogX = c.x;
        dogY = 100;
        dogMotion = c.motion;
        dogPose = c.motion == 1 ? 5 : 1;
        dogAnimTick = 0;
        score = 0;
        UpdateDog();
        EXPECT_EQ(dogMotion, c.climbs ? 2 : 0) << "row " << c.row << " at " << c.x;
        EXPECT_EQ(dogRow, c.climbs ? c.row + 1 : c.row) << "row " << c.row << " at " << c.x;
        EXPECT_EQ(dogX, c.x) << "the dog stops where it is";
        EXPECT_EQ(dogPose, c.pose) << "row " << c.row << " at " << c.x;
        EXPECT_EQ(score > 0, c.climbs) << "row " << c.row << " at " << c.x;
    }
}

struct BonusCase {
    uint32_t rowStart;
    uint32_t now;
    int16_t points;
};

TEST_F(DogTest, BeginningAClimbGivesFivePointsAndTheTimeBonus)
{
    const BonusCase cases[] = {
        {1000, 1000, 15},                // 0 ms
        {1000, 1001, 14},                // 1 ms
        {1000, 2000, 14},                // 1,000 ms
        {1000, 2001, 13},                // 1,001 ms
        {1000, 10000, 6},                // 9,000 ms
        {1000, 10001, 5},                // 9,001 ms
        {1000, 10999, 5},                // 9,999 ms
        {1000, 11000, 5},                // 10,000 ms
        {1000, 900000, 5},               // long ago
        {0xFFFFFF00u, 0x00000010u, 14},  // the counter wrapped: 272 ms
        {0xFFFFFFFFu, 0x00000000u, 14},  // wrapped, 1 ms
        {5000, 4999, 5},                 // a clock that went back looks like 49 days
    };
    for (const BonusCase& c : cases) {
        rowStartTick = c.rowStart;
        HeadlessSetTick(c.now);
        score = 100;
        dogRow = 2;
        dogMotion = 1;
        climbStep = 4;
        BeginClimb();
        EXPECT_EQ(score, 100 + c.points) << c.rowStart << " to " << c.now;
        EXPECT_EQ(dogRow, 3);
        EXPECT_EQ(dogMotion, 2);
        EXPECT_EQ(climbStep, 0);
        EXPECT_EQ(rowStartTick, c.rowStart) << "the row clock restarts only when the climb ends";
    }
}

TEST_F(DogTest, TheScoreOfAClimbStopsAt32767)
{
    rowStartTick = kStartTick;
    score = 32760;
    BeginClimb();
    EXPECT_EQ(score, 32767);
}

// Finishing a web from each stage: the floor rises, or drops back after the seventh.
TEST_F(DogTest, FinishingAWebFromEveryStage)
{
    struct {
        int16_t stageBefore;
        int16_t stageAfter;
        int16_t x;
        int16_t y;
        int16_t points;
        int16_t speed;
    } cases[] = {
        {0, 1, 161, 172, 50, 3}, {1, 2, 3, 159, 50, 3}, {2, 3, 161, 146, 50, 3}, {3, 4, 3, 133, 50, 3},
        {4, 5, 161, 120, 50, 3}, {5, 6, 3, 107, 50, 3}, {6, 0, 3, 185, 150, 5},
    };
    for (auto c : cases) {
        stage = c.stageBefore;
        spiderSpeed = 3;
        score = 0;
        lives = 2;
        dogRow = 11;
        FinishWeb();
        EXPECT_EQ(stage, c.stageAfter) << "from stage " << c.stageBefore;
        EXPECT_EQ(dogRow, c.stageAfter);
        EXPECT_EQ(dogX, c.x) << "from stage " << c.stageBefore;
        EXPECT_EQ(dogY, c.y) << "from stage " << c.stageBefore;
        EXPECT_EQ(score, c.points) << "from stage " << c.stageBefore;
        EXPECT_EQ(spiderSpeed, c.speed) << "from stage " << c.stageBefore;
        EXPECT_EQ(lives, 3);
    }
}

TEST_F(DogTest, EverySeventhWebMakesTheSpidersFaster)
{
    for (int16_t expected : {5, 7, 9}) {
        stage = 6;
        FinishWeb();
        EXPECT_EQ(spiderSpeed, expected);
        EXPECT_EQ(stage, 0);
    }
}

TEST_F(DogTest, TheClimbFromRowTenFinishesTheWebWhenItEnds)
{
    stage = 2;
    dogRow = 10;
    dogX = 161;
    dogY = 30;
    dogMotion = 1;
    dogPose = 4;
    lives = 1;
    rowStartTick = kStartTick;
    UpdateDog();
    EXPECT_EQ(score, 15);
    EXPECT_EQ(dogRow, 11);
    Frames(9);
    EXPECT_EQ(dogY, 12);
    EXPECT_EQ(stage, 2) << "the web is finished only when the climb ends";
    HeadlessSetTick(kStartTick + 40);
    UpdateDog();
    EXPECT_EQ(stage, 3);
    EXPECT_EQ(score, 65);
    EXPECT_EQ(lives, 2);
    EXPECT_EQ(dogRow, 3);
    EXPECT_EQ(dogX, 161);
    EXPECT_EQ(dogY, 146);
    EXPECT_EQ(dogPose, 0);
    EXPECT_EQ(dogMotion, 0);
    EXPECT_EQ(rowStartTick, kStartTick + 40);
}

// Spider i, level with the dog, catches it from column 26i + 7 to 26i + 25;
// every column between the ranges and at the row ends is safe.
TEST_F(DogTest, CatchRangesAndSafeColumns)
{
    const int ranges[kSpiderCount][2] = {{7, 25}, {33, 51}, {59, 77}, {85, 103}, {111, 129}, {137, 155}};
    // Every column the dog can stand on, with all six spiders level with it.
    for (int x = 2; x <= 162; x++) {
        int expected = -1;
        for (int i = 0; i < kSpiderCount; i++)
            if (x >= ranges[i][0] && x <= ranges[i][1]) expected = i;
        ResetGame();
        dogX = static_cast<int16_t>(x);
        dogY = 100;
        spiderY.fill(99);
        UpdateDog();
        ASSERT_EQ(dogCaught, expected >= 0 ? 1 : 0) << "dogX " << x;
        if (expected >= 0) {
            ASSERT_EQ(catchingSpider, expected) << "dogX " << x;
        }
    }
}

TEST_F(DogTest, CatchRowsAtBothEdges)
{
    struct {
        int16_t dogYValue;
        int16_t spiderRow;
        bool caught;
    } cases[] = {
        {87, 100, true}, {86, 100, false}, {115, 100, true}, {116, 100, false}, {100, 100, true},
        {15, 0, true},   {16, 0, false},   {185, 184, true}, {171, 184, true},  {170, 184, false},
    };
    for (int i = 0; i < kSpiderCount; i++) {
        for (auto c : cases) {
            ResetGame();
            dogX = static_cast<int16_t>(26 * i + 16);
            dogY = c.dogYValue;
            spiderY[i] = c.spiderRow;
            UpdateDog();
            EXPECT_EQ(dogCaught, c.caught ? 1 : 0)
                << "spider " << i << " at row " << c.spiderRow << ", dog at row " << c.dogYValue;
        }
    }
}

TEST_F(DogTest, ACatchTakesALifeAndStartsTheSpiderUpWithTheDieClip)
{
    dogX = 88;  // walking right into spider 3's range
    dogY = 120;
    dogMotion = 1;
    dogPose = 4;
    spiderY[3] = 110;
    spiderVelocity[3] = 2;
    UpdateDog();
    EXPECT_EQ(dogX, 90) << "the test takes the dog after its move";
    EXPECT_EQ(lives, 2);
    EXPECT_EQ(dogCaught, 1);
    EXPECT_EQ(dogMotion, 0);
    EXPECT_EQ(spiderVelocity[3], -6);
    EXPECT_EQ(catchingSpider, 3);
    EXPECT_EQ(HeadlessTakeSoundLog(), (std::vector<const void*>{dieClip}));
}

TEST_F(DogTest, TheMoveDecidesTheCatch)
{
    // At 84 the dog is safe; its step to 86 is in spider 3's range.
    dogX = 84;
    dogY = 120;
    dogMotion = 1;
    spiderY[3] = 120;
    UpdateDog();
    EXPECT_EQ(dogCaught, 1);

    // Walking out of the range the other way: safe after the move.
    ResetGame();
    dogX = 85;
    dogY = 120;
    dogMotion = -1;
    spiderY[3] = 120;
    UpdateDog();
    EXPECT_EQ(dogCaught, 0);
    EXPECT_TRUE(HeadlessTakeSoundLog().empty());
}

TEST_F(DogTest, TheLastLifeCaughtLeavesMinusOne)
{
    lives = 0;
    dogX = 16;
    dogY = 50;
    spiderY[0] = 49;
    UpdateDog();
    EXPECT_EQ(lives, -1);
    EXPECT_EQ(dogCaught, 1);
}

}  // namespace
