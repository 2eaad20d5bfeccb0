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

// The result line is split into words at spaces, so a name has to become one word and come back
// byte for byte. An empty name is written "-", which is why a name that really is "-" must be
// escaped as "%2D": otherwise both would decode to the same thing.
TEST(RunFileTest, NamesSurviveTheResultLine)
{
    const struct {
        std::string name;
        // The word expected in the result line. A space, a percent sign and each byte outside
        // ASCII become "%" and two hex digits, so the three bytes E9 74 E9 give "%E9t%E9"; the "#"
        // stays as it is.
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
    // Both directions are checked from the same row, so a change to the encoder alone or the
    // decoder alone shows up here.
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeRunName(c.name), c.word) << c.name;
        std::string decoded;
        EXPECT_TRUE(DecodeRunName(c.word, decoded)) << c.word;
        EXPECT_EQ(decoded, c.name) << c.word;
    }
    // In order: an escape with no digits, one with a single digit, one with a letter that is no
    // hex digit, an escaped zero byte, thirteen letters where twelve is the most, and an escape
    // cut off at the end of the word.
    for (const char* bad : {"%", "%4", "%G0", "%00", "ABCDEFGHIJKLM", "a%0"}) {
        std::string decoded;
        EXPECT_FALSE(DecodeRunName(bad, decoded)) << bad;
    }
}

// The values sit on both sides of the first comma (999 and 1,234), and the last one needs two
// commas and zeros kept inside its groups.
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
    // The result line is left to the caller, so a test can leave it out, cut it or double it while
    // the rest stays a sound recording.
    std::vector<uint8_t> table(kRecordedTableBytes, 0);
    std::string text = RecordingHeaderLines("1.0.0", 218719, table.data());
    // The start tick is 218,719, so frame 0 at 218,750 is one step of 31 ms later. Paced from
    // there, frame 40 would begin at 218,750 + 40 * 31 = 219,990; its tick line puts it at 220,100
    // instead, 110 ms late.
    text += "0 tick 218750\n35 down start\n39 up start\n# frame 0 hash 1\n40 tick 220100\n";
    // The frames-run line holds a count, not a frame number: the last frame is 40, so 41 frames
    // ran. The result line's "frames" must give the same count.
    text += RecordingFramesRunLine(41) + result;
    return text;
}

// Only the first match is replaced, and a text without a match comes back unchanged. A pattern
// that no longer fits the sample would therefore hand the test an unaltered run, so change the
// patterns together with SampleRun and kGoodResult.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The words are in the order RunResultLine writes them, since one test compares that function's
// output with this text exactly. The closing newline belongs to the line: without it a run counts
// as cut short.
const char kGoodResult[] = "# result name Rex score 1234 rank 1 webs 3 frames 41 date 2026-12-22T12:34:56Z\n";

TEST(RunFileTest, AClaimIsReadFromTheLastLine)
{
    Recording recording;
    RunClaim claim;
    std::string problem;
    // ParseRunText returns 0 for a run it takes and 2 for one it refuses; on a refusal the reason
    // is in problem.
    ASSERT_EQ(ParseRunText(SampleRun(kGoodResult), recording, claim, problem), 0) << problem;
    EXPECT_EQ(claim.name, "Rex");
    EXPECT_EQ(claim.score, 1234);
    EXPECT_EQ(claim.rank, 1);
    EXPECT_EQ(claim.webs, 3);
    EXPECT_EQ(claim.frames, 41);
    EXPECT_EQ(claim.date, "2026-12-22T12:34:56Z");
    // Writing the claim again must give the very line it was read from, so reader and writer
    // cannot drift apart.
    EXPECT_EQ(RunResultLine(claim), kGoodResult);
    // The tick lines are events of their frames.
    ASSERT_EQ(recording.events.size(), 4u);
    // Events keep the order of the text: tick, key down, key up, tick. The "# frame 0 hash 1" line
    // between them is no event, which is why the second tick line is event 3.
    EXPECT_EQ(recording.events[0].kind, ScriptTick);
    EXPECT_EQ(recording.events[0].tick, 218750u);
    EXPECT_EQ(recording.events[3].frame, 40);
    EXPECT_EQ(recording.events[3].tick, 220100u);
}

TEST(RunFileTest, ABrokenRunIsRefusedSayingWhy)
{
    // Each row spoils one thing in a run that is otherwise taken, and said is a part of the
    // message that only the intended check should give. The zero byte, for one, stands after the
    // result line, yet the message must name the byte and not a line out of place.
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
    // The recording, claim and message are made anew for each row, so nothing read from one broken
    // run can help or hide the next.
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
        // A count of frames, so the last frame is one less. With a hash line at frame 256, 513
        // frames end at frame 512, which is 256 further on and taken; 514 frames end at 513, which
        // is 257 and refused.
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
        // Both counts have to change together, or the run would be refused for claiming other
        // frames than its frames-run line, and the gap would go untested. The outer pattern
        // "frames 41 " ends in a space, so it matches the result line and not the frames-run line.
        const std::string text = Replaced(
            Replaced(SampleRun(kGoodResult), "# frames-run 41", c.lines + std::string("# frames-run ") + frames),
            "frames 41 ", "frames " + frames + " ");
        Recording recording;
        RunClaim claim;
        std::string problem;
        EXPECT_EQ(ParseRunText(text, recording, claim, problem), c.taken ? 0 : 2) << c.what << ": " << problem;
        // A refusal must also be for the gap; code 2 alone could come from another check.
        if (!c.taken) {
            EXPECT_NE(problem.find("for more than 256 frames"), std::string::npos) << c.what << ": " << problem;
        }
    }
}

TEST(RunFileTest, TheCompactFormReadsAsTheSameRecording)
{
    const std::string text = SampleRun(kGoodResult) + "";
    const std::string compact = CompactRecordingText(text);
    // In the compact form a frame is written as its distance from the event line before it: after
    // the tick line of frame 0, frame 35 becomes +35 and frame 39 becomes +4.
    EXPECT_NE(compact.find("\n+35 down start\n+4 up start\n"), std::string::npos) << compact;
    Recording plain;
    Recording packed;
    std::string error;
    // One parser reads both forms, so the compact text needs no unpacking step before it.
    ASSERT_TRUE(ParseRecording(text, plain, error)) << error;
    ASSERT_TRUE(ParseRecording(compact, packed, error)) << error;
    // The sizes must agree before the loop, which indexes both lists by the length of the first.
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

// A table of ten entries, best first: "Max" 2000, then "Pelko-Dog" with
// 1234 (twice), 1000, 900 ... 400.
const RankTable& OtherTable()
{
    // Static, because the outcomes under test keep only a pointer to the table. Each call fills in
    // the same values again, so a case that wants a different table must change a copy.
    static RankTable table;
    table.name = "mine.dat";
    const int32_t scores[10] = {2000, 1234, 1234, 1000, 900, 800, 700, 600, 500, 400};
    for (int entry = 0; entry < 10; ++entry) {
        // An entry takes 20 bytes: 12 for the name, filled up with zeros, then the score in 4
        // bytes, lowest byte first. 1234 is 0x04D2, so bytes 12 to 15 hold D2 04 00 00.
        uint8_t* record = table.bytes + 20 * entry;
        const char* name = entry == 0 ? "Max" : "Pelko-Dog";
        for (int i = 0; i < 12; ++i) record[i] = 0;
        for (int i = 0; name[i] != '\0'; ++i) record[i] = static_cast<uint8_t>(name[i]);
        for (int i = 0; i < 4; ++i)
            record[12 + i] = static_cast<uint8_t>(static_cast<uint32_t>(scores[entry]) >> (8 * i));
    }
    return table;
}

TEST(RunFileTest, TheVerdictNamesWhatDoesNotMatch)
{
    // The claim and the outcome start out in full agreement; the entry is saved in frame 40, the
    // last of 41. Each row then changes what it is about, so its verdict can be laid to that
    // change.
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
        // A plain function pointer, so the lambdas in the table may capture nothing. That is why
        // the tables they point to are static inside them.
        void (*change)(RunOutcome&);
        // 0 is a verified run and 3 one whose replay does not bear out its claim. Another table or
        // an oddity alters the words of a verdict but leaves the code at 0.
        int code;
        const char* said;
    } cases[] = {
        {"the same", [](RunOutcome&) {}, 0,
         "verified: 1,234 points by Rex, rank 1 in the table this run started from, 3 webs, 41 frames"},
        {"a run from the program's start", [](RunOutcome& o) { o.startsAtGame = false; }, 0,
         "verified: 1,234 points by Rex, rank 1 in the table of the session this run recorded, 3 webs, 41 frames"},
        {"ranked in another table: below its equals", [](RunOutcome& o) { o.otherTable = &OtherTable(); }, 0,
         "verified: 1,234 points by Rex, rank 4 in the table mine.dat if it were entered there (rank 1 in the table "
         "this run started from), 3 webs, 41 frames"},
        {"ranked in another table that holds its entry",
         [](RunOutcome& o) {
             // Entry 2 begins at byte 40 and already scores 1234, so giving it the name Rex makes
             // it the claimed entry. The verdict then gives the place where it stands, 3, instead
             // of the 4 it would get if entered below its equals.
             static RankTable holding = OtherTable();
             holding.bytes[20 * 2] = 'R';
             holding.bytes[20 * 2 + 1] = 'e';
             holding.bytes[20 * 2 + 2] = 'x';
             // The zero ends the name after "Rex"; what is left of the longer name behind it must
             // not count in the comparison.
             holding.bytes[20 * 2 + 3] = 0;
             o.otherTable = &holding;
         },
         0, "rank 3 in the table mine.dat, where its entry is (rank 1 in the table this run started from)"},
        {"too low for another table",
         [](RunOutcome& o) {
             static RankTable high = OtherTable();
             // Byte 13 is the second lowest byte of the score, so 0x7F there makes every score at
             // least 0x7F00 = 32,512, far above the claimed 1,234, and no place is left for it.
             for (int entry = 0; entry < 10; ++entry) high.bytes[20 * entry + 13] = 0x7F;
             o.otherTable = &high;
         },
         0,
         "verified: 1,234 points by Rex, too low for the table mine.dat (rank 1 in the table this run started "
         "from), 3 webs"},
        {"a start the game never gives", [](RunOutcome& o) { o.oddity = "its random numbers were seeded at tick 5"; },
         0,
         "verified: 1,234 points by Rex, rank 1 in the table this run started from, 3 webs, 41 frames; but the game "
         "never starts so: its random numbers were seeded at tick 5"},
        {"a frame differs",
         [](RunOutcome& o) {
             o.differs = true;
             // The text found by the replay is passed on in the verdict, behind "not verified: ".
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
        // A fresh copy for each row, since change alters what it is given.
        RunOutcome outcome = played;
        c.change(outcome);
        std::string verdict;
        EXPECT_EQ(JudgeRun(claim, outcome, verdict), c.code) << c.what;
        EXPECT_NE(verdict.find(c.said), std::string::npos) << c.what << ": " << verdict;
        // A plain verified run gets no more words than those of its claim.
        if (c.code == 0 && outcome.oddity.empty()) {
            // Rows with an oddity are left out because "; but" is how the verdict adds it.
            EXPECT_EQ(verdict.find("; but"), std::string::npos) << c.what;
        }
    }
}

// What of a run's start and clock the game itself never gives is named;
// what the desktop and the page give (a start tick from 100,000 on, a pause)
// is not.
TEST(RunFileTest, AStartOrClockTheGameNeverGivesIsNamed)
{
    std::vector<uint8_t> table(kRecordedTableBytes, 0);
    // Builds a recording that starts at a game. The menu's frame is at menuTick, the game's first
    // frame at startTick, and seed is the tick at which the clock that seeded the random numbers
    // started.
    auto game = [&](uint32_t startTick, uint32_t menuTick, uint32_t seed, uint64_t draws, const std::string& body) {
        PlatGameStart start;
        start.menuTick = menuTick;
        return RecordingHeaderLines("1.0.0", startTick, table.data(), kRecordingFormatGame) +
               RecordingGameStartLine(start, seed, draws) + body;
    };
    // This one starts at the program's start and has no game start line, so its start tick, 5, is
    // what the check takes for the seed.
    const std::string session = RecordingHeaderLines("1.0.0", 5, table.data());
    const struct {
        const char* what;
        std::string text;
        // Some figures follow from the 31 ms step. From 104,681, frame 9 begins at 104,681 + 9 *
        // 31 = 104,960, so a frame 10 at 104,972 is 12 ms later and one at 100,000 is 4,960 ms
        // earlier. The 4,650 ms before the game hold 150 frames of 7 numbers, 1,050 in all, so
        // 1,100 is too many.
        const char* said;  // "" for nothing
    } cases[] = {
        {"a player's game", game(104681, 104650, 100000, 93, "10 tick 105000\n"), ""},
        {"a pause of a day", game(104681, 104650, 100000, 93, "10 tick 86500000\n"), ""},
        {"the latest start", game(1200000, 1160100, 1160000, 30, ""), ""},
        {"a seed below the clock's start", game(104681, 104650, 5, 93, ""),
         "its random numbers were seeded at tick 5, where the game's clock starts between 100,000 and 1,160,000"},
        {"a seed past it", game(2104681, 2104650, 2000000, 93, ""), "seeded at tick 2,000,000"},
        {"a game chosen before its clock started", game(104681, 99000, 100000, 0, ""),
         "its game was chosen at tick 99,000, before the clock that seeded it started (100,000)"},
        {"a first frame too soon after the menu's", game(104681, 104670, 100000, 93, ""),
         "its first frame began at tick 104,681, not 31 ms or more after the menu's frame that chose it (104,670)"},
        {"more numbers than the menu's time draws", game(104681, 104650, 100000, 1100, ""),
         "1,100 random numbers were drawn in the 4,650 ms before its game, more than the game draws (7 a frame)"},
        {"a frame too soon", game(104681, 104650, 100000, 93, "10 tick 104972\n"),
         "frame 10 began 12 ms after the frame before it, where the game waits 31 ms or more"},
        {"a clock going back", game(104681, 104650, 100000, 93, "10 tick 100000\n"),
         "frame 10 began 4,960 ms before the frame before it"},
        {"a run from the program's start seeded below the clock", session, "seeded at tick 5"},
    };
    for (const auto& c : cases) {
        Recording recording;
        std::string error;
        ASSERT_TRUE(ParseRecording(c.text, recording, error)) << c.what << ": " << error;
        const std::string oddity = RunClockOddity(recording);
        // The empty case needs its own branch: searching for an empty string succeeds in any text,
        // so an unwanted oddity would pass unnoticed.
        if (c.said[0] == '\0')
            EXPECT_EQ(oddity, "") << c.what;
        else
            EXPECT_NE(oddity.find(c.said), std::string::npos) << c.what << ": " << oddity;
    }
}

// A run is held to a length no game reaches: the claim of one frame more is
// refused in words before anything replays.
TEST(RunFileTest, ARunLongerThanAnyGameIsRefusedByItsBound)
{
    std::vector<uint8_t> table(kRecordedTableBytes, 0);
    // Exactly the limit is taken and one frame more is refused. At 31 ms a frame, 5,600,000 frames
    // last 173,600 seconds, a little over 48 hours.
    for (long frames : {kRunFrameLimit, kRunFrameLimit + 1}) {
        std::string text = RecordingHeaderLines("1.0.0", 100000, table.data());
        // The long run needs its regular hash lines and one for its last frame, or it would be
        // refused for a gap in them and not for its length.
        for (long frame = 0; frame < frames; frame += kRecordingHashPeriod) text += RecordingHashLine(frame, 1);
        text += RecordingHashLine(frames - 1, 1) + RecordingFramesRunLine(frames);
        RunClaim claim;
        claim.name = "Rex";
        claim.rank = 1;
        claim.frames = frames;
        claim.date = "2030-01-01T00:00:00Z";
        // The result line is written from the same count as the frames-run line, so the two agree
        // and only the bound can refuse the run.
        text += RunResultLine(claim);
        Recording recording;
        RunClaim read;
        std::string problem;
        const int code = ParseRunText(text, recording, read, problem);
        if (frames == kRunFrameLimit) {
            EXPECT_EQ(code, 0) << problem;
        } else {
            EXPECT_EQ(code, 2);
            // The message is spelled out with its numbers, so a new kRunFrameLimit needs new words
            // here as well.
            EXPECT_NE(problem.find("claims 5,600,001 frames, more than the 5,600,000 (two days of one game) a run "
                                   "may hold"),
                      std::string::npos)
                << problem;
        }
    }
}

// The recorder's clock: the tick each frame's readings gave, replayed by
// the rule of the tick lines (previous + 31 unless a line says otherwise).
TEST(RunRecordTest, TheRecordingCarriesEveryClockReadingThatIsNotPaced)
{
    // The recorder's state outlives a test, so each of these tests resets it before it starts and
    // again when it is done.
    RunRecordReset();
    // Filled with 7 so that the check of highScores[0] below shows the table went into the header
    // and came back.
    std::vector<uint8_t> table(kRecordedTableBytes, 7);
    RunRecordSetup("test", table.data());
    std::vector<uint16_t> pixels(176 * 220, 0);
    // Loading: the seed, then the black frame and the loading screen.
    EXPECT_EQ(RunClockRead(5000), 5000u);
    EXPECT_EQ(RunClockRead(5003), 5000u);  // one frame, one reading
    // These two pictures come before frame 0, so a presentation's frame number is its index less 2
    // in all the recorder's tests.
    RunRecordPresented(pixels.data());     // black frame
    RunRecordPresented(pixels.data());     // loading screen
    // Real frame starts: on time, late by 4, a pause of 2 s, on time.
    const uint32_t starts[] = {5040, 5071, 5106, 7106, 7137, 7168};
    std::vector<uint32_t> seen;
    // Within a frame the order matters: a reading before the wait, then RunClockWaited with the
    // tick the wait ended at, then readings that must all give that tick. The reading 9 ms later
    // still returns the start, and it replaces the earlier one in seen.
    for (uint32_t start : starts) {
        seen.push_back(RunClockRead(start - 20));  // before the wait
        RunClockWaited(start);
        seen.back() = RunClockRead(start + 9);  // within the frame: the start
        if (start == 5106) RunRecordKey(true, kKeyCodeLeft);
        RunRecordPresented(pixels.data());
    }
    ASSERT_EQ(seen.size(), 6u);
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], starts[i]) << i;

    // The header is asked for before the text is put together; header, body and ending joined in
    // this order make one whole recording.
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
        // Frame 0 takes the start tick as it is; only later frames add a step. A tick line then
        // overrides the result: frame 2 would be 5,071 + 31 = 5,102, and its line makes it 5,106.
        if (frame > 0) tick += 31;
        // next moves on through the events and is never set back, which relies on their being in
        // frame order.
        for (; next < recording.events.size() && recording.events[next].frame == frame; ++next)
            if (recording.events[next].kind == ScriptTick) tick = recording.events[next].tick;
        replayed.push_back(tick);
    }
    EXPECT_EQ(replayed, std::vector<uint32_t>(std::begin(starts), std::end(starts))) << text;
    // Only the frames that were not paced have a tick line: 0, 2 and 3.
    size_t tickLines = 0;
    // Each comparison adds 1 or 0. Frame 0 needs a line because it began at 5,040 and not at the
    // start tick 5,000; frames 1, 4 and 5 each follow 31 ms after the one before.
    for (const ScriptEvent& event : recording.events) tickLines += event.kind == ScriptTick;
    EXPECT_EQ(tickLines, 3u) << text;
    EXPECT_NE(text.find("\n2 down left\n"), std::string::npos) << text;
    RunRecordReset();
}

TEST(RunRecordTest, AFrameThatSavesAnEntryMakesARunOfItsGameAlone)
{
    RunRecordReset();
    std::vector<uint8_t> table(kRecordedTableBytes, 0);
    table[0] = 'A';
    RunRecordSetup("test", table.data());
    std::vector<uint16_t> pixels(176 * 220, 0);
    std::string text;
    RunClaim claim;
    // The seed and the 40 draws come before the game is chosen; the run must carry both, so that a
    // replay can bring the random numbers to the same point.
    PlatSeedRandom(123456);
    for (int i = 0; i < 40; ++i) PlatRandom();
    for (int p = 0; p < 12; ++p) {
        RunClockRead(100000 + 31 * p);
        // Presentation 2 is frame 0, two frames before the game is chosen, so this key belongs in
        // the program's own recording and not in the run.
        if (p == 2) RunRecordKey(true, kKeyCodeLeft);  // the menu's: not the game's
        if (p == 4) {
            // The menu of frame 2 chooses the game; the table then changes.
            PlatGameStart start;
            start.menuTick = 100000 + 31 * 4;
            start.spiderAnimTick = 2;
            start.keyboard[2] = 5;
            start.keys[2] = 1;
            // This call marks the current frame as the one that chose the game. The table is
            // changed straight after it, so the 'A' found in the run shows that it holds the table
            // as it stood at the call.
            PlatGameStarting(start);
            table[0] = 'B';
        }
        if (p == 5) RunRecordKey(false, kKeyCodeLeft);  // after the menu frame: the game's first frame's
        // The name is 12 bytes as in the table: three letters, eight written zeros and the one
        // that ends the literal. The numbers after it are the score and the webs, and the 3 before
        // it is the rank.
        if (p == 9) PlatTableEntrySaved(3, "Rex\0\0\0\0\0\0\0\0", 250, 1, "/tmp/x/highscore.dat");
        RunRecordPresented(pixels.data());
        // The run is ready only once the saving frame has been presented, because that picture
        // belongs to it. Asking after every presentation shows that none comes earlier.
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
    // Presentation 9 is frame 7; the game began at frame 3 (presentation 5).
    EXPECT_EQ(read.frames, 5);
    EXPECT_EQ(recording.framesRun, 5);
    // The saving frame, 4, has a hash line although it is far from a multiple of 256, so the
    // picture is checked up to the run's end.
    ASSERT_FALSE(recording.hashes.empty());
    EXPECT_EQ(recording.hashes.front().frame, 0);
    EXPECT_EQ(recording.hashes.back().frame, 4);
    // Where the game started: its first frame's tick, the table as it was
    // chosen, the random numbers as they stood, the values it kept.
    EXPECT_EQ(recording.format, kRecordingFormatGame);
    ASSERT_TRUE(recording.hasGameStart);
    // Presentation 5 was read at 100,000 + 155, which is 31 ms after the menu's frame.
    EXPECT_EQ(recording.startTick, 100000u + 31 * 5);
    EXPECT_EQ(recording.highScores[0], 'A');
    EXPECT_EQ(recording.randomSeed, 123456u);
    EXPECT_EQ(recording.randomDraws, 40u);
    EXPECT_EQ(recording.gameStart.menuTick, 100000u + 31 * 4);
    EXPECT_EQ(recording.gameStart.spiderAnimTick, 2);
    EXPECT_EQ(recording.gameStart.keyboard[2], 5);
    EXPECT_EQ(recording.gameStart.keys[2], 1);
    // The key let go after the menu's frame reaches the game's first frame.
    ASSERT_EQ(recording.events.size(), 1u) << text;
    EXPECT_EQ(recording.events[0].frame, 0);
    EXPECT_EQ(recording.events[0].kind, ScriptKeyUp);
    // The program's own recording still starts at its start.
    EXPECT_NE(RunRecordHeader().find("# format 2\n"), std::string::npos);
    EXPECT_NE(RunRecordBody().find("0 down left\n"), std::string::npos) << RunRecordBody();
    RunRecordReset();
}

TEST(RunRecordTest, AnEntrySavedWithNoGameChosenMakesNoRun)
{
    RunRecordReset();
    std::vector<uint8_t> table(kRecordedTableBytes, 0);
    RunRecordSetup("test", table.data());
    std::vector<uint16_t> pixels(176 * 220, 0);
    std::string text;
    RunClaim claim;
    for (int p = 0; p < 6; ++p) {
        // The save comes in frame 2, well after the header, so the only thing that differs from a
        // good run is that PlatGameStarting was never called.
        if (p == 4) PlatTableEntrySaved(3, "Rex", 250, 1, "/tmp/x/highscore.dat");
        RunRecordPresented(pixels.data());
        EXPECT_FALSE(RunRecordTakeRun(text, claim)) << p;
    }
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
    PlatGameStarting(PlatGameStart());
    RunRecordPresented(pixels.data());  // frame 0: the header; it chose the game
    RunRecordPresented(pixels.data());  // the game's first frame
    // No picture is presented in between, so all keys gather in one frame and the text grows by
    // key lines alone. The 400,000 only makes the loop end should the bound never be reached.
    for (int i = 0; i < 400000 && !RunRecordStopped(); ++i) RunRecordKey(i % 2 == 0, kKeyCodeRight);
    EXPECT_TRUE(RunRecordStopped());
    EXPECT_TRUE(RunRecordGameStopped());
    // The game's recording and the program's are held to the limit each on its own, the latter
    // with its header counted in.
    EXPECT_LE(RunRecordGameSize(), kRunRecordLimit);
    EXPECT_LE(RunRecordHeader().size() + RunRecordBody().size(), kRunRecordLimit);
    // Past the bound no run is made: its recording would not be whole.
    PlatTableEntrySaved(1, "Rex", 250, 1, "/tmp/x/highscore.dat");
    // A save turns into a run at the next presentation, so this one is needed before the check
    // that there is none.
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
    for (int p = 0; p < 3; ++p) {
        if (p == 2) PlatGameStarting(PlatGameStart());
        RunRecordPresented(pixels.data());  // frame 0: the header; it chose the game
    }
    RunRecordPresented(pixels.data());  // the game's first frame
    // Key lines up to just under the bound, then an entry saved.
    const size_t line = RecordingEventLine(ScriptEvent{0, ScriptKeyUp, kKeyCodeRight}).size();
    while (!RunRecordGameStopped() && RunRecordGameSize() + line <= kRunRecordLimit) RunRecordKey(false, kKeyCodeRight);
    // A name of full length, the highest score and four digits of webs make the result line long,
    // just where the least room is left.
    PlatTableEntrySaved(1, "ABCDEFGHIJKL", 32767, 1000, "/tmp/x/highscore.dat");
    RunRecordPresented(pixels.data());
    std::string text;
    RunClaim claim;
    // Made or not, a run is never one the reader refuses.
    if (RunRecordTakeRun(text, claim)) {
        // The ending and the result line are added after the key lines, so the finished text is
        // held to the reader's limit for a file, not to the recorder's own.
        EXPECT_LE(text.size(), kRunFileLimit);
        Recording recording;
        RunClaim read;
        std::string problem;
        EXPECT_EQ(ParseRunText(text, recording, read, problem), 0) << problem;
    }
    RunRecordReset();
}

}  // namespace
