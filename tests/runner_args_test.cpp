// The headless runner's command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner_args.h"

namespace {

// Parses the words after the program's name.
bool Parse(std::vector<std::string> words, RunnerSettings& settings, std::string& problem)
{
    // The first entry fills the program name's place, as in main. The pointers borrow the text of
    // words, which lives until the return, and no null pointer ends the list, so the count alone
    // bounds it.
    std::vector<const char*> argv{"pelkodog-headless"};
    for (const std::string& word : words) argv.push_back(word.c_str());
    return ParseRunnerArgs(static_cast<int>(argv.size()), argv.data(), settings, problem);
}

// Presets dataDir both times, to show that --data replaces the caller's folder and that an empty
// command line leaves it alone.
TEST(RunnerArgsTest, EveryOptionSetsItsValue)
{
    RunnerSettings settings;
    settings.dataDir = "/opt/game";
    std::string problem;
    // Several values sit on an edge: 4294967295 is the largest 32-bit tick and -1 the lowest frame
    // for a shot. Only the first colon splits a shot, so "7:b:c.png" means frame 7 and file
    // "b:c.png". A repeated --shot adds to the list in the order given.
    ASSERT_TRUE(Parse({"--keys", "k.txt", "--frames", "40", "--start-tick", "4294967295", "--shot", "-1:a.png",
                       "--shot", "7:b:c.png", "--trace", "t.jsonl", "--data", "/srv/data"},
                      settings, problem))
        << problem;
    EXPECT_EQ(settings.dataDir, "/srv/data");
    EXPECT_EQ(settings.keysPath, "k.txt");
    EXPECT_EQ(settings.frameLimit, 40);
    EXPECT_EQ(settings.startTick, 4294967295u);
    ASSERT_EQ(settings.shots.size(), 2u);
    EXPECT_EQ(settings.shots[0].frame, -1);
    EXPECT_EQ(settings.shots[1].path, "b:c.png");
    EXPECT_EQ(settings.tracePath, "t.jsonl");

    RunnerSettings defaults;
    defaults.dataDir = "/opt/game";
    ASSERT_TRUE(Parse({}, defaults, problem));
    EXPECT_EQ(defaults.dataDir, "/opt/game");
    // No limit given reads as -1, a value --frames itself refuses, so it can't be confused with a
    // given limit such as 0.
    EXPECT_EQ(defaults.frameLimit, -1);
    EXPECT_EQ(defaults.startTick, 100000u);
}

// Compares the whole problem text, so a change of wording in the parser must be repeated here. An
// unknown option is reported as such whether or not a value follows it, and valid pairs before it
// don't hide it.
TEST(RunnerArgsTest, EachBadCommandLineHasItsOwnProblem)
{
    struct Case {
        std::vector<std::string> words;
        // A long word is cut to 60 characters before the dots: the two dashes and 58 of the 5000
        // x's. Numbers must be used up whole, so "3x" fails, and 4294967296 is one past the
        // largest tick.
        std::string problem;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--frames", "3", "--bogus"}, "unknown option --bogus"},
        {{"--bogus", "x"}, "unknown option --bogus"},
        {{"-frames", "3"}, "unknown option -frames"},
        // Words of the command line are quoted short, every control byte escaped.
        {{"--bogus\x1b[2J\x07"}, "unknown option --bogus\\x1b[2J\\x07"},
        {{"--" + std::string(5000, 'x')}, "unknown option --" + std::string(58, 'x') + "..."},
        {{"--frames"}, "missing value after --frames"},
        {{"--keys", "/"}, "--keys names a folder, not a key script: /"},
        {{"--keys", "."}, "--keys names a folder, not a key script: ."},
        {{"--keys", ""}, "--keys takes a file name"},
        {{"--trace", ""}, "--trace takes a file name"},
        {{"--data", ""}, "--data takes a folder name"},
        {{"--frames", "-3"}, "--frames takes a whole number >= 0"},
        {{"--frames", "3x"}, "--frames takes a whole number >= 0"},
        {{"--start-tick", "4294967296"}, "--start-tick takes 0 to 4294967295"},
        {{"--shot", "3"}, "--shot takes FRAME:FILE.png with FRAME -1 or more"},
        {{"--shot", "3:"}, "--shot takes FRAME:FILE.png with FRAME -1 or more"},
        {{"--shot", "-2:a.png"}, "--shot takes FRAME:FILE.png with FRAME -1 or more"},
    };
    for (const Case& c : cases) {
        RunnerSettings settings;
        std::string problem;
        // The expected problem is printed on failure to tell which case of the table was wrongly
        // accepted.
        EXPECT_FALSE(Parse(c.words, settings, problem)) << c.problem;
        EXPECT_EQ(problem, c.problem);
    }
}

}  // namespace
