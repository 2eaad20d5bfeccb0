// Recorded games through the headless runner: the header's start tick and
// starting table (held in memory, the data folder untouched), the frame
// hashes checked as the run passes them, and a run that ends too soon.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>

#include "hostile_files.h"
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

// A recording of other rules is refused by name before a frame runs; the same
// game naming this program's rules plays to its end.
TEST_F(RecordingRunTest, ARecordingOfOtherRulesIsRefusedByNameBeforeAFrameRuns)
{
    const std::string game = "0 down start\n1 up start\n60 close\n";
    const std::string own = Header(100000, 0) + game;
    ASSERT_NE(own.find("# behaviour " + std::to_string(kGameBehaviour) + "\n"), std::string::npos) << own;
    runner::Run run = runner::RunGame(folder, own, "--frames 100");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.trace.size(), 60u);

    std::filesystem::remove(folder + "/trace.jsonl");
    std::string other = own;
    other.replace(other.find("# behaviour "), std::string("# behaviour 1").size(),
                  "# behaviour " + std::to_string(kGameBehaviour + 1));
    runner::Run refused = runner::RunGame(folder, other, "--frames 100");
    EXPECT_EQ(refused.exitCode, 2) << refused.output;
    EXPECT_NE(
        refused.output.find("recorded by a version with other rules (behaviour " + std::to_string(kGameBehaviour + 1) +
                            "; this game plays behaviour " + std::to_string(kGameBehaviour) + ")"),
        std::string::npos)
        << refused.output;
    EXPECT_TRUE(refused.trace.empty());
}

// A frame with more key messages than the window's queue takes: the runner
// stops there and says so, as a replay in the window does, instead of
// playing on with other keys than the script holds.
TEST_F(RecordingRunTest, AFrameWithMoreKeysThanTheQueueTakesStopsTheRun)
{
    std::string crowded = "0 down start\n1 up start\n";
    for (int i = 0; i < 150; ++i) crowded += "5 down left\n5 up left\n";
    runner::Run run = runner::RunGame(folder, crowded + "40 close\n", "--frames 100");
    EXPECT_EQ(run.exitCode, 3) << run.output;
    EXPECT_NE(run.output.find("frame 5 holds more key messages than the window's queue takes"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.trace.size(), 5u) << "frame 5 never runs";

    std::filesystem::remove(folder + "/trace.jsonl");
    std::string fits = "0 down start\n1 up start\n";
    for (int i = 0; i < 124; ++i) fits += "5 down left\n5 up left\n";
    runner::Run fitting = runner::RunGame(folder, fits + "40 close\n", "--frames 100");
    EXPECT_EQ(fitting.exitCode, 0) << fitting.output;
    EXPECT_EQ(fitting.trace.size(), 40u);
}

// Runs the runner with arguments (its keys from wherever they say), after
// the command asUser when given, killed after 5 s: its output and exit
// status (137 when it was killed).
runner::Run RunBounded(const std::string& folder, const std::string& arguments, const std::string& asUser = "")
{
    runner::Run run;
    const std::string command = "HOME=" + runner::Quote(folder + "/user-home") +
                                " XDG_DATA_HOME=" + runner::Quote(folder + "/user-data") + " timeout -s KILL 5 " +
                                asUser + runner::Quote(PELKO_HEADLESS_PATH) + " --data " + runner::Quote(folder) + " " +
                                arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST_F(RecordingRunTest, AKeyScriptThatIsNoRegularFileIsRefusedAtOnce)
{
    const std::string hostileFolder = folder + "/hostile";
    std::filesystem::create_directory(hostileFolder);
    hostile::MakeEntries(hostileFolder);
    for (const hostile::Entry& entry : hostile::Entries()) {
        if (std::string(entry.name) == "unreadable" && geteuid() == 0) continue;  // root reads it; tried below
        const std::string file = hostileFolder + "/" + entry.name;
        const runner::Run run = RunBounded(folder, "--keys " + runner::Quote(file));
        EXPECT_EQ(run.exitCode, 2) << entry.name << " (137: it blocked or ran on): " << run.output;
        if (std::string(entry.name) == "folder") continue;  // the command line names it first
        EXPECT_NE(run.output.find(file + ": cannot read the key script: " + entry.reason), std::string::npos)
            << entry.name << ": " << run.output;
    }
    if (geteuid() == 0) {
        // As root the mode does not bind; the runner runs as nobody instead.
        chmod(folder.c_str(), 0755);
        const runner::Run run = RunBounded(folder, "--keys " + runner::Quote(hostileFolder + "/unreadable"),
                                           "setpriv --reuid=65534 --regid=65534 --clear-groups ");
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find("unreadable: cannot read the key script: Permission denied"), std::string::npos)
            << run.output;
    }
    hostile::RemoveEntries(hostileFolder);
}

TEST_F(RecordingRunTest, FrameNumbersBeyondWhatTheFileCanMeanAreRefused)
{
    // 26 bytes that once kept the runner busy for about 30 hours.
    for (const char* script : {"# frame 1000000000 hash 1\n", "0 down start\n999999999 close\n"}) {
        std::ofstream(folder + "/far.keys") << script;
        const runner::Run run = RunBounded(folder, "--keys " + runner::Quote(folder + "/far.keys"));
        EXPECT_EQ(run.exitCode, 2) << script << run.output;
        EXPECT_NE(run.output.find("frames past the frame before it"), std::string::npos) << run.output;
    }
}

TEST_F(RecordingRunTest, ARecordingCutShortReplaysUpToItsLastWholeLineAndSaysSo)
{
    runner::Run probe = runner::RunGame(folder, Header(100000, 0) + "0 down start\n1 up start\n", "--frames 300");
    ASSERT_EQ(probe.trace.size(), 300u);
    std::string recording = Header(100000, 0) + "0 down start\n" +
                            RecordingHashLine(0, static_cast<uint32_t>(Field(probe.trace[0], "frameHash"))) +
                            "1 up start\n" +
                            RecordingHashLine(256, static_cast<uint32_t>(Field(probe.trace[256], "frameHash")));
    // Torn in the middle of the next hash line, as a full disk leaves it.
    const long tornLine = std::count(recording.begin(), recording.end(), '\n') + 1;
    recording += "# frame 290 hash 1";
    runner::Run run = runner::RunGame(folder, recording, "");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("keys.txt: the recording was cut short (line " + std::to_string(tornLine) + " is torn"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.trace.size(), 257u) << "up to the last frame its whole lines name";
}

TEST(RunnerHelp, HelpPrintsTheUsageAndExitsZero)
{
    for (const char* option : {"--help", "-h"}) {
        FILE* pipe = popen((runner::Quote(PELKO_HEADLESS_PATH) + " " + option + " 2>&1").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
        const int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        EXPECT_EQ(output.compare(0, 32, "usage: pelkodog-headless [--data"), 0) << output;
        for (const char* named : {"--keys FILE", "--frames N", "--trace FILE", "--help", "Exit status"})
            EXPECT_NE(output.find(named), std::string::npos) << named;
    }
}

}  // namespace
