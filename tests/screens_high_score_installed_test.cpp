// The high-score table of an installed copy: its data folder is never
// written, not even when it could be (root, or a prefix of one's own), and
// the table lives in the player's own folder only; a copy that is not
// installed keeps the data folder's rule.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/data_dirs.h"
#include "platform/headless/headless.h"
#include "platform/plat_report.h"
#include "scores/high_score_table.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ReadBytes;
using testsupport::TableBytes;
using testsupport::WriteBytes;

// Every path under folder, sorted, relative to it.
std::vector<std::string> Tree(const fs::path& folder)
{
    std::vector<std::string> paths;
    std::error_code error;
    for (auto entry = fs::recursive_directory_iterator(folder, error); entry != fs::recursive_directory_iterator();
         entry.increment(error))
        paths.push_back(fs::relative(entry->path(), folder).string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A writable data folder (Graph/) and an empty player's folder; the copy
// is installed unless a test says otherwise.
class InstalledScores : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelko_installed_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root / "Graph");
        savedGraphDir = graphDir;
        graphDir = (root / "Graph").string() + "/";
        folders.Use(root.string());
        HeadlessSetInstalledCopy(true);
        PlatForgetReports();
    }
    void TearDown() override
    {
        HeadlessSetInstalledCopy(false);
        graphDir = savedGraphDir;
        std::error_code error;
        fs::remove_all(root, error);
    }
    fs::path UserFile() const { return root / "data" / "pelkodog" / "highscore.dat"; }

    fs::path root;
    std::string savedGraphDir;
    testsupport::PrivateUserFolders folders;
};

TEST_F(InstalledScores, LoadingWritesNothingAndGivesTheBuiltInTable)
{
    FillBuiltInHighScores();
    const std::vector<uint8_t> builtIn = TableBytes();
    LoadHighScores();
    EXPECT_EQ(TableBytes(), builtIn);
    // No empty file in Graph/ (the missing-file rule of a portable copy)
    // and no player's folder before there is a score to keep.
    EXPECT_EQ(Tree(root), (std::vector<std::string>{"Graph"}));
}

TEST_F(InstalledScores, SavingGoesToThePlayersFolderOnly)
{
    FillBuiltInHighScores();
    LoadHighScores();
    InsertHighScore("Root", 500);
    SaveHighScores();
    EXPECT_EQ(ReadBytes(UserFile()), TableBytes());
    EXPECT_TRUE(fs::is_empty(root / "Graph"));
    struct stat info {};
    ASSERT_EQ(stat(UserFile().parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The next start reads it back.
    FillBuiltInHighScores();
    LoadHighScores();
    EXPECT_EQ(ReadBytes(UserFile()), TableBytes());
}

TEST_F(InstalledScores, ATableLeftInTheDataFolderIsNeitherReadNorWritten)
{
    // What an older version left in the shared folder: root's scores.
    FillBuiltInHighScores();
    InsertHighScore("Root", 900);
    const std::vector<uint8_t> left = TableBytes();
    WriteBytes(root / "Graph" / "highscore.dat", left);
    FillBuiltInHighScores();
    const std::vector<uint8_t> builtIn = TableBytes();
    LoadHighScores();
    EXPECT_EQ(TableBytes(), builtIn);
    InsertHighScore("Player", 300);
    SaveHighScores();
    EXPECT_EQ(ReadBytes(root / "Graph" / "highscore.dat"), left);
    EXPECT_EQ(ReadBytes(UserFile()), TableBytes());
}

TEST_F(InstalledScores, NoPlayersFolderMeansNotSavedAndSaidSo)
{
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    FillBuiltInHighScores();
    LoadHighScores();
    InsertHighScore("Nobody", 500);
    testing::internal::CaptureStderr();
    SaveHighScores();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("high scores not saved"), std::string::npos) << said;
    EXPECT_EQ(Tree(root), (std::vector<std::string>{"Graph"}));
}

TEST_F(InstalledScores, APortableCopyKeepsTheDataFolderRule)
{
    HeadlessSetInstalledCopy(false);
    FillBuiltInHighScores();
    LoadHighScores();
    EXPECT_TRUE(fs::exists(root / "Graph" / "highscore.dat"));  // created empty on loading
    InsertHighScore("Here", 500);
    SaveHighScores();
    EXPECT_EQ(ReadBytes(root / "Graph" / "highscore.dat"), TableBytes());
    EXPECT_FALSE(fs::exists(root / "data"));
}

}  // namespace
