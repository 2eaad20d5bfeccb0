// The high-score table shared and attacked: two copies of the game saving
// into one folder at the same time, and symbolic links planted where the
// table is read and written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/data_dirs.h"
#include "platform/common/file_faults.h"
#include "platform/plat_report.h"
#include "scores/high_score_table.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ReadBytes;
using testsupport::SavedEnv;
using testsupport::TableBytes;
using testsupport::WriteBytes;

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int CountLines(const std::string& text, const std::string& part)
{
    int count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) count += line.find(part) != std::string::npos;
    return count;
}

class HighScoreSharing : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelko_sharing_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root / "Graph");
        savedGraphDir = graphDir;
        graphDir = (root / "Graph").string() + "/";
        // No player's folder: a save that fails is lost, not moved there.
        unsetenv("XDG_DATA_HOME");
        unsetenv("HOME");
        FillBuiltInHighScores();
        WriteBytes(GraphFile(), TableBytes());
        PlatForgetReports();
    }
    void TearDown() override
    {
        for (int call = 0; call < kFileCallCount; ++call) FailNextFileCall(static_cast<FileCall>(call), 0);
        graphDir = savedGraphDir;
        std::error_code error;
        fs::remove_all(root, error);
    }

    std::string Save()
    {
        testing::internal::CaptureStderr();
        SaveHighScores();
        return testing::internal::GetCapturedStderr();
    }
    std::string Load()
    {
        testing::internal::CaptureStderr();
        LoadHighScores();
        return testing::internal::GetCapturedStderr();
    }

    fs::path GraphFile() const { return root / "Graph" / "highscore.dat"; }

    SavedEnv savedXdg{"XDG_DATA_HOME"};
    SavedEnv savedHome{"HOME"};
    std::string savedGraphDir;
    fs::path root;
};

}  // namespace

// Two copies (two games, or a game and a runner) sharing the folder: each
// save of one clears the stale temporaries of the folder while the other is
// in the middle of its own save. Not one save may be lost.
// PELKO_SHARED_SAVE_ROUNDS sets the saves per copy (200).
TEST_F(HighScoreSharing, TwoCopiesSavingAtOnceLoseNoSave)
{
    const char* setting = std::getenv("PELKO_SHARED_SAVE_ROUNDS");
    const int rounds = setting != nullptr && std::atoi(setting) > 0 ? std::atoi(setting) : 200;
    pid_t children[2];
    for (int copy = 0; copy < 2; ++copy) {
        children[copy] = fork();
        ASSERT_GE(children[copy], 0);
        if (children[copy] != 0) continue;
        const std::string log = (root / ("copy" + std::to_string(copy) + ".err")).string();
        const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, STDERR_FILENO);
        for (int round = 0; round < rounds; ++round) {
            InsertHighScore(copy == 0 ? "One" : "Two", static_cast<int16_t>(1000 + round));
            // A start-up of the other copy, as a game and a runner do.
            if (round % 10 == 0) LoadHighScores();
            PlatForgetReports();
            SaveHighScores();
        }
        _exit(0);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string said = Slurp(root / "copy0.err") + Slurp(root / "copy1.err");
    const int lost = CountLines(said, "high scores not saved");
    std::printf("shared folder: %d of %d saves lost\n", lost, 2 * rounds);
    EXPECT_EQ(lost, 0) << said.substr(0, 2000);
    EXPECT_EQ(ReadBytes(GraphFile()).size(), static_cast<size_t>(kHighScoreFileBytes));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(root / "Graph")) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"highscore.dat"});
}

// A link planted in place of the table is never followed: not by the read at
// start (which would show another file's bytes, or make a file where a
// dangling link points), nor by a save, in a folder that takes new files or
// in one that does not (where the save would write in place). The file the
// link names stays byte for byte.
TEST_F(HighScoreSharing, ALinkInPlaceOfTheTableIsNeverFollowed)
{
    const std::vector<uint8_t> victim = {'s', 'e', 'c', 'r', 'e', 't', '\n'};
    struct Case {
        const char* name;
        bool dangling;          // the link names a file that does not exist
        bool folderTakesFiles;  // else no new file can be made beside the table
    };
    const Case cases[] = {
        {"link, folder writable", false, true},
        {"link, folder not writable", false, false},
        {"dangling link, folder writable", true, true},
        {"dangling link, folder not writable", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = root / "players-own-file";
        fs::remove(target);
        fs::remove(GraphFile());
        if (!c.dangling) WriteBytes(target, victim);
        fs::create_symlink(target, GraphFile());
        PlatForgetReports();

        FillBuiltInHighScores();
        const std::vector<uint8_t> builtIn = TableBytes();
        const std::string loaded = Load();
        EXPECT_EQ(TableBytes(), builtIn) << "the start-up read took the linked file's bytes";
        EXPECT_NE(loaded.find("cannot read " + GraphFile().string() + ": a symbolic link"), std::string::npos)
            << loaded;
        EXPECT_EQ(fs::exists(target), !c.dangling) << "the read made a file where the link points";

        InsertHighScore("New", 500);
        if (!c.folderTakesFiles) FailNextFileCall(kCallOpen, EACCES);
        const std::string saved = Save();
        EXPECT_TRUE(fs::is_symlink(GraphFile()));
        if (c.dangling) {
            EXPECT_FALSE(fs::exists(target)) << "the save made a file where the link points";
        } else {
            EXPECT_EQ(ReadBytes(target), victim) << "the save wrote through the link";
        }
        EXPECT_NE(saved.find("cannot save " + GraphFile().string() + ": a symbolic link"), std::string::npos) << saved;
        EXPECT_NE(saved.find("high scores not saved"), std::string::npos) << saved;
    }
}

// Two copies in two sessions sharing the game's folder end their games
// together: each read the table at its start, and each saves after the
// other has read it. Both new entries are in the table every time, in
// score order. PELKO_SHARED_END_ROUNDS sets the rounds (10).
TEST_F(HighScoreSharing, TwoCopiesEndingGamesTogetherKeepBothEntries)
{
    const char* setting = std::getenv("PELKO_SHARED_END_ROUNDS");
    const int rounds = setting != nullptr && std::atoi(setting) > 0 ? std::atoi(setting) : 10;
    int lost = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        FillBuiltInHighScores();
        WriteBytes(GraphFile(), TableBytes());
        int loaded[2];
        int go[2];
        ASSERT_EQ(pipe(loaded), 0);
        ASSERT_EQ(pipe(go), 0);
        const char* names[2] = {"Ann", "Bob"};
        const int16_t scores[2] = {static_cast<int16_t>(500 + round), static_cast<int16_t>(300 + round)};
        pid_t children[2];
        for (int copy = 0; copy < 2; ++copy) {
            children[copy] = fork();
            ASSERT_GE(children[copy], 0);
            if (children[copy] != 0) continue;
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDERR_FILENO);
            FillBuiltInHighScores();
            LoadHighScores();
            char byte = 1;
            // Both have read the table before either saves.
            if (write(loaded[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) _exit(2);
            InsertHighScore(names[copy], scores[copy]);
            SaveHighScores();
            _exit(insertedSlot >= 0 ? 0 : 1);
        }
        char byte = 0;
        for (int copy = 0; copy < 2; ++copy) ASSERT_EQ(read(loaded[0], &byte, 1), 1);
        ASSERT_EQ(write(go[1], "gg", 2), 2);
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        for (int end : {loaded[0], loaded[1], go[0], go[1]}) close(end);
        const std::vector<uint8_t> table = ReadBytes(GraphFile());
        ASSERT_EQ(table.size(), static_cast<size_t>(kHighScoreFileBytes));
        HighScoreEntry first;
        HighScoreEntry second;
        std::memcpy(&first, &table[0], sizeof first);
        std::memcpy(&second, &table[20], sizeof second);
        const bool both = std::string(first.name) == "Ann" && first.score == scores[0] &&
                          std::string(second.name) == "Bob" && second.score == scores[1];
        lost += !both;
        EXPECT_TRUE(both) << "top two: " << first.name << " " << first.score << ", " << second.name << " "
                          << second.score;
        // The rest is the built-in table, moved down by two.
        HighScoreEntry third;
        std::memcpy(&third, &table[40], sizeof third);
        EXPECT_EQ(third.score, 100);
    }
    std::printf("two copies ending together: %d of %d rounds lost an entry\n", lost, rounds);
}
