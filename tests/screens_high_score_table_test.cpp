// The high-score table: insertion order and the bytes it moves, and
// highscore.dat beside the executable or in the player's data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <ostream>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/data_dirs.h"
#include "scores/high_score_table.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ReadBytes;
using testsupport::TableBytes;
using testsupport::WriteBytes;

// Drives the shared highScores table through insertion, loading and saving, then compares entries
// in memory and raw bytes on disk. The fixture points graphDir, XDG_DATA_HOME and HOME into a
// fresh temporary folder and refills the built-in table, so no result depends on an earlier test
// or on the player's own files. Tests that read a save back refill the built-in table between
// SaveHighScores and LoadHighScores, which proves that the values came from a file. A derived
// fixture makes the folder beside the executable unusable, so its saves have to find another
// place.
std::string NameOf(int entry)
{
    // The length is capped at 12 because a name may have no terminator: inserts leave bytes 10 and
    // 11 as the slot had them.
    return std::string(highScores[entry].name, strnlen(highScores[entry].name, 12));
}

using testsupport::SavedEnv;

// A fresh built-in table, a writable Graph folder and an empty data home.
class HighScoreTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/pelko_scores_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root / "Graph");
        fs::create_directories(root / "data");
        savedGraphDir = graphDir;
        graphDir = (root / "Graph").string() + "/";
        // The data folder exists but holds no pelkodog folder, and home is not created at all, so
        // a test can tell from the disk what a save had to make.
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("HOME", (root / "home").c_str(), 1);
        FillBuiltInHighScores();
    }
    void TearDown() override
    {
        graphDir = savedGraphDir;
        // Passing an error_code keeps a failed clean-up from throwing out of TearDown.
        std::error_code error;
        fs::remove_all(root, error);
    }

    fs::path GraphFile() const { return root / "Graph" / "highscore.dat"; }
    fs::path UserFile() const { return root / "data" / "pelkodog" / "highscore.dat"; }

    // These members are built with the fixture, so before SetUp overwrites the two variables.
    SavedEnv savedXdg{"XDG_DATA_HOME"};
    SavedEnv savedHome{"HOME"};
    std::string savedGraphDir;
    fs::path root;
};

TEST_F(HighScoreTableTest, BuiltInTableIsPelkoDogFromHundredDownToTen)
{
    for (int i = 0; i < kHighScoreCount; ++i) {
        EXPECT_EQ(NameOf(i), "Pelko-Dog");
        EXPECT_EQ(highScores[i].score, 100 - 10 * i);
        // Bytes 10 and 11 lie past the nine letters and their terminator, so the name comparison
        // alone would not notice stray values there.
        EXPECT_EQ(highScores[i].name[10], 0);
        EXPECT_EQ(highScores[i].name[11], 0);
        EXPECT_EQ(highScores[i].reserved, 0);
    }
}

struct InsertCase {
    const char* what;
    int16_t score;
    int slot;  // where the new entry lands; -1 for no change
};

// ctest and failure messages name the case instead of showing its bytes.
void PrintTo(const InsertCase& c, std::ostream* out)
{
    *out << c.what;
}

class InsertHighScoreTest : public HighScoreTableTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(InsertHighScoreTest, LandsBelowEqualScoresAndShiftsTheRestDown)
{
    const InsertCase& c = GetParam();
    // The built-in names are all alike, so the first letters become a to j and a moved record can
    // be recognised by its name as well as its score.
    for (int i = 0; i < kHighScoreCount; ++i) highScores[i].name[0] = static_cast<char>('a' + i);
    auto before = highScores;
    std::vector<uint8_t> bytesBefore = TableBytes();

    InsertHighScore("NEW", c.score);

    // A score that does not qualify must leave all 200 bytes alone, not just the names and scores.
    if (c.slot < 0) {
        EXPECT_EQ(TableBytes(), bytesBefore);
        return;
    }
    for (int i = 0; i < c.slot; ++i) EXPECT_EQ(std::memcmp(&highScores[i], &before[i], 20), 0) << "entry " << i;
    EXPECT_EQ(NameOf(c.slot), "NEW");
    EXPECT_EQ(highScores[c.slot].score, c.score);
    // Each record below the new one is the old record from one place higher. With slot 6, old
    // entries 6 to 8 are now 7 to 9 and old entry 9 is gone.
    for (int i = c.slot + 1; i < kHighScoreCount; ++i) {
        EXPECT_EQ(std::memcmp(&highScores[i], &before[i - 1], 20), 0) << "entry " << i;
    }
}

// The slots follow from the built-in scores 100, 90 down to 10. A 50 ties with entry 5 and lands
// at 6; a 15 falls between entry 8 (20) and entry 9 (10) and takes slot 9; a 10 would belong below
// the last entry, where there is no slot.
INSTANTIATE_TEST_SUITE_P(Cases, InsertHighScoreTest,
                         ::testing::Values(InsertCase{"AboveTheTop", 150, 0},
                                           InsertCase{"TieWithTheTopGoesBelowIt", 100, 1},
                                           InsertCase{"TieInTheMiddle", 50, 6},
                                           InsertCase{"BetweenEightAndNine", 15, 9},
                                           InsertCase{"TieWithTheLast", 10, -1}, InsertCase{"BelowEveryEntry", 5, -1},
                                           InsertCase{"Negative", -3, -1}),
                         [](const ::testing::TestParamInfo<InsertCase>& info) { return info.param.what; });

// Read as unsigned 16-bit values, -5 would be 65531 and beat the top score of 100. The check on
// entry 0 catches that mistake, the checks on entry 9 show the signed result.
TEST_F(HighScoreTableTest, NegativeScoresCompareWithTheirSign)
{
    highScores[9].score = -100;
    InsertHighScore("neg", -5);
    EXPECT_EQ(NameOf(9), "neg");
    EXPECT_EQ(highScores[9].score, -5);
    EXPECT_EQ(NameOf(0), "Pelko-Dog");
}

TEST_F(HighScoreTableTest, BytesTenElevenAndReservedStayWithTheSlot)
{
    // Each slot gets its own values in the bytes that an insert does not write, so the later
    // checks can tell which record they came from.
    for (int i = 0; i < kHighScoreCount; ++i) {
        highScores[i].name[10] = static_cast<char>(0x40 + i);
        highScores[i].name[11] = static_cast<char>(0x50 + i);
        highScores[i].reserved = 1000 + i;
    }

    InsertHighScore("mid", 75);  // slot 3: it keeps what old entry 3 had, now also at 4
    EXPECT_EQ(highScores[3].name[10], 0x43);
    EXPECT_EQ(highScores[3].name[11], 0x53);
    EXPECT_EQ(highScores[3].reserved, 1003);
    EXPECT_EQ(highScores[4].reserved, 1003);
    // Old entry 8 moved down into slot 9, so 1008 replaces 1009, which left with the dropped
    // record.
    EXPECT_EQ(highScores[9].reserved, 1008);

    InsertHighScore("last", 25);  // slot 9: keeps the dropped record's bytes
    EXPECT_EQ(highScores[9].name[10], 0x48);
    EXPECT_EQ(highScores[9].reserved, 1008);
    EXPECT_EQ(NameOf(9), "last");
}

// The slot held "Pelko-Dog" before, so any byte that the insert failed to clear would show up as a
// leftover letter.
TEST_F(HighScoreTableTest, EmptyNameClearsBytesZeroToNine)
{
    InsertHighScore("", 500);
    for (int b = 0; b < 10; ++b) EXPECT_EQ(highScores[0].name[b], 0) << "byte " << b;
    EXPECT_EQ(highScores[0].score, 500);
}

TEST_F(HighScoreTableTest, TenCharacterNameFillsBytesZeroToNineOnly)
{
    // The zeros after the ten letters end the string inside the buffer.
    std::array<char, 20> typed{};
    std::memcpy(typed.data(), "ABCDEFGHIJ", 10);
    highScores[0].name[10] = 'k';
    InsertHighScore(typed.data(), 200);
    EXPECT_EQ(std::memcmp(highScores[0].name, "ABCDEFGHIJ", 10), 0);
    EXPECT_EQ(highScores[0].name[10], 'k');  // kept from the slot
}

TEST_F(HighScoreTableTest, MissingFileKeepsBuiltInTableAndCreatesItEmpty)
{
    LoadHighScores();
    EXPECT_EQ(NameOf(0), "Pelko-Dog");
    EXPECT_EQ(highScores[9].score, 10);
    ASSERT_TRUE(fs::exists(GraphFile()));
    // The empty file is a side effect of loading; it holds no bytes that could replace the
    // built-in ones.
    EXPECT_EQ(fs::file_size(GraphFile()), 0u);
    EXPECT_FALSE(fs::exists(UserFile()));
}

TEST_F(HighScoreTableTest, ShortFileReplacesOnlyTheBytesItHolds)
{
    // 25 bytes: all of entry 0 and the first 5 bytes of entry 1's name.
    std::vector<uint8_t> bytes(25, 0);
    std::memcpy(bytes.data(), "Rex", 3);
    // The score sits at offset 12 of a 20-byte record: 0x2C + 0x01 * 256 = 44 + 256 = 300.
    bytes[12] = 0x2C;  // 300, little-endian
    bytes[13] = 0x01;
    std::memcpy(bytes.data() + 20, "Fido!", 5);
    WriteBytes(GraphFile(), bytes);

    LoadHighScores();

    EXPECT_EQ(NameOf(0), "Rex");
    EXPECT_EQ(highScores[0].score, 300);
    EXPECT_EQ(NameOf(1), "Fido!-Dog");  // "Pelko" overwritten, "-Dog" kept
    // Entry 1's score starts at byte 32, past the 25 bytes in the file, so the built-in 90 stays.
    EXPECT_EQ(highScores[1].score, 90);
    EXPECT_EQ(NameOf(2), "Pelko-Dog");
}

TEST_F(HighScoreTableTest, BytesAfterTheFirstTwoHundredAreIgnored)
{
    std::vector<uint8_t> bytes(300);
    // Neighbouring bytes differ, so a read that starts or stops at the wrong place cannot match by
    // chance.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    WriteBytes(GraphFile(), bytes);

    LoadHighScores();

    EXPECT_EQ(TableBytes(), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 200));
}

TEST_F(HighScoreTableTest, SaveWritesTheTwoHundredBytesAsInMemory)
{
    // The two bytes of 0x1234 differ, which makes the byte order in the file visible.
    InsertHighScore("Bob", 0x1234);
    SaveHighScores();

    std::vector<uint8_t> file = ReadBytes(GraphFile());
    ASSERT_EQ(file.size(), 200u);
    EXPECT_EQ(file, TableBytes());
    EXPECT_EQ(std::memcmp(file.data(), "Bob\0", 4), 0);
    EXPECT_EQ(file[12], 0x34);  // little-endian score of entry 0
    EXPECT_EQ(file[13], 0x12);
    EXPECT_EQ(file[14], 0);
    EXPECT_EQ(file[15], 0);
    EXPECT_EQ(file[20 + 12], 100);                         // the old top entry now second
    EXPECT_FALSE(fs::exists(root / "data" / "pelkodog"));  // writable install: nothing in the data folder

    FillBuiltInHighScores();
    LoadHighScores();
    EXPECT_EQ(NameOf(0), "Bob");
    EXPECT_EQ(highScores[0].score, 0x1234);
}

// The saved file gets the mode any newly created file gets under the
// player's umask, not the private mode of a temporary file.
TEST_F(HighScoreTableTest, SavedFileHasTheModeOfAPlainCreate)
{
    // A plain create asks for 0666 and the umask removes bits: 0666 without 022 is 0644, without
    // 002 is 0664, without 077 is 0600.
    const struct {
        mode_t mask;
        mode_t mode;
    } cases[] = {{022, 0644}, {002, 0664}, {077, 0600}};
    // umask belongs to the whole process and can be read only by setting it, so the old value is
    // kept here and put back after the loop.
    const mode_t oldMask = umask(022);
    for (const auto& c : cases) {
        // A save keeps an existing file's mode: each case starts without one.
        std::filesystem::remove(GraphFile());
        umask(c.mask);
        SaveHighScores();
        struct stat info {};
        ASSERT_EQ(stat(GraphFile().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode) << "umask " << std::oct << c.mask;
        EXPECT_TRUE(S_ISREG(info.st_mode));
    }
    umask(oldMask);
}

// A read-only install: the Graph folder sits under a regular file, so the
// file beside the executable can be neither written nor created (even as root).
class ReadOnlyInstallTest : public HighScoreTableTest {
protected:
    void SetUp() override
    {
        HighScoreTableTest::SetUp();
        WriteBytes(root / "blocker", {1});
        // The Graph folder from the base SetUp still exists, but graphDir no longer leads to it: a
        // path that runs through a regular file cannot be resolved.
        graphDir = (root / "blocker" / "Graph").string() + "/";
    }
};

TEST_F(ReadOnlyInstallTest, SaveGoesToTheDataFolderInPrivateFolders)
{
    InsertHighScore("Ann", 777);
    SaveHighScores();

    std::vector<uint8_t> file = ReadBytes(UserFile());
    ASSERT_EQ(file.size(), 200u);
    EXPECT_EQ(file, TableBytes());
    struct stat info {};
    ASSERT_EQ(stat(UserFile().parent_path().c_str(), &info), 0);
    // SetUp made no pelkodog folder, so this mode is the one the save gave it.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    FillBuiltInHighScores();
    LoadHighScores();
    EXPECT_EQ(NameOf(0), "Ann");
    EXPECT_EQ(highScores[0].score, 777);
}

TEST_F(ReadOnlyInstallTest, WithoutAbsoluteDataHomeFallsBackToHomeLocalShare)
{
    // The XDG rules require an absolute path, so this value has to be ignored, not resolved
    // against the working directory.
    setenv("XDG_DATA_HOME", "relative/data", 1);
    InsertHighScore("Kim", 400);
    SaveHighScores();

    fs::path homeFile = root / "home" / ".local" / "share" / "pelkodog" / "highscore.dat";
    EXPECT_EQ(ReadBytes(homeFile), TableBytes());
    EXPECT_FALSE(fs::exists("relative"));
    struct stat info {};
    ASSERT_EQ(stat((root / "home" / ".local").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(ReadOnlyInstallTest, NoUsableFolderLeavesTheTableInMemoryOnly)
{
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    InsertHighScore("Mem", 400);
    SaveHighScores();
    EXPECT_EQ(NameOf(0), "Mem");
    EXPECT_FALSE(fs::exists(root / "data" / "pelkodog"));
}

// Once a user file exists it wins on load and is refreshed on save. Without one, a save that
// succeeds beside the executable creates none, as the 200-byte save test checks.
TEST_F(HighScoreTableTest, UserFileIsReadInsteadOfTheOneBesideTheExecutable)
{
    std::vector<uint8_t> graphBytes(200, 0), userBytes(200, 0);
    std::memcpy(graphBytes.data(), "Old", 3);
    graphBytes[12] = 5;
    std::memcpy(userBytes.data(), "New", 3);
    userBytes[12] = 9;
    WriteBytes(GraphFile(), graphBytes);
    fs::create_directories(UserFile().parent_path());
    WriteBytes(UserFile(), userBytes);

    LoadHighScores();
    EXPECT_EQ(NameOf(0), "New");
    EXPECT_EQ(highScores[0].score, 9);

    // Saving keeps the copy that the next start reads up to date, and the
    // writable one beside the executable too.
    InsertHighScore("Top", 50);
    SaveHighScores();
    EXPECT_EQ(ReadBytes(UserFile()), TableBytes());
    EXPECT_EQ(ReadBytes(GraphFile()), TableBytes());
}

}  // namespace
