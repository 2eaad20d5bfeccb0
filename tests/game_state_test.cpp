// The fresh game made by NewGame and the score and lives counters that stop
// at 32767.
#include <gtest/gtest.h>

#include <array>

#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "scores/high_score_table.h"
#include "shell/mainloop.h"

namespace {

class NewGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessReset();
        // Leave every variable as a played game would, so NewGame must set each one.
        spiderY.fill(77);
        spiderVelocity.fill(-6);
        spiderFrame.fill(4);
        spiderSpeed = 9;
        spiderAnimTick = 2;
        dogX = 99;
        dogY = 44;
        dogRow = 7;
        dogMotion = 2;
        dogPose = 3;
        dogAnimTick = 3;
        climbStep = 5;
        dogCaught = 1;
        catchingSpider = 4;
        stage = 6;
        score = 1234;
        lives = -1;
        rowStartTick = 1;
        showYourScore = 1;
        screen = HighScores;
        quitRequested = 1;
    }
};

TEST_F(NewGameTest, PutsEveryVariableInTheStateOfAFreshGame)
{
    HeadlessSetTick(987654);
    nameLength = 6;
    nameBuffer.fill('x');

    NewGame();

    EXPECT_EQ(screen, Play);
    EXPECT_EQ(quitRequested, 0);
    EXPECT_EQ(spiderSpeed, 3);
    EXPECT_EQ(stage, 0);
    EXPECT_EQ(dogRow, 0);
    EXPECT_EQ(dogX, 3);
    EXPECT_EQ(dogY, 185);
    EXPECT_EQ(dogPose, 5);
    EXPECT_EQ(dogAnimTick, 0);
    EXPECT_EQ(dogMotion, 0);
    EXPECT_EQ(climbStep, 0);
    EXPECT_EQ(dogCaught, 0);
    EXPECT_EQ(catchingSpider, 0);
    EXPECT_EQ(lives, 3);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(showYourScore, 0);
    EXPECT_EQ(rowStartTick, 987654u);
    for (int i = 0; i < kSpiderCount; i++) {
        EXPECT_EQ(spiderY[i], 0) << "spider " << i;
        EXPECT_EQ(spiderFrame[i], 0) << "spider " << i;
        EXPECT_GE(spiderVelocity[i], 2) << "spider " << i;
        EXPECT_LE(spiderVelocity[i], 4) << "spider " << i;
    }
    // The animation clock runs on from game to game; the name is not ours.
    EXPECT_EQ(spiderAnimTick, 2);
    EXPECT_EQ(nameLength, 6);
    EXPECT_EQ(nameBuffer[0], 'x');
}

// Each spider's speed is 2 + r % 3 for the next number r, spider 0 first.
TEST_F(NewGameTest, DrawsExactlySixNumbersInSpiderOrder)
{
    const struct {
        uint32_t seed;
        std::array<int16_t, kSpiderCount> velocities;
        int seventhNumber;
    } cases[] = {
        {1, {4, 3, 2, 3, 3, 4}, 23010},  // numbers 16838, 5758, 10113, 17515, 31051, 5627
        {7, {3, 4, 4, 2, 4, 4}, 32034},  // numbers 19564, 9806, 10868, 22674, 32531, 3365
    };
    for (const auto& c : cases) {
        PlatSeedRandom(c.seed);
        NewGame();
        EXPECT_EQ(spiderVelocity, c.velocities) << "seed " << c.seed;
        EXPECT_EQ(PlatRandom(), c.seventhNumber) << "seed " << c.seed << ": a seventh number was drawn";
    }
}

struct CounterCase {
    int16_t start;
    int added;
    int16_t expected;
};

// Our mend: both counters stop at 32767 instead of wrapping to negative numbers.
TEST(GameCounters, ScoreStopsAt32767)
{
    const CounterCase cases[] = {
        {0, 5, 5}, {85, 150, 235}, {32757, 10, 32767}, {32760, 50, 32767}, {32767, 5, 32767}, {32767, 0, 32767},
    };
    for (const CounterCase& c : cases) {
        score = c.start;
        AddToScore(c.added);
        EXPECT_EQ(score, c.expected) << c.start << " + " << c.added;
    }
}

TEST(GameCounters, LivesStopAt32767AndStillGoBelowZero)
{
    const CounterCase cases[] = {
        {3, -1, 2}, {0, -1, -1}, {-1, 1, 0}, {32766, 1, 32767}, {32767, 1, 32767}, {32767, -1, 32766},
    };
    for (const CounterCase& c : cases) {
        lives = c.start;
        AddLives(c.added);
        EXPECT_EQ(lives, c.expected) << c.start << " + " << c.added;
    }
}

}  // namespace
