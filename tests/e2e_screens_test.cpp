// The screens through the headless runner: the menu's keys and items, the
// table and help pages, and a new high score typed on the name keyboard,
// saved to highscore.dat and shown again by a second run.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "runner_harness.h"

namespace {

using runner::Field;
using runner::RawField;

class ScreensRunTest : public ::testing::Test {
protected:
    std::string folder;
    void SetUp() override { folder = runner::MakeDataFolder(); }
    void TearDown() override { std::filesystem::remove_all(folder); }
};

// A press seen by frame F's screen: the key goes down before frame F and up
// before the next one (down and up in one pump would be a lost tap).
std::string Press(int frame, const char* key)
{
    return std::to_string(frame) + " down " + key + "\n" + std::to_string(frame + 1) + " up " + key + "\n";
}

// A release seen by frame F's screen.
std::string Release(int frame, const char* key)
{
    return std::to_string(frame - 1) + " down " + key + "\n" + std::to_string(frame) + " up " + key + "\n";
}

int CountClicks(const std::string& sounds)
{
    int clicks = 0;
    for (size_t at = sounds.find("click"); at != std::string::npos; at = sounds.find("click", at + 1)) ++clicks;
    return clicks;
}

TEST_F(ScreensRunTest, MenuMovesOnReleaseWithoutWrapping)
{
    const std::string script = Release(1, "up")                                  // Up at PLAY GAME: nothing
                               + Release(2, "down")                              // item 1
                               + "3 down down\n"                                 // holding does not move
                               + "4 up down\n"                                   // the release does: item 2
                               + "4 down up\n4 down down\n5 up up\n5 up down\n"  // both: Up, then Down
                               + Release(6, "down")                              // EXIT
                               + Release(7, "down")                              // Down at EXIT: nothing
                               + Press(8, "a") + Press(8, "b");                  // A and B do nothing here
    const struct {
        long item;
        int clicks;
    } expected[] = {{0, 0}, {0, 0}, {1, 1}, {1, 0}, {2, 1}, {2, 2}, {3, 1}, {3, 0}, {3, 0}, {3, 0}};
    runner::Run run = runner::RunGame(folder, script, "--frames 10");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(run.trace.size(), 10u);
    for (int frame = 0; frame < 10; ++frame) {
        const std::string& line = run.trace[frame];
        EXPECT_EQ(Field(line, "menuItem"), expected[frame].item) << "frame " << frame;
        EXPECT_EQ(CountClicks(RawField(line, "sounds")), expected[frame].clicks) << "frame " << frame;
        EXPECT_EQ(Field(line, "screen"), 2);
    }
    // Both releases at item 0: only Down takes effect.
    runner::Run fromTop = runner::RunGame(folder, "0 down up\n0 down down\n1 up up\n1 up down\n", "--frames 2");
    EXPECT_EQ(Field(fromTop.trace[1], "menuItem"), 1);
    EXPECT_EQ(RawField(fromTop.trace[1], "sounds"), "[\"click\"]");
}

TEST_F(ScreensRunTest, EachItemsStartAndTheWayBack)
{
    struct Case {
        int downs;         // releases of Down before Start
        long screen;       // the screen that follows
        const char* back;  // the key that returns, or nullptr
    } cases[] = {
        {0, 0, "a"}, {1, 1, "a"}, {1, 1, "b"}, {1, 1, "start"}, {2, 4, "a"}, {2, 4, "b"}, {2, 4, "start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "downs " << c.downs << " back " << c.back);
        std::string script;
        for (int i = 1; i <= c.downs; ++i) script += Release(i, "down");
        const int start = c.downs + 1;
        script += Press(start, "start");
        script += Press(start + 5, c.back);
        runner::Run run = runner::RunGame(folder, script, "--frames " + std::to_string(start + 8));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::string& chosen = run.trace[start];
        EXPECT_EQ(Field(chosen, "screen"), c.screen);
        EXPECT_EQ(RawField(chosen, "sounds"), "[\"bark\"]");
        EXPECT_EQ(Field(run.trace[start + 4], "screen"), c.screen);
        const std::string& back = run.trace[start + 5];
        EXPECT_EQ(Field(back, "screen"), 2);
        // Play leaves silently on A; the table and help bark.
        EXPECT_EQ(RawField(back, "sounds"), c.screen == 0 ? "[]" : "[\"bark\"]");
    }
}

TEST_F(ScreensRunTest, ExitEndsTheRunAfterOneMorePresentedFrame)
{
    runner::Run run =
        runner::RunGame(folder, Release(1, "down") + Release(2, "down") + Release(3, "down") + Press(4, "start"), "");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(run.trace.size(), 5u);
    EXPECT_EQ(Field(run.trace[4], "menuItem"), 3);
    EXPECT_EQ(Field(run.trace[4], "quitRequested"), 1);
    EXPECT_EQ(RawField(run.trace[4], "sounds"), "[\"bark\"]");
    EXPECT_NE(run.output.find("frames=5 "), std::string::npos) << run.output;
}

// Walks the name keyboard's highlight: one direction key held for one frame
// per move, then enough frames for the slide to end.
struct KeyboardScript {
    std::string text;
    int frame;
    void Push(const char* key, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            text += Press(frame, key);
            frame += 10;
        }
    }
};

TEST_F(ScreensRunTest, ANewHighScoreIsTypedSavedAndShownAgain)
{
    // A first run finds the frame in which the game ends: one climb for
    // points, then pacing on row 1 until the spiders have taken every life.
    std::string play = "0 down start\n1 up start\n1 down right\n85 up right\n";
    for (int frame = 100, left = 1; frame < 9000; frame += 40, left = !left)
        play += std::to_string(frame) + (left ? " up right\n" : " up left\n") + std::to_string(frame) +
                (left ? " down left\n" : " down right\n");
    runner::Run probe = runner::RunGame(folder, play, "--frames 9000");
    ASSERT_EQ(probe.exitCode, 0) << probe.output;
    int gameOver = -1;
    for (size_t frame = 1; frame < probe.trace.size(); ++frame)
        if (Field(probe.trace[frame], "screen") == 3) {
            gameOver = static_cast<int>(frame);
            break;
        }
    ASSERT_GT(gameOver, 0) << "no new high score in 9000 frames";
    const long finalScore = Field(probe.trace[gameOver], "score");
    // One climb's 12 points: above the built-in table's last entry (10).
    ASSERT_EQ(finalScore, 12);
    std::filesystem::remove(folder + "/Graph/highscore.dat");

    // The same game, and from its end the keys of the name keyboard.
    std::string script;
    std::istringstream lines(play);
    for (std::string line; std::getline(lines, line);)
        if (std::stol(line) <= gameOver) script += line + "\n";
    KeyboardScript keys{"", gameOver + 1};
    keys.text += std::to_string(gameOver + 1) + " up left\n" + std::to_string(gameOver + 1) + " up right\n";
    keys.frame += 5;
    keys.Push("down", 4);   // to Spc
    keys.Push("right", 2);  // to Shf
    keys.Push("start");     // shift on
    keys.Push("up", 2);     // row 2, column 4
    keys.Push("left", 2);   // "d"
    keys.Push("start");     // "D", shift off again
    keys.Push("up");        // row 1, column 2
    keys.Push("right", 6);  // "o"
    keys.Push("start");
    keys.Push("down");     // row 2, column 8
    keys.Push("left", 4);  // "g"
    keys.Push("start");
    keys.Push("down", 2);  // row 4, column 4 (Shf)
    keys.Push("right");    // Caps
    keys.Push("start");    // caps on
    keys.Push("up");       // row 3, column 6
    keys.Push("left", 6);  // "z"
    keys.Push("start");    // "Z"
    keys.Push("down");     // Spc
    keys.Push("right");    // Bk
    keys.Push("start");    // "Dog"
    keys.Push("a");        // confirmed
    int confirmed = keys.frame - 10;
    script += keys.text;
    runner::Run run = runner::RunGame(folder, script,
                                      "--frames " + std::to_string(confirmed + 5) + " --shot " +
                                          std::to_string(confirmed + 3) + ":" + folder + "/after.png");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(Field(run.trace[gameOver], "screen"), 3);
    EXPECT_EQ(RawField(run.trace[confirmed - 1], "nameBuffer"), "\"Dog\"");
    EXPECT_EQ(Field(run.trace[confirmed - 1], "capsOn"), 1);
    EXPECT_EQ(Field(run.trace[confirmed], "screen"), 1);
    EXPECT_EQ(RawField(run.trace[confirmed], "sounds"), "[\"bark\"]");
    EXPECT_EQ(Field(run.trace[confirmed + 3], "showYourScore"), 1);

    // The file: the built-in table's first nine records, then "Dog" with 12
    // in the last place, where the built-in 10 was.
    std::string saved = runner::ReadFile(folder + "/Graph/highscore.dat");
    ASSERT_EQ(saved.size(), 200u);
    const struct {
        const char* name;
        int32_t score;
    } table[10] = {{"Pelko-Dog", 100}, {"Pelko-Dog", 90}, {"Pelko-Dog", 80}, {"Pelko-Dog", 70}, {"Pelko-Dog", 60},
                   {"Pelko-Dog", 50},  {"Pelko-Dog", 40}, {"Pelko-Dog", 30}, {"Pelko-Dog", 20}, {"Dog", 12}};
    for (int entry = 0; entry < 10; ++entry) {
        SCOPED_TRACE(testing::Message() << "entry " << entry);
        const char* record = saved.data() + 20 * entry;
        char expectedName[12] = {};
        std::memcpy(expectedName, table[entry].name, std::strlen(table[entry].name));
        EXPECT_EQ(0, std::memcmp(record, expectedName, 12));
        const uint8_t* s = reinterpret_cast<const uint8_t*>(record + 12);
        EXPECT_EQ(int32_t(s[0] | s[1] << 8 | s[2] << 16 | uint32_t(s[3]) << 24), table[entry].score);
        EXPECT_EQ(0, std::memcmp(record + 16, "\0\0\0\0", 4));
    }

    // A second run on the same folder shows the saved table: rows 1 to 9 of
    // the table look the same as right after the entry.
    runner::Run again =
        runner::RunGame(folder, Release(1, "down") + Press(2, "start"), "--frames 5 --shot 4:" + folder + "/again.png");
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(Field(again.trace[4], "screen"), 1);
    std::vector<uint8_t> first = runner::ReadRunnerPng(folder + "/after.png");
    std::vector<uint8_t> second = runner::ReadRunnerPng(folder + "/again.png");
    ASSERT_EQ(first.size(), 176u * 220 * 3);
    ASSERT_EQ(second.size(), first.size());
    const size_t rowBytes = 176 * 3;
    EXPECT_EQ(0, std::memcmp(first.data() + 34 * rowBytes, second.data() + 34 * rowBytes, (178 - 34) * rowBytes));
    if (const char* keep = std::getenv("PELKO_KEEP_SHOTS")) {
        std::filesystem::copy_file(folder + "/after.png", std::string(keep) + "/table-after-entry.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace
