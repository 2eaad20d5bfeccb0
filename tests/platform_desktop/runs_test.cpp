// The runs kept beside the table on the desktop: one file per entry, a run
// whose entry is gone removed with it, none written through a link, and the
// share link's data the compact run in raw DEFLATE and base64url.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/common/recording.h"
#include "platform/common/run_file.h"
#include "platform/common/run_record.h"
#include "platform/desktop/runs.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
    const char* name;
    int32_t score;
};

std::vector<uint8_t> Table(const std::vector<Entry>& entries)
{
    std::vector<uint8_t> table(200, 0);
    for (size_t i = 0; i < entries.size() && i < 10; ++i) {
        std::memcpy(&table[20 * i], entries[i].name, std::strlen(entries[i].name));
        std::memcpy(&table[20 * i + 12], &entries[i].score, 4);
    }
    return table;
}

// A small whole run claiming name and score, dated by second.
std::string RunText(const std::string& name, int32_t score, int second, RunClaim* claimOut = nullptr)
{
    std::vector<uint8_t> table(kRecordedTableBytes, 0);
    RunClaim claim;
    claim.name = name;
    claim.score = score;
    claim.rank = 1;
    claim.webs = 0;
    claim.frames = 41;
    claim.date = "2026-12-22T12:00:" + std::string(second < 10 ? "0" : "") + std::to_string(second) + "Z";
    if (claimOut != nullptr) *claimOut = claim;
    return RecordingHeaderLines("1.0.0", 100000, table.data()) + "35 down start\n39 up start\n" +
           RecordingFramesRunLine(41) + RunResultLine(claim);
}

std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

class SdlRunsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelkodog-runs-XXXXXX";
        folder = mkdtemp(pattern);
        tablePath = folder + "/highscore.dat";
        fs::create_directories(folder + "/runs");
    }
    void TearDown() override
    {
        RunRecordReset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    void Put(const std::string& name, const std::string& text) { std::ofstream(folder + "/runs/" + name) << text; }

    std::string folder;
    std::string tablePath;
};

TEST_F(SdlRunsTest, EachEntryKeepsItsRunAndARunWithoutOneGoes)
{
    Put("20261201-100000-300.run", RunText("Ann", 300, 1));
    Put("20261201-100001-200.run", RunText("Bob", 200, 2));
    Put("20261201-100002-50.run", RunText("Zed", 50, 3));  // its entry fell off the table
    Put("notes.txt", "not a run");                         // not ours: left alone
    Put("20261201-100003-9.run", "# a file that is no run\n");
    // The new entry is Cid's, third; Zed is no longer in the table.
    const std::vector<uint8_t> table = Table({{"Ann", 300},
                                              {"Bob", 200},
                                              {"Cid", 100},
                                              {"Nobody", 10},
                                              {"Nobody", 9},
                                              {"Nobody", 8},
                                              {"Nobody", 7},
                                              {"Nobody", 6},
                                              {"Nobody", 5},
                                              {"Nobody", 4}});
    RunRecordSetup("test", table.data());
    RunClaim claim;
    const std::string text = RunText("Cid", 100, 4, &claim);
    SdlKeepRun(tablePath, text, claim);
    EXPECT_EQ(Names(folder + "/runs"),
              (std::set<std::string>{"20261201-100000-300.run", "20261201-100001-200.run", "20261222-120004-100.run",
                                     "notes.txt", "20261201-100003-9.run"}));
    std::ifstream kept(folder + "/runs/20261222-120004-100.run");
    std::stringstream keptText;
    keptText << kept.rdbuf();
    EXPECT_EQ(keptText.str(), text);
}

TEST_F(SdlRunsTest, TwoEqualEntriesKeepTheirOwnRunsAndTheOlderGoesWithTheLowerPlace)
{
    // Two entries of Ann with 300: the older run is the upper entry's.
    Put("20261201-100000-300.run", RunText("Ann", 300, 1));
    Put("20261201-100001-300.run", RunText("Ann", 300, 2));
    Put("20261201-100002-300.run", RunText("Ann", 300, 3));
    const std::vector<uint8_t> table = Table({{"Ann", 300}, {"Ann", 300}, {"Bob", 200}});
    RunRecordSetup("test", table.data());
    RunClaim claim;
    const std::string text = RunText("Bob", 200, 4, &claim);
    SdlKeepRun(tablePath, text, claim);
    EXPECT_EQ(Names(folder + "/runs"),
              (std::set<std::string>{"20261201-100000-300.run", "20261201-100001-300.run", "20261222-120004-200.run"}));
}

TEST_F(SdlRunsTest, NoRunIsWrittenThroughALinkOrForAnUnsavedTable)
{
    const std::string elsewhere = folder + "/elsewhere";
    fs::create_directories(elsewhere);
    fs::remove_all(folder + "/runs");
    fs::create_directory_symlink(elsewhere, folder + "/runs");
    const std::vector<uint8_t> table = Table({{"Cid", 100}});
    RunRecordSetup("test", table.data());
    RunClaim claim;
    const std::string text = RunText("Cid", 100, 4, &claim);
    SdlKeepRun(tablePath, text, claim);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    // A table that could not be saved keeps no run.
    fs::remove(folder + "/runs");
    SdlKeepRun("", text, claim);
    EXPECT_FALSE(fs::exists(folder + "/runs"));
}

std::string Slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(SdlRunsTest, ANameTakenByAnythingIsNeverReplacedNorWrittenThrough)
{
    const std::string stem = folder + "/runs/20261222-120004-100";
    const std::string elsewhere = folder + "/elsewhere";
    const struct {
        const char* what;
        std::function<void()> plant;
        const char* keptAs;  // the name the new run gets
    } cases[] = {
        {"a dangling link", [&] { fs::create_symlink(folder + "/nothing", stem + ".run"); }, "-2.run"},
        {"a link to a file elsewhere", [&] { fs::create_symlink(elsewhere, stem + ".run"); }, "-2.run"},
        {"a FIFO", [&] { mkfifo((stem + ".run").c_str(), 0600); }, "-2.run"},
        {"a folder", [&] { fs::create_directory(stem + ".run"); }, "-2.run"},
        {"a link after a run",
         [&] {
             std::ofstream(stem + ".run") << "older";
             fs::create_symlink(elsewhere, stem + "-2.run");
         },
         "-3.run"},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder + "/runs");
        fs::create_directories(folder + "/runs");
        std::ofstream(elsewhere) << "the player's own file";
        c.plant();
        const std::vector<uint8_t> table = Table({{"Cid", 100}});
        RunRecordSetup("test", table.data());
        RunClaim claim;
        const std::string text = RunText("Cid", 100, 4, &claim);
        SdlKeepRun(tablePath, text, claim);
        EXPECT_EQ(Slurp(stem + c.keptAs), text) << c.what;
        EXPECT_EQ(Slurp(elsewhere), "the player's own file") << c.what;
        RunRecordReset();
    }
}

TEST_F(SdlRunsTest, WithEveryNameTakenNoFileIsReplaced)
{
    // Files under every name the run could take that are no runs (so no
    // pruning takes them): each keeps what it holds.
    const std::string stem = folder + "/runs/20261222-120004-100";
    std::vector<std::string> names = {stem + ".run"};
    for (int n = 2; n < 100; ++n) names.push_back(stem + "-" + std::to_string(n) + ".run");
    for (const std::string& name : names) std::ofstream(name) << "kept: " << name;
    const std::vector<uint8_t> table = Table({{"Cid", 100}});
    RunRecordSetup("test", table.data());
    RunClaim claim;
    const std::string text = RunText("Cid", 100, 4, &claim);
    SdlKeepRun(tablePath, text, claim);
    for (const std::string& name : names) EXPECT_EQ(Slurp(name), "kept: " + name);
}

TEST_F(SdlRunsTest, TheListShowsAFileNameWithoutWhatATerminalWouldActOn)
{
    const std::string runs = folder + "/data/pelkodog/runs";
    fs::create_directories(runs);
    std::ofstream(runs + "/x\x1b]0;owned\x07\x1b[2J.run") << RunText("Cid", 100, 4);
    const char* before = std::getenv("XDG_DATA_HOME");
    const std::string saved = before != nullptr ? before : "";
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    testing::internal::CaptureStdout();
    SdlListRuns("");
    const std::string listed = testing::internal::GetCapturedStdout();
    if (before != nullptr)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_NE(listed.find("Cid"), std::string::npos) << listed;
    EXPECT_EQ(listed.find('\x1b'), std::string::npos) << listed;
    EXPECT_EQ(listed.find('\x07'), std::string::npos) << listed;
    EXPECT_NE(listed.find("x\\x1b]0;owned\\x07\\x1b[2J.run"), std::string::npos) << listed;
}

// The list prints a name as the verdict does (and the game draws it): a
// space is a space, never the %20 of the run's file.
TEST_F(SdlRunsTest, TheListPrintsANameAsTheVerdictDoes)
{
    const std::string runs = folder + "/data/pelkodog/runs";
    fs::create_directories(runs);
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {{"Rex 7", "Rex 7"}, {"50% off", "50%25 off"}, {"-", "-"}};
    int second = 0;
    for (const auto& c : cases) {
        ++second;
        std::ofstream(runs + "/20261222-12000" + std::to_string(second) + "-100.run") << RunText(c.name, 100, second);
    }
    const char* before = std::getenv("XDG_DATA_HOME");
    const std::string saved = before != nullptr ? before : "";
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    testing::internal::CaptureStdout();
    SdlListRuns("");
    const std::string listed = testing::internal::GetCapturedStdout();
    if (before != nullptr)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    for (const auto& c : cases) {
        EXPECT_EQ(ShownName(c.name), c.shown);
        EXPECT_NE(listed.find(std::string(" ") + c.shown + " "), std::string::npos) << c.name << ":\n" << listed;
    }
    EXPECT_EQ(listed.find("Rex%207"), std::string::npos) << listed;
}

TEST_F(SdlRunsTest, TheListNamesEachKeptRunThatCannotBeReadAndFails)
{
    const std::string runs = folder + "/data/pelkodog/runs";
    fs::create_directories(runs);
    std::ofstream(runs + "/20261222-120004-100.run") << RunText("Cid", 100, 4);
    const std::string whole = RunText("Dan", 90, 5);
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* said;
    } cases[] = {
        {"torn.run", [&](const std::string& path) { std::ofstream(path) << whole.substr(0, whole.size() / 2); },
         "cut short"},
        {"fifo.run", [](const std::string& path) { mkfifo(path.c_str(), 0600); }, "a FIFO, not a regular file"},
        {"folder.run", [](const std::string& path) { fs::create_directory(path); }, "a folder, not a file"},
    };
    for (const auto& c : cases) c.make(runs + "/" + c.name);
    const char* before = std::getenv("XDG_DATA_HOME");
    const std::string saved = before != nullptr ? before : "";
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    testing::internal::CaptureStdout();
    const int code = SdlListRuns("");
    const std::string listed = testing::internal::GetCapturedStdout();
    if (before != nullptr)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(code, 3) << listed;
    EXPECT_NE(listed.find("Cid"), std::string::npos) << listed;
    for (const auto& c : cases)
        EXPECT_NE(listed.find(runs + "/" + c.name + ": cannot read the run: " + c.said), std::string::npos)
            << c.name << ":\n"
            << listed;
}

std::string Inflated(const std::string& link)
{
    const std::string data = link.substr(link.find("#run=") + 5);
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string bytes;
    uint32_t bits = 0;
    int count = 0;
    for (char c : data) {
        const size_t value = digits.find(c);
        if (value == std::string::npos) return "bad digit";
        bits = bits << 6 | static_cast<uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>(bits >> count & 0xFF);
        }
    }
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) return "no inflate";
    std::string out(1 << 20, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(&bytes[0]);
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : "not raw DEFLATE";
}

TEST(SdlShareTest, TheLinkCarriesTheCompactRun)
{
    const std::string text = RunText("Rex Dog", 1234, 5);
    const std::string link = ShareLinkFor(text, "https://example.org/pelko/");
    const std::string start = "https://example.org/pelko/#run=";
    EXPECT_EQ(link.compare(0, start.size(), start), 0) << link;
    EXPECT_EQ(link.find_first_of("+/=", start.size()), std::string::npos) << link;  // base64url, no padding
    const std::string shared = Inflated(link);
    EXPECT_EQ(shared, CompactRecordingText(text));
    Recording recording;
    RunClaim claim;
    std::string problem;
    ASSERT_EQ(ParseRunText(shared, recording, claim, problem), 0) << problem << "\n" << shared;
    EXPECT_EQ(claim.name, "Rex Dog");
    EXPECT_EQ(claim.score, 1234);
    ASSERT_EQ(recording.events.size(), 2u);
    EXPECT_EQ(recording.events[1].frame, 39);
}

// A whole run of frames frames with a key line on about half of them, in
// no order a compressor could guess.
std::string LongRun(long frames)
{
    std::vector<uint8_t> table(kRecordedTableBytes, 0);
    std::string text = RecordingHeaderLines("1.0.0", 100000, table.data());
    static const char* const keys[] = {"up", "down", "left", "right", "a", "b", "start"};
    uint32_t state = 12345;
    for (long frame = 0; frame < frames; ++frame) {
        state = state * 1103515245u + 12345u;
        if (frame % 256 == 0 || frame == frames - 1) text += RecordingHashLine(frame, state);
        if (state >> 31)
            text += std::to_string(frame) + ((state >> 20) & 1 ? " down " : " up ") + keys[(state >> 8) % 7] + "\n";
    }
    RunClaim claim;
    claim.name = "Rex";
    claim.score = 12;
    claim.rank = 1;
    claim.frames = frames;
    claim.date = "2026-12-22T12:00:00Z";
    return text + RecordingFramesRunLine(frames) + RunResultLine(claim);
}

TEST_F(SdlRunsTest, ShareGivesNoLinkThePageWouldRefuse)
{
    const struct {
        const char* what;
        long frames;
        int code;
    } cases[] = {
        {"a game of some minutes", 6000, 0},
        {"a game of hours", 400000, 2},
    };
    for (const auto& c : cases) {
        const std::string path = folder + "/shared.run";
        std::ofstream(path) << LongRun(c.frames);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = SdlShareRun(path, "http://127.0.0.1:8000/");
        const std::string link = testing::internal::GetCapturedStdout();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.code) << c.what << ": " << said;
        if (c.code == 0) {
            EXPECT_LE(link.size(), kShareLinkLimit) << c.what;
            EXPECT_EQ(link.compare(0, 27, "http://127.0.0.1:8000/#run="), 0) << c.what;
        } else {
            EXPECT_EQ(link, "") << c.what;
            EXPECT_NE(said.find("cannot share the run: its link would carry"), std::string::npos) << said;
        }
    }
}

}  // namespace
