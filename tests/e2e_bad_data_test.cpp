// Bad data through the runner: every data file missing, empty, cut in half,
// one byte, random, ten times too long and random, a folder, a FIFO or a
// dangling link, and the data folders missing or not folders. Every case
// must reach the menu, go through all five screens (the name entry as far
// as the table read lets a score of 19 in) and exit 0, with its one line on
// stderr where the fault can be told.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "runner_harness.h"

namespace fs = std::filesystem;

namespace {

const char* const kDataFiles[] = {
    "Graph/font.tga",      "Graph/Antique.fnt",   "Sound/Bark.wav",   "Sound/Click.wav",  "Sound/Dogdie.wav",
    "Graph/dogLeft1.tga",  "Graph/dogLeft2.tga",  "Graph/dogUp1.tga", "Graph/dogUp2.tga", "Graph/pelko1.tga",
    "Graph/pelko2.tga",    "Graph/pelko3.tga",    "Graph/pelko4.tga", "Graph/pelko5.tga", "Graph/back1.tga",
    "Graph/backdrop1.tga", "Graph/PANEL1.TGA",    "Graph/step.tga",   "Graph/titel.tga",  "Graph/speaker.tga",
    "Graph/exit.tga",      "Graph/highscore.dat",
};

enum Damage { kMissing, kEmpty, kHalf, kOneByte, kRandom, kTenTimesRandom, kFolder, kFifo, kDanglingLink };
const char* const kDamageNames[] = {"missing",          "empty",  "half", "one_byte",     "random",
                                    "ten_times_random", "folder", "fifo", "dangling_link"};

// A key script that visits the table, the help page and play, where the
// dog climbs a row (score 19) and is caught until the game ends in the name
// entry; A confirms there, A leaves the table, and EXIT ends the run. With
// start tick 100031 the spiders' random numbers make it so.
std::string VisitEveryScreen()
{
    std::string keys;
    const auto press = [&](int frame, const char* key) {
        keys += std::to_string(frame) + " down " + key + "\n" + std::to_string(frame + 1) + " up " + key + "\n";
    };
    press(10, "down");
    press(14, "start");  // the table
    press(25, "a");
    press(30, "down");
    press(34, "start");  // help
    press(45, "b");
    press(50, "up");
    press(53, "up");
    press(56, "start");  // play
    bool right = true;
    for (int frame = 60; frame < 600; frame += 86, right = !right) {
        const char* key = right ? "right" : "left";
        keys += std::to_string(frame) + " down " + key + "\n" + std::to_string(frame + 85) + " up " + key + "\n";
    }
    press(630, "a");  // the name entry's OK, or the table when the score is not in
    press(645, "a");
    for (int frame = 660; frame < 680; frame += 4) press(frame, "down");
    press(690, "start");  // EXIT
    return keys;
}

const char kStartTick[] = "100031";
constexpr int kScoreOfTheRun = 19;

std::vector<uint8_t> RandomBytes(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    return bytes;
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The size of a file as the game's data holds it: the built files, and 200
// bytes for the high-score table (not among them).
size_t GoodSize(const std::string& name)
{
    if (name == "Graph/highscore.dat") return 200;
    return fs::file_size(fs::path(PELKO_OUTPUT_DIR) / name);
}

std::vector<int> ScreensOf(const runner::Run& run)
{
    std::vector<int> screens;
    for (const std::string& line : run.trace) {
        const int screen = static_cast<int>(runner::Field(line, "screen"));
        if (screens.empty() || screens.back() != screen) screens.push_back(screen);
    }
    return screens;
}

// The tenth score of the table the game starts with, from the file's bytes
// over the built-in table (10 for the built-in one).
int32_t TenthScore(const fs::path& file)
{
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return 10;
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 196) return 10;
    int32_t score;
    std::memcpy(&score, bytes.data() + 192, 4);
    return score;
}

struct Outcome {
    runner::Run run;
    std::string folder;
};

// A run takes well under a second; one held up by a file (a FIFO) ends in 15 s.
Outcome RunWith(const std::string& folder)
{
    return Outcome{
        runner::RunGame(folder, VisitEveryScreen(), std::string("--start-tick ") + kStartTick + " --frames 900", 15),
        folder};
}

void ExpectEveryScreen(const Outcome& outcome, bool nameEntryDue)
{
    const runner::Run& run = outcome.run;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_FALSE(run.trace.empty());
    EXPECT_EQ(runner::Field(run.trace.back(), "quitRequested"), 1) << "EXIT ended the run";
    const std::vector<int> screens = ScreensOf(run);
    const std::set<int> seen(screens.begin(), screens.end());
    for (int screen : {0, 1, 2, 4}) EXPECT_EQ(seen.count(screen), 1u) << "screen " << screen;
    EXPECT_EQ(seen.count(3), nameEntryDue ? 1u : 0u) << "the name entry";
}

class BadDataFile : public ::testing::TestWithParam<std::tuple<int, int>> {
protected:
    void TearDown() override
    {
        std::error_code error;
        if (!folder.empty()) fs::remove_all(folder, error);
    }
    std::string folder;
};

}  // namespace

TEST_P(BadDataFile, ReachesEveryScreenAndNamesTheFault)
{
    const std::string name = kDataFiles[std::get<0>(GetParam())];
    const Damage damage = static_cast<Damage>(std::get<1>(GetParam()));
    folder = runner::MakeDataFolder();
    const fs::path path = fs::path(folder) / name;
    const bool scoreFile = name == "Graph/highscore.dat";
    std::vector<uint8_t> good;
    if (!scoreFile) {
        std::ifstream in(path, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        good.assign(200, 0);
    }
    std::error_code error;
    fs::remove(path, error);
    const unsigned seed = static_cast<unsigned>(std::get<0>(GetParam()) * 31 + std::get<1>(GetParam()));
    switch (damage) {
    case kMissing: break;
    case kEmpty: WriteBytes(path, {}); break;
    case kHalf: WriteBytes(path, std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)); break;
    case kOneByte: WriteBytes(path, std::vector<uint8_t>(good.begin(), good.begin() + 1)); break;
    case kRandom: WriteBytes(path, RandomBytes(GoodSize(name), seed)); break;
    case kTenTimesRandom: WriteBytes(path, RandomBytes(10 * GoodSize(name), seed)); break;
    case kFolder: fs::create_directory(path); break;
    case kFifo: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); break;
    case kDanglingLink: fs::create_symlink("nowhere.bin", path); break;
    }
    const bool nameEntryDue = TenthScore(fs::path(folder) / "Graph/highscore.dat") < kScoreOfTheRun;
    const Outcome outcome = RunWith(folder);
    ExpectEveryScreen(outcome, nameEntryDue);

    // The line on stderr, where the fault can be told from the file alone.
    std::string line;
    switch (damage) {
    case kMissing:
        if (!scoreFile) line = "pelkodog: cannot read " + path.string() + ": No such file or directory\n";
        break;
    case kDanglingLink:
        // The game's own table is never reached through a link (nor made where one points).
        line = scoreFile ? "pelkodog: cannot read " + path.string() + ": a symbolic link, not followed\n"
                         : "pelkodog: cannot read " + path.string() + ": No such file or directory\n";
        break;
    case kEmpty:
        if (!scoreFile) line = "pelkodog: cannot use " + path.string() + ": the file is empty\n";
        break;
    case kFolder:
    case kFifo: line = "pelkodog: cannot read " + path.string() + ": not a regular file\n"; break;
    default: break;
    }
    const std::string& output = outcome.run.output;
    if (line.empty()) {
        EXPECT_EQ(output.find("pelkodog: cannot"), std::string::npos) << output;
    } else {
        const size_t at = output.find(line);
        EXPECT_NE(at, std::string::npos) << output;
        EXPECT_EQ(output.find(line, at + 1), std::string::npos) << "said twice:\n" << output;
    }
}

INSTANTIATE_TEST_SUITE_P(Matrix, BadDataFile,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kDataFiles))),
                                            ::testing::Range(0, static_cast<int>(std::size(kDamageNames)))),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             std::string file = kDataFiles[std::get<0>(info.param)];
                             for (char& c : file)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return file + "_" + kDamageNames[std::get<1>(info.param)];
                         });

// The data folders themselves: missing, empty, a file in their place.
TEST(BadDataFolders, ReachEveryScreenAndNameTheFolder)
{
    struct Case {
        const char* name;
        bool graph;    // Graph/ stays
        bool sound;    // Sound/ stays
        bool asFiles;  // the missing ones are plain files instead
        bool empty;    // both are there, but empty
    };
    const Case cases[] = {
        {"no Graph", false, true, false, false},    {"no Sound", true, false, false, false},
        {"neither", false, false, false, false},    {"Graph a file", false, true, true, false},
        {"Sound a file", true, false, true, false}, {"both empty", true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = runner::MakeDataFolder(c.graph, c.sound);
        if (c.empty) {
            fs::remove_all(fs::path(folder) / "Graph");
            fs::remove_all(fs::path(folder) / "Sound");
            fs::create_directory(fs::path(folder) / "Graph");
            fs::create_directory(fs::path(folder) / "Sound");
        }
        if (c.asFiles) {
            if (!c.graph) WriteBytes(fs::path(folder) / "Graph", {1});
            if (!c.sound) WriteBytes(fs::path(folder) / "Sound", {1});
        }
        const Outcome outcome = RunWith(folder);
        ExpectEveryScreen(outcome, true);
        const std::string& output = outcome.run.output;
        const std::string beside = " not found (looked for beside the program, in " + folder + "/)\n";
        for (const char* dataFolder : {"Graph", "Sound"}) {
            const bool gone = std::string(dataFolder) == "Graph" ? !c.graph : !c.sound;
            const std::string line = "pelkodog: data folder " + folder + "/" + dataFolder + "/" + beside;
            EXPECT_EQ(output.find(line) != std::string::npos, gone) << dataFolder << "\n" << output;
            if (gone) {
                EXPECT_EQ(output.find(std::string("pelkodog: cannot read ") + folder + "/" + dataFolder + "/"),
                          std::string::npos)
                    << "files in a missing folder are not listed one by one:\n"
                    << output;
            }
        }
        if (c.empty) {
            EXPECT_NE(output.find("pelkodog: cannot read " + folder + "/Graph/font.tga: No such file or directory\n"),
                      std::string::npos)
                << output;
        }
        std::error_code error;
        fs::remove_all(folder, error);
    }
}
