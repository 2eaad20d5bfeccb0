// The runs kept beside the table on the desktop: one file per entry, a run
// whose entry is gone removed with it, none written through a link, and the
// share link's data the compact run in raw DEFLATE and base64url.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

#include "gfx/data_dirs.h"
#include "platform/common/recording.h"
#include "platform/common/run_file.h"
#include "platform/common/run_record.h"
#include "platform/desktop/notice.h"
#include "platform/desktop/record.h"
#include "platform/desktop/runs.h"
#include "scores/high_score_table.h"

namespace fs = std::filesystem;

namespace {

// One row for Table to lay out. name must be shorter than 12 characters: the score is stored 12
// bytes into the row and would overwrite the rest of a longer name.
struct Entry {
    const char* name;
    int32_t score;
};

// Lays the entries out as a table image in memory: ten rows of 20 bytes, the name at the start of
// a row and the score as four bytes at offset 12. The second entry thus has its name at 20 and its
// score at 32. Rows without an entry stay zero, and an eleventh entry is ignored.
std::vector<uint8_t> Table(const std::vector<Entry>& entries)
{
    std::vector<uint8_t> table(200, 0);
    for (size_t i = 0; i < entries.size() && i < 10; ++i) {
        // Copies the name without its terminator; the zero fill of the vector supplies it.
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
    // The second is padded to two digits, so it has to lie in 0 to 59. The tests rely on date and
    // score giving the kept file's name: second 4 and score 100 become 20261222-120004-100.run.
    claim.date = "2026-12-22T12:00:" + std::string(second < 10 ? "0" : "") + std::to_string(second) + "Z";
    // Hands back the very claim the text is built from, so that text and claim agree when a test
    // passes both to SdlKeepRun.
    if (claimOut != nullptr) *claimOut = claim;
    // Both key lines, at frames 35 and 39, lie inside the 41 frames that the claim and the frames
    // line state.
    return RecordingHeaderLines("1.0.0", 100000, table.data()) + "35 down start\n39 up start\n" +
           RecordingFramesRunLine(41) + RunResultLine(claim);
}

// Gathers whatever lies directly in the folder, files, links and folders alike, as a set, since a
// directory is read in no fixed order. A missing folder throws and so fails the test.
std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Gives each test a new folder of its own with an empty runs folder in it. No highscore.dat is
// written at tablePath: these tests hand the entries over through RunRecordSetup instead.
class SdlRunsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/pelkodog-runs-XXXXXX";
        folder = mkdtemp(pattern);
        tablePath = folder + "/highscore.dat";
        fs::create_directories(folder + "/runs");
    }
    void TearDown() override
    {
        // The recorder's state belongs to the process and not to the fixture, so it is cleared
        // here before the next test sets up its own table.
        RunRecordReset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // The stream is a temporary, closed at the end of the statement, so the text is in the file
    // before Put returns.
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
    // No table file exists in this test, so this call is what makes the entries known. The table
    // already holds Cid, as it would after the new entry was inserted and saved.
    RunRecordSetup("test", table.data());
    RunClaim claim;
    const std::string text = RunText("Cid", 100, 4, &claim);
    SdlKeepRun(tablePath, text, claim);
    // Only Zed's run has gone. The unreadable .run file stays although no entry matches it: the
    // prune removes runs whose entry is gone, not files it cannot read as a run.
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
    // A third run for two equal entries. Name and score match for all three, so only their age can
    // decide, and the youngest is the one missing from the names expected below.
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
    // SetUp has made a real runs folder, which has to go before a link can take its name.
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
    // The link was removed just before, and fs::remove takes the link and not its target. With no
    // runs folder left, the check that follows also shows that none is created for an unsaved
    // table.
    SdlKeepRun("", text, claim);
    EXPECT_FALSE(fs::exists(folder + "/runs"));
}

// Reads a whole file, following links. A file that is missing or cannot be opened gives an empty
// string, so a comparison with the expected text fails instead of the helper reporting an error.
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
    // Each case occupies one or more names the new run would want, and keptAs is the ending that
    // must follow stem for the first free one. Numbering starts at 2: with .run taken the run goes
    // to -2.run, and with that taken too, to -3.run. A dangling link counts as taken although a
    // check that follows links would call it missing.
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
        // Written anew for each case, so that damage done in one case cannot show up as a failure
        // of the next.
        std::ofstream(elsewhere) << "the player's own file";
        c.plant();
        const std::vector<uint8_t> table = Table({{"Cid", 100}});
        RunRecordSetup("test", table.data());
        RunClaim claim;
        const std::string text = RunText("Cid", 100, 4, &claim);
        SdlKeepRun(tablePath, text, claim);
        // Reading the full text back under the numbered name shows that the run was saved, not
        // merely that the planted thing was left alone.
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
    // The plain name and the endings -2 to -99 make 99 names in all.
    std::vector<std::string> names = {stem + ".run"};
    for (int n = 2; n < 100; ++n) names.push_back(stem + "-" + std::to_string(n) + ".run");
    // Each file holds its own path, so the check at the end would notice contents that were
    // swapped between files as well as overwritten ones.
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
    // The name carries two terminal sequences: one that sets the window title, ended by the bell
    // byte, and one that clears the screen. A hex escape in C++ runs on for as long as hex digits
    // follow, so it matters that a bracket or a backslash comes after each one here.
    std::ofstream(runs + "/x\x1b]0;owned\x07\x1b[2J.run") << RunText("Cid", 100, 4);
    const char* before = std::getenv("XDG_DATA_HOME");
    // The value is copied because setenv may invalidate the pointer getenv returned. Afterwards
    // before is only compared with null, which tells a variable that was unset from one that was
    // set but empty.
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
    // Each control byte is expected as four plain characters, a backslash, x and two lower-case
    // hex digits, while the printable rest of the sequence stays as it is.
    EXPECT_NE(listed.find("x\\x1b]0;owned\\x07\\x1b[2J.run"), std::string::npos) << listed;
}

// The list prints a name as the verdict does (and the game draws it): a
// space is a space, never the %20 of the run's file.
TEST_F(SdlRunsTest, TheListPrintsANameAsTheVerdictDoes)
{
    const std::string runs = folder + "/data/pelkodog/runs";
    fs::create_directories(runs);
    // Only the percent sign is shown encoded, as %25, so a name that itself contains something
    // like %20 cannot be taken for one with a space.
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {{"Rex 7", "Rex 7"}, {"50% off", "50%25 off"}, {"-", "-"}};
    int second = 0;
    for (const auto& c : cases) {
        // Counts 1 to 3, which gives each run its own file name. The name has room for one digit
        // only, so a tenth case would no longer match the pattern of the others.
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
        // The spaces on both sides keep the name "-" from matching one of the dashes inside a
        // listed file name.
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
    // make puts something unreadable at the path it is given, and said is the reason the list must
    // print for it. The FIFO has no writer, so a plain blocking open for reading would hang the
    // test instead of failing it.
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
    // One readable run does not hide the failures: the code is 3, yet Cid's run is still listed
    // and each of the three others is named with its full path and its own reason.
    EXPECT_EQ(code, 3) << listed;
    EXPECT_NE(listed.find("Cid"), std::string::npos) << listed;
    for (const auto& c : cases)
        EXPECT_NE(listed.find(runs + "/" + c.name + ": cannot read the run: " + c.said), std::string::npos)
            << c.name << ":\n"
            << listed;
}

// Undoes a share link: takes what follows "#run=", decodes the base64url digits to bytes and
// inflates them. The link must contain "#run=". Failures come back as short texts, which then show
// up in the caller's comparison.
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
        // Each digit adds six bits at the low end, and a byte is taken off as soon as eight are
        // waiting. For "TW", 19 and 22 give 19 * 64 + 22 = 1238 with 12 bits; shifted right by 4
        // that is 77, the letter M, and 4 bits wait for the next digit. Used bits are not cleared
        // but fall off the top of the unsigned value. Fewer than eight bits left at the end are
        // dropped.
        bits = bits << 6 | static_cast<uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>(bits >> count & 0xFF);
        }
    }
    z_stream stream{};
    // Negative window bits tell zlib to expect raw DEFLATE, with neither a zlib header nor a
    // checksum, so data wrapped in either is not accepted.
    if (inflateInit2(&stream, -15) != Z_OK) return "no inflate";
    // The output is limited to 1 MiB. A longer text would not reach Z_STREAM_END in the single
    // inflate call and would be reported as "not raw DEFLATE".
    std::string out(1 << 20, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(&bytes[0]);
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    // Cuts the buffer to the bytes really written; the zeros behind them would spoil the
    // comparison with the expected text.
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
    // What travels is the compact form, not the text as given. The parse that follows shows that
    // this form is still a whole run with the same claim and key events.
    EXPECT_EQ(shared, CompactRecordingText(text));
    Recording recording;
    RunClaim claim;
    std::string problem;
    ASSERT_EQ(ParseRunText(shared, recording, claim, problem), 0) << problem << "\n" << shared;
    EXPECT_EQ(claim.name, "Rex Dog");
    EXPECT_EQ(claim.score, 1234);
    // An ASSERT, because the next line indexes the second event, the "39 up start" that RunText
    // writes.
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
    // A fixed seed makes the text depend on frames alone. The halving below relies on that: it
    // measures a length and later writes the same run again to a file.
    uint32_t state = 12345;
    for (long frame = 0; frame < frames; ++frame) {
        state = state * 1103515245u + 12345u;
        // A hash line every 256 frames and one at the last frame. For 6000 frames that is 24
        // lines, at 0 to 5888, and one more at 5999. When the last frame is itself a multiple of
        // 256 the condition still gives a single line.
        if (frame % 256 == 0 || frame == frames - 1) text += RecordingHashLine(frame, state);
        // The top bit decides whether the frame has a key line, bit 20 whether it is down or up,
        // and the bits from 8 upward which key. The lowest eight bits take no part, since in a
        // generator of this kind they repeat after at most 256 steps.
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

// The longest link the page takes is given, and one a few characters
// longer is not: two runs a frame apart on either side of the page's
// limit, found by halving.
TEST_F(SdlRunsTest, ShareGivesTheLinkAtThePagesLimitAndNotOneJustOver)
{
    const std::string page = "http://127.0.0.1:8000/";
    // Counts only the characters of run data, taking off the page address and the five of "#run=".
    // This is the number compared with kShareLinkLimit.
    auto dataOf = [&](long frames) { return ShareLinkFor(LongRun(frames), page).size() - page.size() - 5; };
    long under = 6000;   // its link well within the limit
    long over = 400000;  // far past it
    // These two checks set up what the halving needs: under fits the limit and over does not.
    ASSERT_LE(dataOf(under), kShareLinkLimit);
    ASSERT_GT(dataOf(over), kShareLinkLimit);
    // Each step moves one end to the middle and keeps under within the limit and over past it. The
    // gap of 394000 frames shrinks to one in about 19 steps, the first middle being 203000. Even
    // if a longer run now and then compressed to fewer characters, the loop would still end on two
    // neighbours on either side of the limit.
    while (over - under > 1) {
        const long middle = (under + over) / 2;
        (dataOf(middle) <= kShareLinkLimit ? under : over) = middle;
    }
    ASSERT_LE(dataOf(over), kShareLinkLimit + 16) << "two runs a frame apart should give links a few bytes apart";
    for (const long frames : {under, over}) {
        const std::string path = folder + "/edge.run";
        std::ofstream(path) << LongRun(frames);
        // Both streams are captured, since the link belongs on stdout and the explanation on
        // stderr.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = SdlShareRun(path, page);
        const std::string link = testing::internal::GetCapturedStdout();
        const std::string said = testing::internal::GetCapturedStderr();
        if (frames == under) {
            EXPECT_EQ(code, 0) << said;
            EXPECT_EQ(link.size(), page.size() + 5 + dataOf(under) + 1) << "the link and its line end";
        } else {
            EXPECT_EQ(code, 2) << dataOf(over) << " characters of run";
            EXPECT_EQ(link, "");
            // The run is at most 16 characters past the limit and still reported as 65 KiB, so the
            // size is rounded up. Rounded down, the message would say that 64 KiB is more than 64
            // KiB.
            EXPECT_NE(said.find("cannot share the run: its link would carry 65 KiB, more than the 64 KiB"),
                      std::string::npos)
                << said;
        }
    }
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
            // Compares the whole output, page address and line end included, which is a little
            // stricter than limiting the run data alone.
            EXPECT_LE(link.size(), kShareLinkLimit) << c.what;
            // 27 is the 22 characters of the page address and the five of "#run=".
            EXPECT_EQ(link.compare(0, 27, "http://127.0.0.1:8000/#run="), 0) << c.what;
        } else {
            EXPECT_EQ(link, "") << c.what;
            EXPECT_NE(said.find("cannot share the run: its link would carry"), std::string::npos) << said;
        }
    }
}

// The facts of a table as --runs and the prune see it: a game folder with
// Graph/highscore.dat holding entries and Graph/runs holding runs.
class SdlRunsGameTest : public SdlRunsTest {
protected:
    void SetUp() override
    {
        // Has to come first, as it creates the folder that the paths below are built from.
        SdlRunsTest::SetUp();
        game = folder + "/game";
        runs = game + "/Graph/runs";
        fs::create_directories(runs);
        savedData = std::getenv("XDG_DATA_HOME") != nullptr ? std::getenv("XDG_DATA_HOME") : "";
        // Kept apart from savedData so that TearDown can tell an unset variable from an empty one.
        // Both are read before the setenv below replaces the value.
        hadData = std::getenv("XDG_DATA_HOME") != nullptr;
        // Points the player's data folder into the test's own, so that runs really kept on this
        // machine are neither listed nor pruned.
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    }
    void TearDown() override
    {
        if (hadData)
            setenv("XDG_DATA_HOME", savedData.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        SdlRunsTest::TearDown();
    }
    void PutTable(const std::vector<uint8_t>& table)
    {
        std::ofstream(game + "/Graph/highscore.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(table.size()));
    }
    void PutRun(const std::string& name, const std::string& text) { std::ofstream(runs + "/" + name) << text; }
    // Returns only what is printed and drops the exit code. Tests call it before SdlKeepRun to see
    // the runs as they lie, or after it to see what was kept.
    std::string List()
    {
        testing::internal::CaptureStdout();
        SdlListRuns(game);
        return testing::internal::GetCapturedStdout();
    }
    // The line of --runs that names file (the line above its path).
    std::string LineOf(const std::string& listed, const std::string& file)
    {
        // Finds the file, then the line break before its line, then the one before that. In
        // "AA\nBB\n x.run" the file is at 7, the breaks are at 5 and 2, and the result is the two
        // characters from 3, "BB". A file not listed gives an empty string, which fails the
        // caller's comparison.
        const size_t at = listed.find(file);
        if (at == std::string::npos) return "";
        const size_t end = listed.rfind('\n', at);
        const size_t start = end == std::string::npos || end == 0 ? 0 : listed.rfind('\n', end - 1);
        return listed.substr(start == std::string::npos ? 0 : start + 1,
                             end - (start == std::string::npos ? 0 : start + 1));
    }

    std::string game;
    std::string runs;
    std::string savedData;
    bool hadData = false;
};

// Two runs of one name: the one whose score is the entry's is the entry's,
// though the other is older. It is listed with the entry's place and kept;
// the other, whose entry has gone, is removed.
TEST_F(SdlRunsGameTest, ARunBelongsToTheEntryOfItsNameAndScore)
{
    const std::vector<uint8_t> table = Table({{"Ann", 300}, {"Bob", 200}, {"Cid", 150}});
    PutTable(table);
    PutRun("20261201-100001-100.run", RunText("Ann", 100, 1));  // older, its entry gone
    PutRun("20261201-100002-300.run", RunText("Ann", 300, 2));
    PutRun("20261201-100003-200.run", RunText("Bob", 200, 3));
    const std::string listed = List();
    // The first 12 characters hold the place and the score, the score aligned to the right: one
    // digit, eight spaces, three digits. A dash stands where a run has no entry in the table.
    EXPECT_EQ(LineOf(listed, "20261201-100002-300.run").substr(0, 12), "1        300") << listed;
    EXPECT_EQ(LineOf(listed, "20261201-100001-100.run").substr(0, 12), "-        100") << listed;
    RunRecordSetup("test", table.data());
    RunClaim claim;
    const std::string text = RunText("Cid", 150, 4, &claim);
    // The listing above still showed Ann's run of 100, so it is this save, and not the list, that
    // removes it.
    SdlKeepRun(game + "/Graph/highscore.dat", text, claim);
    EXPECT_EQ(Names(runs),
              (std::set<std::string>{"20261201-100002-300.run", "20261201-100003-200.run", "20261222-120004-150.run"}));
}

// An entry of the table that keeps no run (a kill took it, or it is older
// than kept runs) is listed as such; the built-in entries are not.
TEST_F(SdlRunsGameTest, TheListNamesAnEntryThatHasNoRun)
{
    std::vector<uint8_t> table = Table({{"Ann", 300}, {"Cid", 250}});
    // Entries 3 to 10 as the built-in table has them.
    for (int i = 2; i < 10; ++i) {
        // Ten bytes are the nine letters and the terminator.
        std::memcpy(&table[20 * i], "Pelko-Dog", 10);
        // Falls from 100 for the third entry to 30 for the tenth, which keeps the table in
        // descending order below Cid's 250.
        const int32_t score = 100 - 10 * (i - 2);
        std::memcpy(&table[20 * i + 12], &score, 4);
    }
    PutTable(table);
    PutRun("20261201-100002-300.run", RunText("Ann", 300, 2));
    const std::string listed = List();
    EXPECT_NE(listed.find("2        250  Cid          -                    no run kept for this entry"),
              std::string::npos)
        << listed;
    EXPECT_EQ(listed.find("Pelko-Dog"), std::string::npos) << listed;
    EXPECT_NE(LineOf(listed, "20261201-100002-300.run").find("Ann"), std::string::npos) << listed;
}

// What a save killed between its temporary and its rename left goes at
// the next save; a temporary of a save still under way (its folder held
// shared) stays, and so does every file not named as one of ours.
TEST_F(SdlRunsTest, ARunsTemporaryLeftByAKillGoesAtTheNextSave)
{
    const std::vector<std::string> stale = {"20261201-100000-300.run.new-Ab12Cd",
                                            "20261201-100000-300-2.run.new-x9Y8z7"};
    // Each name misses the temporary's pattern in one way: five characters after "new-" instead of
    // six, a dot among the six, nothing before ".run", and "old-" in place of "new-".
    const std::vector<std::string> kept = {"notes.run.new-Ab12C", "20261201.run.new-Ab.2Cd", ".run.new-Ab12Cd",
                                           "20261201-100000-300.run.old-Ab12Cd"};
    const std::vector<uint8_t> table = Table({{"Cid", 100}});
    RunRecordSetup("test", table.data());
    RunClaim claim;
    const std::string text = RunText("Cid", 100, 4, &claim);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "no save under way" : "a save under way");
        fs::remove_all(folder + "/runs");
        fs::create_directories(folder + "/runs");
        for (const std::string& name : stale) std::ofstream(folder + "/runs/" + name) << "torn";
        for (const std::string& name : kept) std::ofstream(folder + "/runs/" + name) << "not ours";
        // The second round locks the folder itself through a descriptor of its own. flock locks
        // belong to the open file, so this one counts against a descriptor SdlKeepRun opens even
        // though both are in one process. SdlKeepRun therefore must not wait for an exclusive lock
        // here: the shared one is released only after it returns.
        const int shared = round == 1 ? open((folder + "/runs").c_str(), O_RDONLY | O_DIRECTORY) : -1;
        if (shared >= 0) {
            ASSERT_EQ(flock(shared, LOCK_SH), 0);
        }
        SdlKeepRun(tablePath, text, claim);
        if (shared >= 0) close(shared);
        std::set<std::string> expected(kept.begin(), kept.end());
        expected.insert("20261222-120004-100.run");
        // With the lock held the torn files stay, but the new run is saved all the same.
        if (round == 1) expected.insert(stale.begin(), stale.end());
        EXPECT_EQ(Names(folder + "/runs"), expected);
    }
}

// A table saved in place, in a game folder that takes no new file, keeps
// its run in the player's own folder; --runs finds it there with the
// entry's place.
TEST_F(SdlRunsGameTest, AnInPlaceTableKeepsItsRunInThePlayersFolder)
{
    fs::remove_all(runs);
    const std::vector<uint8_t> table = Table({{"Cid", 100}});
    PutTable(table);
    const std::string data = folder + "/data";
    // Made by the parent, so that the child finds a data folder it can write to even after giving
    // up its rights.
    fs::create_directories(data);
    // The child gives up its user or takes away write permission on Graph; in a separate process
    // the change of user cannot reach the remaining tests.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The game's folder is not ours to add to: as root, be somebody else.
        if (geteuid() == 0) {
            // Root is not stopped by permission bits, so the child becomes another user. The
            // test's folder was made for its owner only and has to be opened for passage first.
            // The order counts: chown and setgid need the rights that setuid gives away.
            chmod(folder.c_str(), 0755);
            if (chown(data.c_str(), 65534, 65534) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        } else {
            chmod((game + "/Graph").c_str(), 0555);
        }
        RunRecordSetup("test", table.data());
        RunClaim claim;
        const std::string text = RunText("Cid", 100, 4, &claim);
        testing::internal::CaptureStderr();
        SdlKeepRun(game + "/Graph/highscore.dat", text, claim);
        const std::string said = testing::internal::GetCapturedStderr();
        // The child's memory is not shared with the parent, so the captured message is passed back
        // through a file.
        std::ofstream(data + "/said.txt") << said;
        // Leaves without returning into the test framework; otherwise the child would run TearDown
        // and the remaining tests as well.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Gives Graph its write permission back before the next check, which may end the test early,
    // since TearDown could not empty the folder without it.
    chmod((game + "/Graph").c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string said = Slurp(data + "/said.txt");
    EXPECT_FALSE(fs::exists(runs));
    EXPECT_TRUE(fs::exists(data + "/pelkodog/runs/20261222-120004-100.run")) << said;
    EXPECT_NE(said.find("the game's runs are kept in " + data + "/pelkodog/runs instead"), std::string::npos) << said;
    const std::string listed = List();
    EXPECT_EQ(LineOf(listed, "20261222-120004-100.run").substr(0, 12), "1        100") << listed;
}

// Two copies in two sessions share the game's folder and end their games
// together, each having read the table at its start: both entries are in
// the table and both runs beside it, every round.
TEST_F(SdlRunsGameTest, TwoCopiesEndingGamesTogetherKeepBothEntriesAndBothRuns)
{
    // graphDir is a global that the children inherit through fork. It is pointed at the test's
    // game folder and set back after the last round.
    const std::string savedGraph = graphDir;
    graphDir = game + "/Graph/";
    unsetenv("XDG_DATA_HOME");
    // PELKO_SHARED_END_ROUNDS sets the rounds (5).
    const char* setting = std::getenv("PELKO_SHARED_END_ROUNDS");
    // A value that is not a number, or is zero or less, falls back to five rounds.
    const int rounds = setting != nullptr && std::atoi(setting) > 0 ? std::atoi(setting) : 5;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove_all(runs);
        fs::remove(game + "/Graph/highscore.dat");
        // Two pipes line the copies up: through loaded each child reports that it has read the
        // table, and through go the parent releases them. Without this one child could finish
        // before the other had loaded, and the two saves would not compete.
        int loaded[2];
        int go[2];
        ASSERT_EQ(pipe(loaded), 0);
        ASSERT_EQ(pipe(go), 0);
        const char* names[2] = {"Ann", "Bob"};
        const int16_t scores[2] = {500, 300};
        pid_t children[2];
        for (int copy = 0; copy < 2; ++copy) {
            children[copy] = fork();
            ASSERT_GE(children[copy], 0);
            // The parent goes on to the next fork. The child carries on below and leaves through
            // _exit on each path, so it never forks copies of its own.
            if (children[copy] != 0) continue;
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDERR_FILENO);
            FillBuiltInHighScores();
            LoadHighScores();
            RunRecordSetup("test", reinterpret_cast<const uint8_t*>(highScores.data()));
            char byte = 1;
            if (write(loaded[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) _exit(2);
            InsertHighScore(names[copy], scores[copy]);
            SaveHighScores();
            // Exit code 1 stands for an entry that got no place in the table and 2 for a failure
            // on the pipes, so the parent's check for 0 covers both.
            if (insertedSlot < 0) _exit(1);
            RunClaim claim;
            // The seconds 10 and 11 and the different scores give the two runs different file
            // names, as expected at the end of the round.
            const std::string text = RunText(names[copy], scores[copy], 10 + copy, &claim);
            SdlKeepRun(savedTablePath, text, claim);
            _exit(0);
        }
        char byte = 0;
        // Takes one byte from each child, in whichever order they arrive. Only then are two bytes
        // written, and since each child reads exactly one, neither can use up the other's.
        for (int copy = 0; copy < 2; ++copy) ASSERT_EQ(read(loaded[0], &byte, 1), 1);
        ASSERT_EQ(write(go[1], "gg", 2), 2);
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        // All four ends are closed in each round, or a large round count would run the process out
        // of descriptors.
        for (int end : {loaded[0], loaded[1], go[0], go[1]}) close(end);
        const std::string table = Slurp(game + "/Graph/highscore.dat");
        ASSERT_EQ(table.size(), 200u);
        // The length is given so that the terminator is part of the comparison: the name has to be
        // exactly Ann and not merely begin with it. Ann's 500 puts her in the first row, and Bob's
        // 300 in the one that starts at byte 20.
        EXPECT_EQ(table.substr(0, 4), std::string("Ann\0", 4));
        EXPECT_EQ(table.substr(20, 4), std::string("Bob\0", 4));
        EXPECT_EQ(Names(runs), (std::set<std::string>{"20261222-120010-500.run", "20261222-120011-300.run"}));
    }
    graphDir = savedGraph;
}

// Once the recording in memory reaches its cap, the player is told once
// that later games keep no run.
TEST(SdlRecordLimit, ReachingTheCapSaysOnceThatLaterGamesKeepNoRun)
{
    // This test has no fixture, so it clears the recorder itself, here and again at the end.
    RunRecordReset();
    const std::vector<uint8_t> table(200, 0);
    SdlSetUpRecorder(table.data());
    std::vector<uint16_t> frame(176 * 220, 0);
    testing::internal::CaptureStderr();
    SdlRecordPresented(frame.data());
    // Down and up alternate so that each call is a change of the key. The bound of two million
    // ends the loop even if the recorder never stops.
    for (long key = 0; !RunRecordStopped() && key < 2000000; ++key) RunRecordKey(key % 2 == 0, 0x26);
    // Several presentations after the cap, since a notice repeated on each one would not show up
    // with a single call.
    for (int presentation = 0; presentation < 3; ++presentation) SdlRecordPresented(frame.data());
    const std::string said = testing::internal::GetCapturedStderr();
    RunRecordReset();
    EXPECT_TRUE(said.find("later games keep no run") != std::string::npos) << said;
    // First and last occurrence at the same position means there is exactly one. Both would also
    // be equal if the text were absent, which the check before rules out.
    EXPECT_EQ(said.find("later games keep no run"), said.rfind("later games keep no run")) << said;
}
// --share names a file it cannot share as the terminal may show it, and
// a notice over the picture holds no byte a terminal would act on either.
TEST_F(SdlRunsTest, ShareAndNoticesShowAPathWithoutWhatATerminalWouldActOn)
{
    // The file is never created, so the path reaches the "no such file" message with its control
    // bytes still in it.
    const std::string hostile = folder + "/x\x1b]0;owned\x07\x1b[2J.run";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(SdlShareRun(hostile, "http://127.0.0.1:8000/"), 2);
    // The output is not needed, but the capture has to be ended for stdout to be restored.
    testing::internal::GetCapturedStdout();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "pelkodog: " + folder + "/x\\x1b]0;owned\\x07\\x1b[2J.run: cannot read the run: no such file\n");
    // The notice is given the raw path, so the escaping checked below has to happen within the
    // notice code and not in its caller.
    SdlShowNotice("cannot read " + hostile + ": no such file");
    const std::string notice = SdlNoticeText();
    EXPECT_EQ(notice.find_first_of("\x1b\x07"), std::string::npos) << notice;
    EXPECT_NE(notice.find("x\\x1b]0;owned\\x07\\x1b[2J.run"), std::string::npos) << notice;
}

}  // namespace
