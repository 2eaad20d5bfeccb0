// The verdicts --runs keeps between listings: each tied to the run's every
// byte, the game's version and the data folder; a damaged or hostile cache
// gives no verdict, and what is written reads back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/common/run_verdicts.h"

namespace {

class RunVerdictsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelkodog-verdicts-XXXXXX";
        folder = mkdtemp(pattern);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
};

TEST_F(RunVerdictsTest, AVerdictIsTiedToTheRunsBytesTheVersionAndTheData)
{
    const std::string run = "# pelkodog recording\n0 down start\n# result name Rex score 1 rank 1 ...\n";
    const std::string key = RunVerdictKey(run, "/games/pelko", "1.0.0");
    EXPECT_EQ(key.size(), 16u);
    EXPECT_EQ(RunVerdictKey(run, "/games/pelko", "1.0.0"), key);
    EXPECT_NE(RunVerdictKey(run + "\n", "/games/pelko", "1.0.0"), key);  // one byte more
    std::string changed = run;
    changed[15] = 'R';
    EXPECT_NE(RunVerdictKey(changed, "/games/pelko", "1.0.0"), key);
    EXPECT_NE(RunVerdictKey(run, "/games/other", "1.0.0"), key);
    EXPECT_NE(RunVerdictKey(run, "/games/pelko", "1.0.1"), key);
    // The parts cannot be shifted into one another.
    EXPECT_NE(RunVerdictKey("b" + run, "/games/pelko", "1.0.0"), RunVerdictKey(run, "/games/pelkob", "1.0.0"));
}

TEST_F(RunVerdictsTest, WrittenVerdictsReadBackAndADamagedCacheGivesNone)
{
    const std::string path = folder + "/state/pelkodog/verdicts";
    const std::vector<KeptVerdict> verdicts = {
        {"0123456789abcdef", 0, "verified: 1,183 points by 1, rank 1 in the table this run started from"},
        {"fedcba9876543210", 3, "not verified: frame 256 differs from the recording (hash 1, recorded 2)"},
        {"not a key", 0, "left out"},
        {"00000000000000aa", 2, "left out: no verifier is no verdict"},
        {"00000000000000bb", 0, "two\nlines"},
    };
    ASSERT_TRUE(SaveRunVerdicts(path, verdicts));
    struct stat info {};
    ASSERT_EQ(stat((folder + "/state/pelkodog").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const std::vector<KeptVerdict> read = LoadRunVerdicts(path);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].verdict, verdicts[0].verdict);
    EXPECT_EQ(read[1].code, 3);
    ASSERT_NE(FindRunVerdict(read, "fedcba9876543210"), nullptr);
    EXPECT_EQ(FindRunVerdict(read, "fedcba9876543210")->verdict, verdicts[1].verdict);
    EXPECT_EQ(FindRunVerdict(read, "00000000000000aa"), nullptr);

    // Lines that are none of ours are left out; so is all of a file that is none.
    std::ofstream(path) << "0123456789abcdef 0 verified: fine\n0123456789ABCDEF 0 upper case\n"
                        << "0123456789abcdee 5 no such status\n0123456789abcded 0 \x1b[2J\n"
                        << "0123456789abcdec 0\nshort\n";
    const std::vector<KeptVerdict> damaged = LoadRunVerdicts(path);
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(damaged[0].verdict, "verified: fine");
    std::filesystem::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_TRUE(LoadRunVerdicts(path).empty());  // and it does not block
    std::filesystem::remove(path);
    {
        std::ofstream huge(path);
        for (int i = 0; i < 20000; ++i) huge << "0123456789abcdef 0 verified: a line of about forty bytes\n";
    }
    EXPECT_TRUE(LoadRunVerdicts(path).empty());
    EXPECT_TRUE(LoadRunVerdicts(folder + "/missing").empty());
}

}  // namespace
