// Start-up through the headless runner: the loading screen with the built
// data files, the same run giving the same frames, and the runner's own arguments.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>

#include "runner_harness.h"

namespace {

using runner::Field;

// Each test makes its own data folder as its first step, and all the runs within that test share
// it. TearDown deletes it with everything the runs wrote, also when an ASSERT leaves the test
// early.
class LoadingRunTest : public ::testing::Test {
protected:
    std::string folder;
    void TearDown() override { std::filesystem::remove_all(folder); }
};

// The loading screen's exact frame and the missing-file cases are the
// asset tests'; here the built data files: the built font shows the text
// inside its nine boxes, and the first frame is the menu's.
TEST_F(LoadingRunTest, TheBuiltFontShowsLoadingThenTheMenu)
{
    folder = runner::MakeDataFolder();
    // Shot frame -1 is the loading screen, drawn before frame 0, so it adds no line to the trace:
    // two frames still give two lines below.
    runner::Run run = runner::RunGame(folder, "", "--frames 2 --shot -1:" + folder + "/loading.png");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<uint8_t> rgb = runner::ReadRunnerPng(folder + "/loading.png");
    // An ASSERT, because the loop below indexes the buffer by these dimensions: three bytes a
    // pixel, row by row from the top.
    ASSERT_EQ(rgb.size(), 176u * 220 * 3);
    // "LOADING.." is nine 16 x 20 glyphs at (16, 100), with a one-pixel shadow.
    int lit = 0;
    int litOutside = 0;
    for (int y = 0; y < 220; ++y)
        for (int x = 0; x < 176; ++x) {
            const uint8_t* p = &rgb[(y * 176 + x) * 3];
            const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
            // The box is x 16 to 160 and y 100 to 120: nine glyphs of 16 and one of 20, each side
            // one pixel longer for the shadow.
            const bool inText = x >= 16 && x < 16 + 9 * 16 + 1 && y >= 100 && y < 121;
            (inText ? lit : litOutside) += !black;
        }
    // An average of over 40 lit pixels a glyph, 360 in all, so a blank or barely drawn text fails.
    EXPECT_GT(lit, 9 * 40);
    EXPECT_EQ(litOutside, 0);
    ASSERT_EQ(run.trace.size(), 2u);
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
    // Even the high-score file, which a run does create when Graph/ exists, must not bring the
    // folder into being.
    EXPECT_FALSE(std::filesystem::exists(folder + "/Graph"));
}

TEST_F(LoadingRunTest, MissingDataFilesAreNamedOnceAndNeverCreated)
{
    // The folders are made empty by hand: with a folder missing altogether, the runner names the
    // folder and not the files in it.
    folder = runner::MakeDataFolder(false, false);
    std::filesystem::create_directory(folder + "/Graph");
    std::filesystem::create_directory(folder + "/Sound");
    runner::Run run = runner::RunGame(folder, "", "--frames 3");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Field(run.trace[2], "screen"), 2);
    // Only the high-score file keeps its open-always rule.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) left.push_back(std::filesystem::relative(entry.path(), folder).string());
    // Directory iteration has no fixed order, so the paths are sorted before the comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Graph/highscore.dat", "keys.txt", "trace.jsonl"}));
    EXPECT_EQ(std::filesystem::file_size(folder + "/Graph/highscore.dat"), 0u);
    for (const char* name : {"Graph/font.tga", "Graph/Antique.fnt", "Graph/dogLeft1.tga", "Graph/back1.tga",
                             "Graph/exit.tga", "Sound/Bark.wav", "Sound/Click.wav", "Sound/Dogdie.wav"}) {
        const std::string line = "pelkodog: cannot read " + folder + "/" + name + ": No such file or directory\n";
        const size_t at = run.output.find(line);
        EXPECT_NE(at, std::string::npos) << name << "\n" << run.output;
        // If the line was not found at all, at + 1 wraps round to 0 and this search finds nothing
        // either, so only the check above fails.
        EXPECT_EQ(run.output.find(line, at + 1), std::string::npos) << name << " named twice";
    }
    // A missing high-score table is an ordinary first start and gets no message.
    EXPECT_EQ(run.output.find("highscore.dat"), std::string::npos) << run.output;
}

TEST_F(LoadingRunTest, SameRunSameFrames)
{
    folder = runner::MakeDataFolder();
    std::string keys = "0 down start\n1 up start\n3 down right\n";
    runner::Run first = runner::RunGame(folder, keys, "--frames 60");
    runner::Run second = runner::RunGame(folder, keys, "--frames 60");
    ASSERT_EQ(first.trace.size(), 60u);
    // Whole trace lines are compared, ticks and frame hashes included. Both runs use the same
    // folder, so nothing the first leaves there may change the second.
    EXPECT_EQ(first.trace, second.trace);
    runner::Run otherStart = runner::RunGame(folder, keys, "--frames 60 --start-tick 2000000000");
    EXPECT_EQ(Field(otherStart.trace[0], "tick"), 2000000000L);
    // Each frame adds 31 ms, so frame 59 is 1,829 ms after frame 0.
    EXPECT_EQ(Field(otherStart.trace[59], "tick"), 2000000000L + 59 * 31);
    // Half the counter's range or more ahead of the frame timer's 0 reads as
    // a negative time: the first frame then waits for the counter to wrap.
    runner::Run late = runner::RunGame(folder, keys, "--frames 3 --start-tick 4294967000");
    // 4294967000 is 296 short of the wrap at 2^32. The first frame lands on 31, one frame after
    // the timer's 0; plain steps of 31 from the start tick would have given 14.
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
        {"", "--frames 5 --bogus", "unknown option --bogus"},
        {"", "--keys /", "--keys names a folder"},
        {"0 down a\n1 jump a\n", "--frames 5", "line 2"},
    };
    // The last case has a good first line and a bad second one: the script is checked whole before
    // a frame runs.
    for (const Case& c : cases) {
        runner::Run run = runner::RunGame(folder, c.keys, c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // "frames=" belongs to the summary of a finished run, so its absence shows that no game
        // was played.
        EXPECT_EQ(run.output.find("frames="), std::string::npos) << run.output;
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/Graph"));
}

TEST_F(LoadingRunTest, CloseInTheScriptEndsTheRunCleanly)
{
    folder = runner::MakeDataFolder();
    runner::Run run = runner::RunGame(folder, "4 close\n", "");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Close at frame 4 comes before that frame runs, leaving frames 0 to 3. No --frames is given,
    // so the script alone ends the run.
    EXPECT_EQ(run.trace.size(), 4u);
    // The space after the 4 keeps a count such as 40 from matching.
    EXPECT_NE(run.output.find("frames=4 "), std::string::npos) << run.output;
}

}  // namespace
