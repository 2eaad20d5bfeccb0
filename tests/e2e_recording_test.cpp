// Recorded games through the headless runner: the header's start tick and
// starting table (held in memory, the data folder untouched), the frame
// hashes checked as the run passes them, and a run that ends too soon.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>

#include "platform/common/recording.h"
#include "runner_harness.h"

namespace {

using runner::Field;

class RecordingRunTest : public ::testing::Test {
protected:
    std::string folder;
    void SetUp() override { folder = runner::MakeDataFolder(); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string Header(uint32_t startTick, int tableScore)
    {
        std::array<uint8_t, kRecordedTableBytes> table{};
        for (int entry = 0; entry < 10; ++entry) {
            std::memcpy(&table[20 * entry], "Rec", 3);
            std::memcpy(&table[20 * entry + 12], &tableScore, 4);  // the score, little-endian
        }
        return RecordingHeaderLines("test", startTick, table.data());
    }
};

// A game paced on row 1 until the spiders have taken every life.
std::string GameToTheEnd()
{
    std::string play = "0 down start\n1 up start\n1 down right\n85 up right\n";
    for (int frame = 100, left = 1; frame < 9000; frame += 40, left = !left)
        play += std::to_string(frame) + (left ? " up right\n" : " up left\n") + std::to_string(frame) +
                (left ? " down left\n" : " down right\n");
    return play;
}

long ScreenAfterTheGame(const runner::Run& run)
{
    for (size_t frame = 10; frame < run.trace.size(); ++frame)
        if (Field(run.trace[frame], "screen") != 0) return Field(run.trace[frame], "screen");
    return -1;
}

TEST_F(RecordingRunTest, TheHeaderSetsTheStartTickUnlessTheCommandLineDoes)
{
    const std::string script = Header(555555, 0) + "# frames-run 3\n";
    runner::Run run = runner::RunGame(folder, script, "");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(run.trace.size(), 3u);  // the recording's length, no --frames needed
    EXPECT_EQ(Field(run.trace[0], "tick"), 555555);
    EXPECT_EQ(Field(run.trace[2], "tick"), 555555 + 62);

    run = runner::RunGame(folder, script, "--start-tick 200000");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Field(run.trace[0], "tick"), 200000);
}

TEST_F(RecordingRunTest, TheRecordedTableIsPlayedAgainstAndNeverSaved)
{
    // Against a table of 30000-point scores the game ends on the table, not
    // on the name keyboard the built-in table would give.
    const std::string game = GameToTheEnd();
    runner::Run plain = runner::RunGame(folder, game, "--frames 9000");
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    ASSERT_EQ(ScreenAfterTheGame(plain), 3);
    std::filesystem::remove(folder + "/Graph/highscore.dat");
    int nameFrame = -1;
    for (size_t frame = 10; frame < plain.trace.size() && nameFrame < 0; ++frame)
        if (Field(plain.trace[frame], "screen") == 3) nameFrame = static_cast<int>(frame);

    runner::Run high =
        runner::RunGame(folder, Header(100000, 30000) + game, "--frames " + std::to_string(nameFrame + 5));
    ASSERT_EQ(high.exitCode, 0) << high.output;
    EXPECT_EQ(ScreenAfterTheGame(high), 1);

    // Against a table of zeroes the new score is typed and confirmed (A),
    // and saving it touches no file.
    std::string typed = Header(100000, 0) + game;
    typed += std::to_string(nameFrame + 5) + " down a\n" + std::to_string(nameFrame + 6) + " up a\n";
    runner::Run saved = runner::RunGame(folder, typed, "--frames " + std::to_string(nameFrame + 20));
    ASSERT_EQ(saved.exitCode, 0) << saved.output;
    EXPECT_EQ(Field(saved.trace[nameFrame + 10], "screen"), 1);
    EXPECT_EQ(Field(saved.trace[nameFrame + 10], "showYourScore"), 1);
    EXPECT_FALSE(std::filesystem::exists(folder + "/Graph/highscore.dat"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/user-data"));
}

TEST_F(RecordingRunTest, AFrameThatDiffersStopsTheRunNamingIt)
{
    const std::string keys = "0 down start\n1 up start\n40 down left\n";
    runner::Run probe = runner::RunGame(folder, Header(100000, 0) + keys, "--frames 600");
    ASSERT_EQ(probe.exitCode, 0) << probe.output;
    std::string recording = Header(100000, 0) + keys;
    for (long frame : {0L, 256L, 512L})
        recording += RecordingHashLine(frame, static_cast<uint32_t>(Field(probe.trace[frame], "frameHash")));
    recording += RecordingFramesRunLine(600);

    runner::Run good = runner::RunGame(folder, recording, "");
    EXPECT_EQ(good.exitCode, 0) << good.output;
    EXPECT_EQ(good.trace.size(), 600u);

    // One changed digit of the hash at 256, then a changed key: each is
    // caught at the first hash line it spoils.
    std::string tampered = recording;
    const std::string hash256 = std::to_string(Field(probe.trace[256], "frameHash"));
    const size_t at = tampered.find("# frame 256 hash " + hash256) + 17;
    tampered[at] = tampered[at] == '1' ? '2' : '1';
    runner::Run bad = runner::RunGame(folder, tampered, "");
    EXPECT_EQ(bad.exitCode, 3) << bad.output;
    EXPECT_NE(bad.output.find("frame 256 differs from the recording"), std::string::npos) << bad.output;
    EXPECT_EQ(bad.trace.size(), 257u);  // no frame after it

    std::string otherKey = recording;
    otherKey.replace(otherKey.find("40 down left"), 12, "40 down right");
    runner::Run moved = runner::RunGame(folder, otherKey, "");
    EXPECT_EQ(moved.exitCode, 3) << moved.output;
    EXPECT_NE(moved.output.find("frame 256 differs"), std::string::npos) << moved.output;
}

TEST_F(RecordingRunTest, AGameThatEndsBeforeTheRecordingDoesIsCaught)
{
    // The recording goes on to frame 256, but an early close ends the game.
    const std::string recording = Header(100000, 0) + "100 close\n" + RecordingHashLine(256, 1);
    runner::Run run = runner::RunGame(folder, recording, "");
    EXPECT_EQ(run.exitCode, 3) << run.output;
    EXPECT_NE(run.output.find("the game ended after 100 frames, the recording goes on to frame 256"), std::string::npos)
        << run.output;
}

}  // namespace
