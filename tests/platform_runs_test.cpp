// Kept runs, without a game: the result line and its name, the compact form
// of a share link, the verdict on a replay's outcome, and the recording the
// game keeps in memory with its clock rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/common/recording.h"
#include "platform/common/run_file.h"
#include "platform/common/run_record.h"
#include "platform/platform.h"

namespace {

TEST(RunFileTest, NamesSurviveTheResultLine)
{
    const struct {
        std::string name;
        std::string word;
    } cases[] = {
        {"Rex", "Rex"},
        {"", "-"},
        {"-", "%2D"},
        {"Rex Dog", "Rex%20Dog"},
        {"100%", "100%25"},
        {"#1 dog", "#1%20dog"},
        {std::string("\xE9t\xE9", 3), "%E9t%E9"},
        {"ABCDEFGHIJKL", "ABCDEFGHIJKL"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeRunName(c.name), c.word) << c.name;
        std::string decoded;
        EXPECT_TRUE(DecodeRunName(c.word, decoded)) << c.word;
        EXPECT_EQ(decoded, c.name) << c.word;
    }
    for (const char* bad : {"%", "%4", "%G0", "%00", "ABCDEFGHIJKLM", "a%0"}) {
        std::string decoded;
        EXPECT_FALSE(DecodeRunName(bad, decoded)) << bad;
    }
}

TEST(RunFileTest, NumbersAreGroupedByThousands)
{
    EXPECT_EQ(GroupedNumber(0), "0");
    EXPECT_EQ(GroupedNumber(999), "999");
    EXPECT_EQ(GroupedNumber(1234), "1,234");
    EXPECT_EQ(GroupedNumber(32767), "32,767");
    EXPECT_EQ(GroupedNumber(1000000), "1,000,000");
}

// A small run: header, a few keys, a tick line, frames-run and the result.
std::string SampleRun(const std::string& result)
{
    std::vector<uint8_t> table(kRecordedTableBytes, 0);
    std::string text = RecordingHeaderLines("1.0.0", 218719, table.data());
    text += "0 tick 218750\n35 down start\n39 up start\n# frame 0 hash 1\n40 tick 220100\n";
    text += RecordingFramesRunLine(41) + result;
    return text;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

const char kGoodResult[] = "# result name Rex score 1234 rank 1 webs 3 frames 41 date 2026-12-22T12:34:56Z\n";

TEST(RunFileTest, AClaimIsReadFromTheLastLine)
{
    Recording recording;
    RunClaim claim;
    std::string problem;
    ASSERT_EQ(ParseRunText(SampleRun(kGoodResult), recording, claim, problem), 0) << problem;
    EXPECT_EQ(claim.name, "Rex");
    EXPECT_EQ(claim.score, 1234);
    EXPECT_EQ(claim.rank, 1);
    EXPECT_EQ(claim.webs, 3);
    EXPECT_EQ(claim.frames, 41);
    EXPECT_EQ(claim.date, "2026-12-22T12:34:56Z");
    EXPECT_EQ(RunResultLine(claim), kGoodResult);
    // The tick lines are events of their frames.
    ASSERT_EQ(recording.events.size(), 4u);
    EXPECT_EQ(recording.events[0].kind, ScriptTick);
    EXPECT_EQ(recording.events[0].tick, 218750u);
    EXPECT_EQ(recording.events[3].frame, 40);
    EXPECT_EQ(recording.events[3].tick, 220100u);
}

TEST(RunFileTest, ABrokenRunIsRefusedSayingWhy)
{
    const struct {
        const char* what;
        std::string text;
        const char* said;
    } cases[] = {
        {"no result line", SampleRun(""), "cut short (it does not end with its result line)"},
        {"cut inside the result line", SampleRun("# result name Rex score 12"), "cut short"},
        {"a result line too short", SampleRun("# result name Rex score 12\n"), "expected \"# result name NAME"},
        {"a line after the result", SampleRun(std::string(kGoodResult) + "41 down a\n"), "not the run's last line"},
        {"a second result", SampleRun(std::string(kGoodResult) + kGoodResult), "a second result line"},
        {"frames not its frames-run",
         SampleRun("# result name Rex score 1234 rank 1 webs 3 frames 40 date 2026-12-22T12:34:56Z\n"),
         "claims 40 frames, its frames-run line 41"},
        {"rank 11", SampleRun("# result name Rex score 1234 rank 11 webs 3 frames 41 date 2026-12-22T12:34:56Z\n"),
         "expected \"# result"},
        {"a score past 16 bits",
         SampleRun("# result name Rex score 32768 rank 1 webs 3 frames 41 date 2026-12-22T12:34:56Z\n"),
         "expected \"# result"},
        {"no date", SampleRun("# result name Rex score 1 rank 1 webs 3 frames 41 date yesterday\n"),
         "expected \"# result"},
        {"two behaviour lines", "# behaviour 1\n" + SampleRun(kGoodResult), "a second behaviour line"},
        {"other rules", Replaced(SampleRun(kGoodResult), "# behaviour 1", "# behaviour 2"),
         "cannot check the run: recorded by a version with other rules (behaviour 2; this game plays behaviour 1)"},
        {"a zero byte", SampleRun(kGoodResult) + std::string(1, '\0'), "it holds a zero byte"},
        {"a bad tick line", "5 tick -3\n" + SampleRun(kGoodResult), "FRAME tick T"},
        {"no hash line for hours",
         Replaced(Replaced(SampleRun(kGoodResult), "# frames-run 41", "30000 up a\n60000 up a\n# frames-run 60001"),
                  "frames 41 ", "frames 60001 "),
         "no hash line after frame 0 for more than 256 frames"},
        {"a gap between hash lines",
         Replaced(Replaced(SampleRun(kGoodResult), "# frames-run 41",
                           "# frame 256 hash 1\n# frame 600 hash 1\n# frames-run 601"),
                  "frames 41 ", "frames 601 "),
         "no hash line after frame 256 for more than 256 frames"},
    };
    for (const auto& c : cases) {
        Recording recording;
        RunClaim claim;
        std::string problem;
        EXPECT_EQ(ParseRunText(c.text, recording, claim, problem), 2) << c.what;
        EXPECT_NE(problem.find(c.said), std::string::npos) << c.what << ": " << problem;
    }
}

// A kept run checks the picture at least every 256 frames: hash lines 256
// frames apart (and a last frame 256 past the last hash line) are taken,
// one frame more is refused, wherever the gap lies.
TEST(RunFileTest, HashLinesMayLie256FramesApartAndNotOneFrameMore)
{
    const struct {
        const char* what;
        const char* lines;  // the hash lines after frame 0's, up to the frames-run line
        long frames;
        bool taken;
    } cases[] = {
        {"256 apart", "# frame 256 hash 1\n# frame 512 hash 1\n", 513, true},
        {"257 apart at the start", "# frame 257 hash 1\n", 258, false},
        {"257 apart inside", "# frame 256 hash 1\n# frame 513 hash 1\n", 514, false},
        {"the last frame 256 past the last line", "# frame 256 hash 1\n", 513, true},
        {"the last frame 257 past the last line", "# frame 256 hash 1\n", 514, false},
    };
    for (const auto& c : cases) {
        const std::string frames = std::to_string(c.frames);
        const std::string text = Replaced(
            Replaced(SampleRun(kGoodResult), "# frames-run 41", c.lines + std::string("# frames-run ") + frames),
            "frames 41 ", "frames " + frames + " ");
        Recording recording;
        RunClaim claim;
        std::string problem;
        EXPECT_EQ(ParseRunText(text, recording, claim, problem), c.taken ? 0 : 2) << c.what << ": " << problem;
        if (!c.taken) {
            EXPECT_NE(problem.find("for more than 256 frames"), std::string::npos) << c.what << ": " << problem;
        }
    }
}

TEST(RunFileTest, TheCompactFormReadsAsTheSameRecording)
{
    const std::string text = SampleRun(kGoodResult) + "";
    const std::string compact = CompactRecordingText(text);
    EXPECT_NE(compact.find("\n+35 down start\n+4 up start\n"), std::string::npos) << compact;
    Recording plain;
    Recording packed;
    std::string error;
    ASSERT_TRUE(ParseRecording(text, plain, error)) << error;
    ASSERT_TRUE(ParseRecording(compact, packed, error)) << error;
    ASSERT_EQ(plain.events.size(), packed.events.size());
    for (size_t i = 0; i < plain.events.size(); ++i) {
        EXPECT_EQ(plain.events[i].frame, packed.events[i].frame);
        EXPECT_EQ(plain.events[i].kind, packed.events[i].kind);
        EXPECT_EQ(plain.events[i].keyCode, packed.events[i].keyCode);
        EXPECT_EQ(plain.events[i].tick, packed.events[i].tick);
    }
    EXPECT_EQ(packed.resultWords, plain.resultWords);
    // A line out of frame order stays as written, and the next counts from it.
    EXPECT_EQ(CompactRecordingText("10 down a\n4 up a\n6 down b\n"), "+10 down a\n4 up a\n+2 down b\n");
}

TEST(RunFileTest, TheVerdictNamesWhatDoesNotMatch)
{
    RunClaim claim;
    claim.name = "Rex";
    claim.score = 1234;
    claim.rank = 1;
    claim.webs = 3;
    claim.frames = 41;
    RunOutcome played;
    played.framesRun = 41;
    played.saved = true;
    played.savedFrame = 40;
    played.played = claim;
    const struct {
        const char* what;
        void (*change)(RunOutcome&);
        int code;
        const char* said;
    } cases[] = {
        {"the same", [](RunOutcome&) {}, 0, "verified: 1,234 points by Rex, rank 1, 3 webs, 41 frames"},
        {"a frame differs",
         [](RunOutcome& o) {
             o.differs = true;
             o.difference = "frame 256 differs from the recording (hash 1, recorded 2)";
         },
         3, "not verified: frame 256 differs from the recording"},
        {"another score", [](RunOutcome& o) { o.played.score = 1134; }, 3,
         "not verified: the replay scored 1,134 points, the run claims 1,234"},
        {"a score one point under the claim", [](RunOutcome& o) { o.played.score = 1233; }, 3, "the run claims 1,234"},
        {"a score one point over the claim", [](RunOutcome& o) { o.played.score = 1235; }, 3, "the run claims 1,234"},
        {"another name", [](RunOutcome& o) { o.played.name = "Max"; }, 3,
         "the replay's entry is named Max, the run claims Rex"},
        {"a name no terminal should see", [](RunOutcome& o) { o.played.name = "M\x1b[2Jx y"; }, 3,
         "the replay's entry is named M%1B[2Jx y, the run claims Rex"},
        {"another rank", [](RunOutcome& o) { o.played.rank = 2; }, 3, "rank 2, the run claims 1"},
        {"other webs", [](RunOutcome& o) { o.played.webs = 2; }, 3, "climbed 2 webs, the run claims 3"},
        {"no save", [](RunOutcome& o) { o.saved = false; }, 3, "saved no new high score in its last frame (frame 40)"},
        {"an earlier save", [](RunOutcome& o) { o.savedFrame = 12; }, 3, "saved no new high score in its last frame"},
        {"ended early", [](RunOutcome& o) { o.framesRun = 30; }, 3, "the replay ran 30 frames, the run claims 41"},
    };
    for (const auto& c : cases) {
        RunOutcome outcome = played;
        c.change(outcome);
        std::string verdict;
        EXPECT_EQ(JudgeRun(claim, outcome, verdict), c.code) << c.what;
        EXPECT_NE(verdict.find(c.said), std::string::npos) << c.what << ": " << verdict;
    }
}

// The recorder's clock: the tick each frame's readings gave, replayed by
// the rule of the tick lines (previous + 31 unless a line says otherwise).
TEST(RunRecordTest, TheRecordingCarriesEveryClockReadingThatIsNotPaced)
{
    RunRecordReset();
    std::vector<uint8_t> table(kRecordedTableBytes, 7);
    RunRecordSetup("test", table.data());
    std::vector<uint16_t> pixels(176 * 220, 0);
    // Loading: the seed, then the black frame and the loading screen.
    EXPECT_EQ(RunClockRead(5000), 5000u);
    EXPECT_EQ(RunClockRead(5003), 5000u);  // one frame, one reading
    RunRecordPresented(pixels.data());     // black frame
    RunRecordPresented(pixels.data());     // loading screen
    // Real frame starts: on time, late by 4, a pause of 2 s, on time.
    const uint32_t starts[] = {5040, 5071, 5106, 7106, 7137, 7168};
    std::vector<uint32_t> seen;
    for (uint32_t start : starts) {
        seen.push_back(RunClockRead(start - 20));  // before the wait
        RunClockWaited(start);
        seen.back() = RunClockRead(start + 9);  // within the frame: the start
        if (start == 5106) RunRecordKey(true, kKeyCodeLeft);
        RunRecordPresented(pixels.data());
    }
    ASSERT_EQ(seen.size(), 6u);
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], starts[i]) << i;

    RunRecordEnsureHeader();
    const std::string text = RunRecordHeader() + RunRecordBody() + RunRecordEnding();
    Recording recording;
    std::string error;
    ASSERT_TRUE(ParseRecording(text, recording, error)) << error << "\n" << text;
    EXPECT_EQ(recording.startTick, 5000u);
    EXPECT_EQ(recording.framesRun, 6);
    EXPECT_EQ(recording.highScores[0], 7);
    std::vector<uint32_t> replayed;
    uint32_t tick = recording.startTick;
    size_t next = 0;
    for (long frame = 0; frame < 6; ++frame) {
        if (frame > 0) tick += 31;
        for (; next < recording.events.size() && recording.events[next].frame == frame; ++next)
            if (recording.events[next].kind == ScriptTick) tick = recording.events[next].tick;
        replayed.push_back(tick);
    }
    EXPECT_EQ(replayed, std::vector<uint32_t>(std::begin(starts), std::end(starts))) << text;
    // Only the frames that were not paced have a tick line: 0, 2 and 3.
    size_t tickLines = 0;
    for (const ScriptEvent& event : recording.events) tickLines += event.kind == ScriptTick;
    EXPECT_EQ(tickLines, 3u) << text;
    EXPECT_NE(text.find("\n2 down left\n"), std::string::npos) << text;
    RunRecordReset();
}

TEST(RunRecordTest, AFrameThatSavesAnEntryMakesARun)
{
    RunRecordReset();
    std::vector<uint8_t> table(kRecordedTableBytes, 0);
    RunRecordSetup("test", table.data());
    std::vector<uint16_t> pixels(176 * 220, 0);
    std::string text;
    RunClaim claim;
    for (int p = 0; p < 12; ++p) {
        RunClockRead(100000 + 31 * p);
        if (p == 9) PlatTableEntrySaved(3, "Rex\0\0\0\0\0\0\0\0", 250, 1, "/tmp/x/highscore.dat");
        RunRecordPresented(pixels.data());
        EXPECT_EQ(RunRecordTakeRun(text, claim), p == 9) << p;
        if (p == 9) break;
    }
    EXPECT_EQ(RunRecordTablePath(), "/tmp/x/highscore.dat");
    Recording recording;
    RunClaim read;
    std::string problem;
    ASSERT_EQ(ParseRunText(text, recording, read, problem), 0) << problem << "\n" << text;
    EXPECT_EQ(read.name, "Rex");
    EXPECT_EQ(read.score, 250);
    EXPECT_EQ(read.rank, 3);
    EXPECT_EQ(read.webs, 1);
    EXPECT_EQ(read.frames, 8);  // presentation 9 is frame 7
    EXPECT_EQ(recording.framesRun, 8);
    ASSERT_FALSE(recording.hashes.empty());
    EXPECT_EQ(recording.hashes.back().frame, 7);
    RunRecordReset();
}

TEST(RunRecordTest, TheRecordingStaysWithinItsBound)
{
    RunRecordReset();
    std::vector<uint8_t> table(kRecordedTableBytes, 0);
    RunRecordSetup("test", table.data());
    std::vector<uint16_t> pixels(176 * 220, 0);
    RunRecordPresented(pixels.data());
    RunRecordPresented(pixels.data());
    RunRecordPresented(pixels.data());  // frame 0: the header
    for (int i = 0; i < 400000 && !RunRecordStopped(); ++i) RunRecordKey(i % 2 == 0, kKeyCodeRight);
    EXPECT_TRUE(RunRecordStopped());
    EXPECT_LE(RunRecordHeader().size() + RunRecordBody().size(), kRunRecordLimit);
    // Past the bound no run is made: its recording would not be whole.
    PlatTableEntrySaved(1, "Rex", 250, 1, "/tmp/x/highscore.dat");
    RunRecordPresented(pixels.data());
    std::string text;
    RunClaim claim;
    EXPECT_FALSE(RunRecordTakeRun(text, claim));
    RunRecordReset();
}

TEST(RunRecordTest, ARunMadeAtTheBoundIsStillOneTheReaderTakes)
{
    RunRecordReset();
    std::vector<uint8_t> table(kRecordedTableBytes, 0);
    RunRecordSetup("test", table.data());
    std::vector<uint16_t> pixels(176 * 220, 0);
    for (int p = 0; p < 3; ++p) RunRecordPresented(pixels.data());  // frame 0: the header
    // Key lines up to just under the bound, then an entry saved.
    const size_t line = RecordingEventLine(ScriptEvent{0, ScriptKeyUp, kKeyCodeRight}).size();
    while (!RunRecordStopped() && RunRecordHeader().size() + RunRecordBody().size() + line <= kRunRecordLimit)
        RunRecordKey(false, kKeyCodeRight);
    PlatTableEntrySaved(1, "ABCDEFGHIJKL", 32767, 1000, "/tmp/x/highscore.dat");
    RunRecordPresented(pixels.data());
    std::string text;
    RunClaim claim;
    if (RunRecordTakeRun(text, claim)) {
        EXPECT_LE(text.size(), kRunFileLimit);
        Recording recording;
        RunClaim read;
        std::string problem;
        EXPECT_EQ(ParseRunText(text, recording, read, problem), 0) << problem;
    }
    RunRecordReset();
}

}  // namespace
