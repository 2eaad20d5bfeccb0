// Whole games through the headless runner: from the menu into play, the
// dog's first row and climb, the way back to the menu, and games that are
// lost to the spiders.
#include <gtest/gtest.h>

#include <filesystem>

#include "runner_harness.h"

namespace {

using runner::Field;
using runner::RawField;

class PlayRunTest : public ::testing::Test {
protected:
    std::string folder;
    void SetUp() override { folder = runner::MakeDataFolder(); }
    void TearDown() override { std::filesystem::remove_all(folder); }
};

// Start at frame 0 (the menu's first frame) begins a game; frame 1 is the
// first play frame.
const char* const kStartGame = "0 down start\n1 up start\n";

TEST_F(PlayRunTest, RightHeldWalksClimbsAndStandsOnRowOne)
{
    runner::Run run = runner::RunGame(folder, std::string(kStartGame) + "1 down right\n85 up right\n", "--frames 95");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(run.trace.size(), 95u);
    EXPECT_EQ(Field(run.trace[0], "screen"), 0);  // the menu frame in which Start came
    EXPECT_EQ(Field(run.trace[1], "screen"), 0);
    EXPECT_EQ(Field(run.trace[1], "dogMotion"), 1);  // Right read after the move
    for (int frame = 2; frame <= 80; ++frame) {
        ASSERT_EQ(Field(run.trace[frame], "dogX"), 3 + 2 * (frame - 1)) << "frame " << frame;
        ASSERT_EQ(Field(run.trace[frame], "dogCaught"), 0) << "frame " << frame;
    }
    EXPECT_EQ(Field(run.trace[80], "dogX"), 161);  // after 79 moves
    // The row is finished in the next frame: 5 points and the time bonus of
    // the row's 81 frames of 31 ms (2,511 ms: 7 points).
    const std::string& climbStart = run.trace[81];
    EXPECT_EQ(Field(climbStart, "dogMotion"), 2);
    EXPECT_EQ(Field(climbStart, "dogRow"), 1);
    EXPECT_EQ(Field(climbStart, "dogPose"), 4);
    EXPECT_EQ(Field(climbStart, "tick") - Field(run.trace[0], "tick"), 2511);
    EXPECT_EQ(Field(climbStart, "score"), 12);
    for (int step = 1; step <= 9; ++step) {
        ASSERT_EQ(Field(run.trace[81 + step], "dogY"), 185 - 2 * step);
        ASSERT_EQ(Field(run.trace[81 + step], "dogX"), 161);
    }
    const std::string& standing = run.trace[91];
    EXPECT_EQ(Field(standing, "dogX"), 161);
    EXPECT_EQ(Field(standing, "dogY"), 167);
    EXPECT_EQ(Field(standing, "dogRow"), 1);
    EXPECT_EQ(Field(standing, "dogPose"), 0);  // facing left along row 1
    EXPECT_EQ(Field(standing, "dogMotion"), 0);
    EXPECT_EQ(Field(standing, "rowStartTick"), Field(standing, "tick"));
}

// Left at the start end of row 0 leads nowhere: the dog turns to face left
// and stands, and nothing is scored.
TEST_F(PlayRunTest, LeftAtTheStartStopsTheDogAtOnceFacingLeft)
{
    runner::Run run = runner::RunGame(folder, std::string(kStartGame) + "1 down left\n", "--frames 20");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(run.trace.size(), 20u);
    EXPECT_EQ(Field(run.trace[1], "dogMotion"), -1);
    for (int frame = 2; frame < 20; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        EXPECT_EQ(Field(run.trace[frame], "dogX"), 3);
        EXPECT_EQ(Field(run.trace[frame], "dogPose"), 0);
        EXPECT_EQ(Field(run.trace[frame], "dogRow"), 0);
        EXPECT_EQ(Field(run.trace[frame], "score"), 0);
    }
}

TEST_F(PlayRunTest, ADuringPlayReturnsToTheMenuWithTheStateKept)
{
    runner::Run run =
        runner::RunGame(folder, std::string(kStartGame) + "1 down right\n30 down a\n31 up a\n", "--frames 40");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Field(run.trace[29], "screen"), 0);
    EXPECT_EQ(Field(run.trace[30], "screen"), 2);
    for (const char* name : {"dogX", "dogY", "dogRow", "score", "lives", "stage", "dogMotion"})
        EXPECT_EQ(Field(run.trace[30], name), Field(run.trace[39], name)) << name;
    EXPECT_EQ(RawField(run.trace[31], "spiderY"), RawField(run.trace[39], "spiderY"));
    EXPECT_EQ(Field(run.trace[39], "screen"), 2);
}

TEST_F(PlayRunTest, ADogStandingAtTheStartIsNeverCaught)
{
    runner::Run run = runner::RunGame(folder, kStartGame, "--frames 3000");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(run.trace.size(), 3000u);
    for (size_t frame = 1; frame < run.trace.size(); ++frame) {
        ASSERT_EQ(Field(run.trace[frame], "dogCaught"), 0) << "frame " << frame;
        ASSERT_EQ(Field(run.trace[frame], "dogX"), 3);
        ASSERT_EQ(Field(run.trace[frame], "dogY"), 185);
        ASSERT_EQ(Field(run.trace[frame], "lives"), 3);
    }
}

// Walks the dog back and forth in the middle of its row, changing direction
// every 40 frames from firstFrame on, until lastFrame.
std::string PaceBackAndForth(int firstFrame, int lastFrame, bool startLeft)
{
    std::string script;
    bool left = startLeft;
    for (int frame = firstFrame; frame < lastFrame; frame += 40, left = !left) {
        script += std::to_string(frame) + (left ? " up right\n" : " up left\n");
        script += std::to_string(frame) + (left ? " down left\n" : " down right\n");
    }
    script += std::to_string(lastFrame) + " up left\n" + std::to_string(lastFrame) + " up right\n";
    return script;
}

TEST_F(PlayRunTest, LosingEveryLifeWithoutPointsEndsOnTheTable)
{
    // On row 0 the dog paces between column 3 and the middle, never climbing.
    runner::Run run = runner::RunGame(folder, std::string(kStartGame) + PaceBackAndForth(1, 9000, false),
                                      "--frames 9000 --shot 8999:" + folder + "/table.png");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    int gameOver = -1;
    int catches = 0;
    for (size_t frame = 1; frame < run.trace.size() && gameOver < 0; ++frame) {
        if (Field(run.trace[frame], "dogCaught") == 1 && Field(run.trace[frame - 1], "dogCaught") == 0) {
            ++catches;
            EXPECT_NE(RawField(run.trace[frame], "sounds").find("die"), std::string::npos);
        }
        if (Field(run.trace[frame], "screen") != 0) gameOver = static_cast<int>(frame);
    }
    ASSERT_GT(gameOver, 0) << "the game never ended";
    EXPECT_EQ(catches, 4);  // three spare lives and the last one
    const std::string& last = run.trace[gameOver];
    EXPECT_EQ(Field(last, "lives"), -1);
    EXPECT_EQ(Field(last, "score"), 0);
    EXPECT_EQ(Field(last, "screen"), 1);  // 0 does not beat the tenth entry (10)
    EXPECT_EQ(Field(last, "showYourScore"), 1);
    EXPECT_EQ(Field(last, "dogX"), 3);  // put back at the start of row 0
    EXPECT_EQ(Field(run.trace.back(), "screen"), 1);
}

}  // namespace
