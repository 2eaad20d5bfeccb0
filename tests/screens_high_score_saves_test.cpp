// Saving the high-score table when things go wrong: a save failing at each
// of its system calls, a full disk, read-only files and folders, a damaged
// copy in the player's folder, and the temporaries of interrupted saves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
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
#include <iterator>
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
using testsupport::TableBytes;
using testsupport::WriteBytes;

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using testsupport::SavedEnv;

// A Graph folder holding the built-in table's file, an empty data home, and
// stderr captured.
class HighScoreSaves : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelko_saves_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root / "Graph");
        fs::create_directories(root / "data");
        savedGraphDir = graphDir;
        graphDir = (root / "Graph").string() + "/";
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("HOME", (root / "home").c_str(), 1);
        FillBuiltInHighScores();
        oldTable = TableBytes();
        WriteBytes(GraphFile(), oldTable);
        PlatForgetReports();
    }
    void TearDown() override
    {
        for (int call = 0; call < kFileCallCount; ++call) FailNextFileCall(static_cast<FileCall>(call), 0);
        graphDir = savedGraphDir;
        std::error_code error;
        fs::permissions(root / "Graph", fs::perms::owner_all, error);
        fs::remove_all(root, error);
    }

    // Puts a new top entry in memory and saves it, returning stderr.
    std::string SaveNewEntry()
    {
        InsertHighScore("New", 500);
        testing::internal::CaptureStderr();
        SaveHighScores();
        return testing::internal::GetCapturedStderr();
    }

    fs::path GraphFile() const { return root / "Graph" / "highscore.dat"; }
    fs::path UserFile() const { return root / "data" / "pelkodog" / "highscore.dat"; }

    SavedEnv savedXdg{"XDG_DATA_HOME"};
    SavedEnv savedHome{"HOME"};
    std::string savedGraphDir;
    fs::path root;
    std::vector<uint8_t> oldTable;
};

}  // namespace

// A save stopped at each of its system calls in turn leaves the old or the
// new table, never anything else, no temporary, and says what happened.
TEST_F(HighScoreSaves, ASaveFailingAtEachStepLeavesTheOldOrTheNewTableAndSaysSo)
{
    struct Case {
        FileCall call;
        bool newInPlace;  // the step came after the new file took the old one's place
    };
    const Case cases[] = {
        {kCallOpen, false}, {kCallWrite, false}, {kCallFsync, false}, {kCallRename, false}, {kCallFolderFsync, true},
    };
    unsetenv("XDG_DATA_HOME");  // no player's folder to fall back on
    unsetenv("HOME");
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.call));
        FillBuiltInHighScores();
        WriteBytes(GraphFile(), oldTable);
        PlatForgetReports();
        FailNextFileCall(c.call, EIO);
        const std::string output = SaveNewEntry();
        const std::string path = GraphFile().string();
        EXPECT_EQ(ReadBytes(GraphFile()), c.newInPlace ? TableBytes() : oldTable);
        EXPECT_EQ(Names(root / "Graph"), std::vector<std::string>{"highscore.dat"});
        EXPECT_EQ(std::string(highScores[0].name), "New") << "the entry lives on in memory";
        if (c.newInPlace) {
            EXPECT_EQ(output,
                      "pelkodog: saved " + path + ", but its folder could not be flushed: Input/output error\n");
        } else {
            EXPECT_EQ(output, "pelkodog: cannot save " + path +
                                  ": Input/output error\n"
                                  "pelkodog: high scores not saved: the new entry lasts until the game ends\n");
        }
    }
}

// A full disk everywhere: said on stderr, the entry stays in memory, and no
// empty player's folder is left behind.
TEST_F(HighScoreSaves, AFullDiskEverywhereIsSaidAndLeavesNoEmptyFolder)
{
    fs::remove(GraphFile());
    WriteBytes(root / "blocker", {1});
    graphDir = (root / "blocker" / "Graph").string() + "/";  // beside the executable: never writable
    FailNextFileCall(kCallWrite, ENOSPC);                    // and the player's folder is full
    const std::string output = SaveNewEntry();
    EXPECT_NE(output.find("pelkodog: cannot save " + UserFile().string() + ": No space left on device\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("pelkodog: high scores not saved: the new entry lasts until the game ends\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(std::string(highScores[0].name), "New");
    EXPECT_FALSE(fs::exists(root / "data" / "pelkodog"));

    // The next save that works makes the folder and keeps the table there.
    const std::string second = SaveNewEntry();
    EXPECT_EQ(ReadBytes(UserFile()), TableBytes());
    EXPECT_EQ(second, "pelkodog: high scores are kept in " + UserFile().string() + " instead\n");
}

// A read-only file is never replaced (its folder being writable or not), a
// writable one keeps its mode, and a writable file in a folder that takes no
// new file is written where it stands rather than moved to the player's folder.
TEST_F(HighScoreSaves, TheFilesModeDecidesWhetherItIsReplaced)
{
    fs::permissions(GraphFile(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace);
    std::string output = SaveNewEntry();
    EXPECT_EQ(ReadBytes(GraphFile()), oldTable);
    EXPECT_EQ(fs::status(GraphFile()).permissions() & fs::perms::all, fs::perms(0444));
    EXPECT_EQ(ReadBytes(UserFile()), TableBytes()) << "the read-only table's new entry went to the player's folder";
    EXPECT_NE(output.find("cannot save " + GraphFile().string() + ": the file is read-only"), std::string::npos)
        << output;

    fs::remove_all(root / "data" / "pelkodog");
    fs::permissions(GraphFile(), fs::perms(0640), fs::perm_options::replace);
    SaveNewEntry();
    EXPECT_EQ(ReadBytes(GraphFile()), TableBytes());
    EXPECT_EQ(fs::status(GraphFile()).permissions() & fs::perms::all, fs::perms(0640));

    // No new file can be made in the folder (as a read-only folder refuses).
    FailNextFileCall(kCallOpen, EACCES);
    InsertHighScore("Last", 900);
    output = SaveNewEntry();
    EXPECT_EQ(ReadBytes(GraphFile()), TableBytes());
    EXPECT_EQ(output, "");
    EXPECT_FALSE(fs::exists(root / "data" / "pelkodog")) << "the fallback is only for a file that cannot be written";
    EXPECT_EQ(Names(root / "Graph"), std::vector<std::string>{"highscore.dat"});
}

// Only a player's copy of exactly 200 bytes in a regular file hides the
// table beside the executable.
TEST_F(HighScoreSaves, ADamagedPlayersCopyDoesNotHideTheGoodOne)
{
    std::vector<uint8_t> good = oldTable;
    std::memcpy(good.data(), "Good", 5);
    WriteBytes(GraphFile(), good);
    fs::create_directories(UserFile().parent_path());
    struct Case {
        const char* name;
        size_t bytes;  // of the player's copy; 0xFFFF for a folder in its place
        bool readsUserCopy;
    };
    const Case cases[] = {{"empty", 0, false},
                          {"short", 199, false},
                          {"long", 201, false},
                          {"folder", 0xFFFF, false},
                          {"whole", 200, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(UserFile());
        if (c.bytes == 0xFFFF) {
            fs::create_directory(UserFile());
        } else {
            std::vector<uint8_t> user(c.bytes, 0);
            if (c.bytes >= 5) std::memcpy(user.data(), "User", 5);
            WriteBytes(UserFile(), user);
        }
        FillBuiltInHighScores();
        LoadHighScores();
        EXPECT_EQ(std::string(highScores[0].name), c.readsUserCopy ? "User" : "Good");
    }
}

// Temporaries of saves cut short go at the next start and the next save:
// only regular files of ours named exactly like them.
TEST_F(HighScoreSaves, StaleTemporariesOfOursAreRemovedAndNothingElse)
{
    const fs::path graph = root / "Graph";
    const std::vector<std::string> kept = {"highscore.dat",
                                           "highscore.dat.new-",         // no random part
                                           "highscore.dat.new-abc",      // too short
                                           "highscore.dat.new-abc1234",  // too long
                                           "highscore.dat.new-ab.123",   // not our alphabet
                                           "highscore.dat.new-Folder",   // a folder
                                           "highscore.dat.new-Link12",   // a link
                                           "other.dat.new-Abc123"};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "at start" : "at a save");
        for (const std::string& name : kept)
            if (name != "highscore.dat" && name != "highscore.dat.new-Folder" && name != "highscore.dat.new-Link12")
                WriteBytes(graph / name, {1});
        fs::create_directory(graph / "highscore.dat.new-Folder");
        std::error_code error;
        fs::create_symlink(graph / "highscore.dat", graph / "highscore.dat.new-Link12", error);
        WriteBytes(graph / "highscore.dat.new-Abc123", {1});
        WriteBytes(graph / "highscore.dat.new-x9Y8z7", {1});
        if (round == 0) {
            LoadHighScores();
        } else {
            SaveNewEntry();
        }
        std::vector<std::string> expected = kept;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Names(graph), expected);
    }
    if (geteuid() == 0) {
        // Another user's file of that name stays.
        WriteBytes(graph / "highscore.dat.new-Other1", {1});
        ASSERT_EQ(chown((graph / "highscore.dat.new-Other1").c_str(), 65534, 65534), 0);
        LoadHighScores();
        EXPECT_TRUE(fs::exists(graph / "highscore.dat.new-Other1"));
    }
}

// The real save path killed outright at random moments: the file is always
// exactly the old or the new 200 bytes, and the next save leaves no
// temporary of ours. PELKO_KILL_ROUNDS sets the number of kills (500).
TEST_F(HighScoreSaves, KilledAtAnyMomentTheFileIsTheOldOrTheNewTable)
{
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    const char* roundsSetting = std::getenv("PELKO_KILL_ROUNDS");
    const int rounds = roundsSetting != nullptr && std::atoi(roundsSetting) > 0 ? std::atoi(roundsSetting) : 500;
    FillBuiltInHighScores();
    const std::vector<uint8_t> tableA = TableBytes();
    InsertHighScore("Killed", 30000);
    const std::vector<uint8_t> tableB = TableBytes();
    SaveHighScores();  // the entry is in: the saves below write the two tables as they stand
    WriteBytes(GraphFile(), tableA);

    unsigned seed = 20261222;
    int sawA = 0;
    int sawB = 0;
    int mostTemporaries = 0;
    for (int round = 0; round < rounds; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDERR_FILENO);
            for (unsigned i = 0;; ++i) {
                std::memcpy(highScores.data(), (i % 2 == 0 ? tableB : tableA).data(), kHighScoreFileBytes);
                SaveHighScores();
            }
        }
        seed = seed * 1103515245u + 12345u;
        usleep((seed >> 8) % 12000);  // the kill lands anywhere in the first few saves
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::vector<uint8_t> content = ReadBytes(GraphFile());
        ASSERT_TRUE(content == tableA || content == tableB) << "round " << round << ": " << content.size() << " bytes";
        (content == tableA ? sawA : sawB) += 1;
        mostTemporaries = std::max(mostTemporaries, static_cast<int>(Names(root / "Graph").size()) - 1);
    }
    SaveNewEntry();
    EXPECT_EQ(Names(root / "Graph"), std::vector<std::string>{"highscore.dat"});
    std::printf("kill test: %d kills, old table %d, new table %d, at most %d temporaries left between saves\n", rounds,
                sawA, sawB, mostTemporaries);
}
