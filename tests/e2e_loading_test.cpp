// Start-up through the headless runner: the loading screen, the way to the
// menu with data files missing, and the runner's own arguments.
#include <gtest/gtest.h>

#include <filesystem>

#include "runner_harness.h"

namespace {

using runner::Field;

class LoadingRunTest : public ::testing::Test {
protected:
    std::string folder;
    void TearDown() override { std::filesystem::remove_all(folder); }
};

TEST_F(LoadingRunTest, LoadingTextOnBlackThenTheMenu)
{
    folder = runner::MakeDataFolder();
    runner::Run run = runner::RunGame(folder, "", "--frames 2 --shot -1:" + folder + "/loading.png");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<uint8_t> rgb = runner::ReadRunnerPng(folder + "/loading.png");
    ASSERT_EQ(rgb.size(), 176u * 220 * 3);
    // "LOADING.." is nine 16 x 20 glyphs at (16, 100), with a one-pixel shadow.
    int lit = 0;
    for (int y = 0; y < 220; ++y)
        for (int x = 0; x < 176; ++x) {
            const uint8_t* p = &rgb[(y * 176 + x) * 3];
            bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
            bool inText = x >= 16 && x < 16 + 9 * 16 + 1 && y >= 100 && y < 121;
            if (!inText) {
                ASSERT_TRUE(black) << "pixel " << x << "," << y;
            }
            lit += !black;
        }
    EXPECT_GT(lit, 9 * 40);
    EXPECT_EQ(Field(run.trace[0], "screen"), 2);
    EXPECT_EQ(Field(run.trace[0], "menuItem"), 0);
    EXPECT_EQ(Field(run.trace[0], "chasePosition"), 2);
}

TEST_F(LoadingRunTest, MissingGraphFolderStillReachesTheMenuAndCreatesNothing)
{
    folder = runner::MakeDataFolder(false, true);
    runner::Run run = runner::RunGame(folder, "", "--frames 3");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(run.trace.size(), 3u);
    EXPECT_EQ(Field(run.trace[2], "screen"), 2);
    EXPECT_FALSE(std::filesystem::exists(folder + "/Graph"));
}

TEST_F(LoadingRunTest, MissingFilesAreCreatedEmptyInTheirFolders)
{
    folder = runner::MakeDataFolder(false, false);
    std::filesystem::create_directory(folder + "/Graph");
    std::filesystem::create_directory(folder + "/Sound");
    runner::Run run = runner::RunGame(folder, "", "--frames 1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : {"Graph/font.tga", "Graph/Antique.fnt", "Graph/back1.tga", "Graph/exit.tga",
                             "Graph/highscore.dat", "Sound/Bark.wav", "Sound/Dogdie.wav"}) {
        ASSERT_TRUE(std::filesystem::exists(folder + "/" + name)) << name;
        EXPECT_EQ(std::filesystem::file_size(folder + "/" + name), 0u) << name;
    }
}

TEST_F(LoadingRunTest, SameRunSameFrames)
{
    folder = runner::MakeDataFolder();
    std::string keys = "0 down start\n1 up start\n3 down right\n";
    runner::Run first = runner::RunGame(folder, keys, "--frames 60");
    runner::Run second = runner::RunGame(folder, keys, "--frames 60");
    ASSERT_EQ(first.trace.size(), 60u);
    EXPECT_EQ(first.trace, second.trace);
    runner::Run otherStart = runner::RunGame(folder, keys, "--frames 60 --start-tick 2000000000");
    EXPECT_EQ(Field(otherStart.trace[0], "tick"), 2000000000L);
    EXPECT_EQ(Field(otherStart.trace[59], "tick"), 2000000000L + 59 * 31);
    // Half the counter's range or more ahead of the frame timer's 0 reads as
    // a negative time: the first frame then waits for the counter to wrap.
    runner::Run late = runner::RunGame(folder, keys, "--frames 3 --start-tick 4294967000");
    EXPECT_EQ(Field(late.trace[0], "tick"), 31);
    EXPECT_EQ(Field(late.trace[2], "tick"), 93);
}

TEST_F(LoadingRunTest, BadArgumentsAndScriptsExitTwoAndRunNothing)
{
    folder = runner::MakeDataFolder(false, false);
    struct Case {
        const char* keys;
        const char* arguments;
        const char* message;
    } cases[] = {
        {"", "--frames -3", "--frames"},
        {"", "--frames", "missing value"},
        {"", "--shot 3", "--shot"},
        {"", "--start-tick 99999999999", "--start-tick"},
        {"", "--colour red", "unknown option"},
        {"0 down a\n1 jump a\n", "--frames 5", "line 2"},
    };
    for (const Case& c : cases) {
        runner::Run run = runner::RunGame(folder, c.keys, c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("frames="), std::string::npos) << run.output;
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/Graph"));
}

TEST_F(LoadingRunTest, CloseInTheScriptEndsTheRunCleanly)
{
    folder = runner::MakeDataFolder();
    runner::Run run = runner::RunGame(folder, "4 close\n", "");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.trace.size(), 4u);
    EXPECT_NE(run.output.find("frames=4 "), std::string::npos) << run.output;
}

}  // namespace
