// Recorded games: the lines the desktop writes read back as they were meant,
// the recording's own comment lines are refused when malformed, and a run is
// followed against the hash lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/common/recording.h"
#include "platform/platform.h"

namespace {

// Builds recording text with the line writers, reads it back with ParseRecording, and compares the
// Recording, or the start of the error, with what was meant. Two further stages use a parsed or
// hand-filled Recording: RecordingFeed hands its events out as window messages, and RecordingCheck
// compares frame hashes and the run's length with it. Both keep a place in the recording, so their
// calls go in rising frame order and a new run takes a new object. SampleTable supplies the high
// score bytes for the headers, the same ones on each call, so a test can compare them after the
// round trip.
std::array<uint8_t, kRecordedTableBytes> SampleTable()
{
    std::array<uint8_t, kRecordedTableBytes> table{};
    // The cast keeps the low 8 bits: byte 0 is 3, byte 1 is 10, byte 36 is 255 and byte 37 wraps
    // from 262 to 6. Neighbours always differ, so a shifted or swapped byte shows up in the
    // comparison.
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i * 7 + 3);
    return table;
}

TEST(RecordingTest, WrittenLinesReadBackAsTheyWereMeant)
{
    const std::array<uint8_t, kRecordedTableBytes> table = SampleTable();
    // The start tick is the largest 32-bit value, and the first hash below is above 2147483647 as
    // well. Reading either through a signed 32-bit number would spoil it.
    std::string text = RecordingHeaderLines("1.0.0", 4294967295u, table.data());
    text += RecordingEventLine(ScriptEvent{0, ScriptKeyDown, kKeyCodeStart});
    text += RecordingHashLine(0, 2166136261u);
    // Two events share frame 3, so their order within the frame has to survive the trip: the
    // release of start comes before the press of left.
    text += RecordingEventLine(ScriptEvent{3, ScriptKeyUp, kKeyCodeStart});
    text += RecordingEventLine(ScriptEvent{3, ScriptKeyDown, kKeyCodeLeft});
    text += RecordingEventLine(ScriptEvent{300, ScriptClose, 0});
    text += RecordingHashLine(256, 0);
    text += RecordingFramesRunLine(300);

    Recording recording;
    std::string error;
    ASSERT_TRUE(ParseRecording(text, recording, error)) << error << "\n" << text;
    EXPECT_TRUE(recording.hasStartTick);
    EXPECT_EQ(recording.startTick, 4294967295u);
    EXPECT_TRUE(recording.hasHighScores);
    EXPECT_EQ(recording.highScores, table);
    ASSERT_EQ(recording.events.size(), 4u);
    EXPECT_EQ(recording.events[1].frame, 3);
    EXPECT_EQ(recording.events[1].kind, ScriptKeyUp);
    EXPECT_EQ(recording.events[2].keyCode, kKeyCodeLeft);
    EXPECT_EQ(recording.events[3].kind, ScriptClose);
    ASSERT_EQ(recording.hashes.size(), 2u);
    EXPECT_EQ(recording.hashes[0].hash, 2166136261u);
    EXPECT_EQ(recording.hashes[1].frame, 256);
    EXPECT_EQ(recording.framesRun, 300);
    // The frames-run line decides here. Counting one past the last event, as is done for a script
    // without that line, would give 301 because the close is at frame 300.
    EXPECT_EQ(RecordingExtent(recording), 300);
    // The first newline ends the title line, so this pins the start tick to the second line of the
    // header.
    EXPECT_EQ(text.find("# start-tick 4294967295\n"), text.find('\n') + 1);
    // The events must stand on adjacent lines with plain decimal frames and key names, and the
    // close carries no key.
    EXPECT_NE(text.find("\n3 up start\n3 down left\n300 close\n"), std::string::npos);
}

TEST(RecordingTest, APlainKeyScriptHasNoFactsAndFreeComments)
{
    Recording recording;
    std::string error;
    // Two of these comments begin like fact lines but lack their form, so they stay free text. The
    // remark behind the event is not read as a fact either, though "hash x" would be malformed on
    // a line of its own.
    ASSERT_TRUE(
        ParseRecording("# frame 40: the menu\n# hash of nothing\n5 down a # frame 5 hash x\n# end\n", recording, error))
        << error;
    EXPECT_FALSE(recording.hasStartTick);
    EXPECT_FALSE(recording.hasHighScores);
    EXPECT_TRUE(recording.hashes.empty());
    // Here -1 stands for no frames-run line, which keeps it apart from a run of 0 frames.
    EXPECT_EQ(recording.framesRun, -1);
    EXPECT_EQ(RecordingExtent(recording), 6);  // one past its last event
}

TEST(RecordingTest, MalformedFactLinesNameTheirLine)
{
    // The table is written as two hex digits a byte, so 400 digits make a full one. The bad cases
    // are a byte short, end in a digit that is not hex, or give two tables on one line.
    const std::string goodTable(400, '0');
    const std::string bad[] = {
        "# start-tick",
        "# start-tick 4294967296",
        "# start-tick -5",
        "# start-tick 12 34",
        "# high-scores " + std::string(398, '0'),
        "# high-scores " + std::string(399, '0') + "g",
        "# high-scores " + goodTable + " " + goodTable,
        "# frame 256 hash",
        "# frame 256 hash 12x",
        "# frame x hash 12",
        "# frame 256 hash 4294967296",
        "# frames-run",
        "# frames-run many",
        "# start-tick 5",  // a second one: line 1 below has the first
        "# format",
        "# format 0",
        "# format 4",
        "# format 2 1",
        "# format two",
    };
    for (const std::string& line : bad) {
        Recording recording;
        std::string error;
        const std::string text = "# start-tick 1\n0 down a\n" + line + "\n";
        EXPECT_FALSE(ParseRecording(text, recording, error)) << line;
        EXPECT_EQ(error.rfind("line 3:", 0), 0u) << error;
        EXPECT_TRUE(recording.events.empty());
    }
}

TEST(RecordingTest, FramesFarBeyondTheLineBeforeThemAreRefused)
{
    // One frame more than the largest gap allowed, so the cases below test both sides of the
    // limit: this value is refused and kMaxFrameGap itself is taken.
    const std::string far = std::to_string(kMaxFrameGap + 1);
    const struct {
        std::string text;
        int badLine;  // 0: taken
    } cases[] = {
        {"# frame 1000000000 hash 1\n", 1},
        {"# frames-run 1000000000\n", 1},
        {"999999999 close\n", 1},
        {"0 down start\n" + far + " up start\n", 2},
        {"0 down start\n# frame " + std::to_string(kMaxFrameGap + 1) + " hash 5\n", 2},
        {"# frame 30000 hash 1\n0 down a\n# frame 70000 hash 1\n", 3},
        {"0 down a\n# frame " + std::to_string(kMaxFrameGap) + " hash 5\n", 0},
        {"# frames-run " + std::to_string(kMaxFrameGap) + "\n", 0},
        // Out of order in the file, close enough in frame order.
        {"60000 up a\n30000 down a\n0 down a\n", 0},
    };
    for (const auto& c : cases) {
        Recording recording;
        std::string error;
        const bool taken = ParseRecording(c.text, recording, error);
        EXPECT_EQ(taken, c.badLine == 0) << c.text << error;
        if (c.badLine == 0) continue;
        EXPECT_EQ(error.compare(0, 7 + std::to_string(c.badLine).size(), "line " + std::to_string(c.badLine) + ": "), 0)
            << error;
        EXPECT_NE(error.find("frames past the frame before it"), std::string::npos) << error;
        EXPECT_TRUE(recording.events.empty() && recording.hashes.empty());
    }
    // A long recording with a hash line every 256 frames is taken whole.
    std::string longGame;
    // Frame 400000 is far past the limit counted from the start, but each hash line is only one
    // period after the one before. The limit is on the step and not on the length of a game.
    for (long frame = 0; frame <= 400000; frame += kRecordingHashPeriod) longGame += RecordingHashLine(frame, 1);
    Recording recording;
    std::string error;
    EXPECT_TRUE(ParseRecording(longGame, recording, error)) << error;
}

TEST(RecordingTest, ABadLineIsQuotedShortAndEscaped)
{
    // Terminal control sequences, a quote, a backslash and then a million letters. Printed raw,
    // the first would act on the terminal and the last would flood it.
    const std::string evil = "\x1b[2J\x1b]0;owned\x07 \"\\" + std::string(1000000, 'x');
    // The same text is tried as a whole line and as the value of a fact line, since both end up
    // quoted in an error.
    for (const std::string& text : {"0 down a\n" + evil + "\n", "0 down a\n# start-tick " + evil + "\n"}) {
        Recording recording;
        std::string error;
        ASSERT_FALSE(ParseRecording(text, recording, error));
        EXPECT_EQ(error.compare(0, 8, "line 2: "), 0) << error.substr(0, 100);
        EXPECT_LT(error.size(), 300u);
        EXPECT_NE(error.find("\\x1b[2J\\x1b]0;owned\\x07"), std::string::npos) << error;
        // The dots stand outside the closing quote, so the reader can tell a shortened quotation
        // from a line that really ends in dots.
        EXPECT_NE(error.find("xxx\"..."), std::string::npos) << error;
        // Only printable ASCII may remain. The test holds whether char is signed or not: a byte of
        // 0x80 or more is negative and fails the first half, or is large and fails the second.
        for (char c : error) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << error.substr(0, 100);
    }
}

TEST(RecordingTest, ARecordingsTornLastLineIsLeftOutAndNamed)
{
    const std::array<uint8_t, kRecordedTableBytes> table = SampleTable();
    const std::string header = RecordingHeaderLines("1.0.0", 100000, table.data());
    const std::string whole = header + "0 down start\n# frame 0 hash 7\n3 up start\n";
    const int headerLines = static_cast<int>(std::count(header.begin(), header.end(), '\n'));
    const int next = headerLines + 4;  // the line after whole's
    // A cutLine of 0 means no line was torn. The events and hashes are those of the whole lines
    // before the cut, so a torn line adds to neither, even when it would parse.
    const struct {
        std::string text;
        int cutLine;
        size_t events;
        size_t hashes;
    } cases[] = {
        {whole + RecordingFramesRunLine(4), 0, 2, 1},
        {whole, 0, 2, 1},  // killed between whole lines: no frames-run line
        {whole + "5 dow", next, 2, 1},
        {whole + "5 down left", next, 2, 1},          // even a line that reads well: its newline is missing
        {whole + "# frame 256 hash 12", next, 2, 1},  // the hash may be cut in the middle
        {header + "# frame 0 ha", headerLines + 1, 0, 0},
        {header.substr(0, header.find("# high-scores") + 50), 3, 0, 0},  // inside the table: no table
    };
    for (const auto& c : cases) {
        Recording recording;
        std::string error;
        ASSERT_TRUE(ParseRecording(c.text, recording, error)) << error;
        EXPECT_EQ(recording.cutLine, c.cutLine) << c.text.substr(header.size() / 2);
        EXPECT_EQ(recording.events.size(), c.events);
        EXPECT_EQ(recording.hashes.size(), c.hashes);
        const std::string note = RecordingCutNote(recording);
        // A torn recording has no frames-run line either, so the torn line is reported first as
        // the more exact finding. The missing frames-run line is named only when the text stops
        // between whole lines.
        if (c.cutLine > 0) {
            EXPECT_NE(note.find("cut short (line " + std::to_string(c.cutLine) + " is torn"), std::string::npos)
                << note;
        } else if (recording.framesRun < 0) {
            EXPECT_NE(note.find("cut short (it has no frames-run line"), std::string::npos) << note;
        } else {
            EXPECT_EQ(note, "");
        }
    }
    // A key script written by hand may end without a newline; a bad line
    // there is still a fault, not a cut.
    Recording script;
    std::string error;
    ASSERT_TRUE(ParseRecording("0 down a\n5 up a", script, error)) << error;
    EXPECT_EQ(script.events.size(), 2u);
    EXPECT_EQ(RecordingCutNote(script), "");
    EXPECT_FALSE(ParseRecording("0 down a\n5 up", script, error));
    EXPECT_EQ(error.compare(0, 8, "line 2: "), 0) << error;
}

TEST(RecordingTest, HashIsFnv1aOfTheFrameBytes)
{
    // 176 by 220 pixels are 38720, at two bytes each the 77440 bytes hashed below.
    std::vector<uint16_t> frame(176 * 220, 0);
    // FNV-1a 32 of 77,440 zero bytes, worked out independently.
    uint32_t expected = 2166136261u;
    // FNV-1a first XORs in the byte and then multiplies by the prime. XOR with zero changes
    // nothing, so only the multiplications remain, wrapping at 32 bits.
    for (int i = 0; i < 77440; ++i) expected *= 16777619u;
    EXPECT_EQ(HashFrame(frame.data()), expected);
    // Changing the last pixel shows that the hash reads right to the end of the frame.
    frame[176 * 220 - 1] = 1;
    EXPECT_NE(HashFrame(frame.data()), expected);
}

// Two frames and their XXH3-64 as xxhsum -H3 gives it for the same bytes
// (all zeroes; pixel i = i * 40503 + 7, little-endian): format 2 keeps the
// low 32 bits.
TEST(RecordingTest, EachFormatHasItsOwnHash)
{
    std::vector<uint16_t> zeroes(176 * 220, 0);
    std::vector<uint16_t> pattern(176 * 220);
    // The cast keeps the low 16 bits: pixel 0 is 7, pixel 1 is 40510 and pixel 2 is 81013 - 65536
    // = 15477. Unlike the zero frame, this one also shows up pixels or bytes taken in the wrong
    // order.
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint16_t>(i * 40503 + 7);
    // These constants must stay put: recordings already written hold hashes made this way, and a
    // different result would make them all fail to match.
    EXPECT_EQ(HashFrameFor(kRecordingFormatXxh3, zeroes.data()), 0x51e7fdd7u);
    EXPECT_EQ(HashFrameFor(kRecordingFormatXxh3, pattern.data()), 0x4608fe62u);
    EXPECT_EQ(HashFrameFor(kRecordingFormatFnv, pattern.data()), HashFrame(pattern.data()));
    EXPECT_NE(HashFrameFor(kRecordingFormatFnv, zeroes.data()), HashFrameFor(kRecordingFormatXxh3, zeroes.data()));
}

TEST(RecordingTest, TheFormatLineNamesTheHashAndIsFormatOneWhenMissing)
{
    Recording recording;
    std::string error;
    ASSERT_TRUE(ParseRecording("# start-tick 1\n0 down a\n# frame 0 hash 7\n", recording, error)) << error;
    EXPECT_FALSE(recording.hasFormat);
    // A missing line is read as format 1 and not as the newest, so the older hash is used to check
    // such a recording.
    EXPECT_EQ(recording.format, kRecordingFormatFnv);

    const std::array<uint8_t, kRecordedTableBytes> table = SampleTable();
    const std::string written = RecordingHeaderLines("1.0.0", 5, table.data());
    EXPECT_NE(written.find("\n# format 2\n"), std::string::npos) << written;
    ASSERT_TRUE(ParseRecording(written + "# frame 0 hash 7\n", recording, error)) << error;
    EXPECT_TRUE(recording.hasFormat);
    EXPECT_EQ(recording.format, kRecordingFormatXxh3);
    // The same Recording is filled again, and the format must come from the new text: it goes from
    // 2 back to 1.
    ASSERT_TRUE(ParseRecording(RecordingHeaderLines("1.0.0", 5, table.data(), kRecordingFormatFnv), recording, error));
    EXPECT_EQ(recording.format, kRecordingFormatFnv);

    EXPECT_FALSE(ParseRecording("# format 2\n# format 2\n", recording, error));
    EXPECT_EQ(error.rfind("line 2: a second format line", 0), 0u) << error;
    // The line is well formed here but the number is unknown, so the message names the format
    // instead of the expected form.
    EXPECT_FALSE(ParseRecording("# format 9\n", recording, error));
    EXPECT_NE(error.find("format 9 is not one this program reads"), std::string::npos) << error;
}

// A run of one game (format 3) says where its game started, in one line
// that reads back as written; no other format may hold one, and format 3
// never goes without it.
TEST(RecordingTest, AGameStartLineReadsBackAndBelongsToFormatThreeAlone)
{
    const std::array<uint8_t, kRecordedTableBytes> table = SampleTable();
    PlatGameStart start;
    // Each field gets a value that is easy to damage: the largest 32-bit tick here, a negative
    // number in the keyboard state, and below, the largest 64-bit count of draws.
    start.menuTick = 4294967295u;
    start.spiderAnimTick = 2;
    const int32_t keyboard[6] = {1, 0, 9, 3, -16, 20};
    for (int i = 0; i < 6; ++i) start.keyboard[i] = keyboard[i];
    start.keys[2] = 1;
    start.keys[8] = 1;
    const std::string line = RecordingGameStartLine(start, 100123, 18446744073709551615ull);
    // The whole line is compared, because the order of its words and values is part of the format.
    // Seed and draws come from the arguments and stand between the fields of the start.
    EXPECT_EQ(line,
              "# game-start menu-tick 4294967295 seed 100123 draws 18446744073709551615 spider-anim 2 keyboard 1 0 "
              "9 3 -16 20 keys 0 0 1 0 0 0 0 0 1\n");
    const std::string header = RecordingHeaderLines("1.0.0", 5, table.data(), kRecordingFormatGame);
    Recording recording;
    std::string error;
    ASSERT_TRUE(ParseRecording(header + line + "# frame 0 hash 7\n", recording, error)) << error;
    ASSERT_TRUE(recording.hasGameStart);
    EXPECT_EQ(recording.format, kRecordingFormatGame);
    EXPECT_EQ(recording.gameStart.menuTick, start.menuTick);
    EXPECT_EQ(recording.gameStart.spiderAnimTick, 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(recording.gameStart.keyboard[i], keyboard[i]) << i;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(recording.gameStart.keys[i], i == 2 || i == 8 ? 1 : 0) << i;
    EXPECT_EQ(recording.randomSeed, 100123u);
    EXPECT_EQ(recording.randomDraws, 18446744073709551615ull);

    // Two characters go from the front and one from the back, which is why the length drops by 3.
    // The cases below splice this body to spoil a single place and keep the rest valid.
    const std::string body = line.substr(2, line.size() - 3);  // "game-start ...", no "# " and no newline
    const struct {
        const char* what;
        std::string text;
        const char* said;
    } bad[] = {
        {"format 3 without it", header + "# frame 0 hash 7\n", "format 3 without its game-start line"},
        {"in a recording of format 2", RecordingHeaderLines("1.0.0", 5, table.data()) + line,
         "a game-start line in a recording of format 2"},
        {"twice", header + line + line, "line 7: a second game-start line"},
        {"a value short", header + "# " + body.substr(0, body.size() - 2) + "\n", "line 6: expected \"# game-start"},
        {"a word changed", header + "# game-start menu-tock 1" + body.substr(body.find(" seed")) + "\n",
         "line 6: expected"},
        {"a tick past 32 bits", header + "# game-start menu-tick 4294967296" + body.substr(body.find(" seed")) + "\n",
         "line 6: expected"},
        {"a number that is none",
         header + "# game-start menu-tick 1 seed 2 draws x" + body.substr(body.find(" spider-anim")) + "\n",
         "line 6: expected"},
    };
    for (const auto& c : bad) {
        EXPECT_FALSE(ParseRecording(c.text, recording, error)) << c.what;
        // The text is searched for anywhere in the error, since the first two cases do not expect
        // a line number before it.
        EXPECT_NE(error.find(c.said), std::string::npos) << c.what << ": " << error;
    }
}

// A run that starts at a game hands over the keys as they stood before its
// own first events: each held key's down, each press or release not yet
// taken made again.
TEST(RecordingTest, ARunsFirstFrameBeginsWithTheKeysAsTheGameStarted)
{
    const std::array<uint8_t, kRecordedTableBytes> table = SampleTable();
    PlatGameStart start;
    start.keys[2] = 1;  // Left held
    start.keys[4] = 1;  // A pressed, not taken
    start.keys[7] = 1;  // Up let go, not taken
    Recording recording;
    std::string error;
    ASSERT_TRUE(ParseRecording(RecordingHeaderLines("1.0.0", 5, table.data(), kRecordingFormatGame) +
                                   RecordingGameStartLine(start, 100000, 0) + "0 down right\n1 up left\n",
                               recording, error))
        << error;
    RecordingFeed feed;
    feed.recording = &recording;
    std::vector<std::string> messages;
    PlatMessage message;
    // Each frame is drained until the feeder has no more for it, and only then does the next
    // begin. The frame number is put into the text so that a message given too early or too late
    // fails.
    for (long frame = 0; frame < 2; ++frame)
        while (TakeRecordedMessage(feed, frame, message))
            messages.push_back(std::to_string(frame) + (message.message == kMsgKeyDown ? " down " : " up ") +
                               KeyNameForCode(static_cast<int16_t>(message.wParam)));
    // Up was let go, so it needs a press before its release, and that pair comes first. Left and A
    // follow with a press each, then the recording's own "down right". The release of left at
    // frame 1 thus finds the key already down.
    const std::vector<std::string> expected = {"0 down up", "0 up up",      "0 down left",
                                               "0 down a",  "0 down right", "1 up left"};
    EXPECT_EQ(messages, expected);
}

// Only the frames a hash line names need their hash made, and checking just
// those follows the recording to its end.
TEST(RecordingTest, AHashIsDueOnlyAtTheFramesItsLinesName)
{
    Recording recording;
    recording.hashes = {{0, 10}, {256, 20}, {300, 30}};
    // The first pass gives the recorded hash at frame 300 and the second is off by one. A mismatch
    // at the last hash line must still be caught.
    for (uint32_t wrongAt300 : {30u, 31u}) {
        // A check remembers how far it has come, so each pass needs a fresh one.
        RecordingCheck check;
        check.recording = &recording;
        std::vector<long> due;
        bool matched = true;
        std::string problem;
        for (long frame = 0; frame < 400 && matched; ++frame) {
            if (!RecordedHashDue(check, frame)) continue;
            due.push_back(frame);
            // The formula gives 10 at frame 0 and 20 at frame 256, as recorded. At frame 300 it
            // would give 20 again, so that value is supplied by hand.
            const uint32_t hash = frame == 300 ? wrongAt300 : static_cast<uint32_t>(frame / 256 * 10 + 10);
            matched = CheckRecordedFrame(check, frame, hash, problem);
        }
        // Both passes ask for the same three frames, because the wrong hash comes only at the last
        // of them.
        EXPECT_EQ(due, (std::vector<long>{0, 256, 300}));
        EXPECT_EQ(matched, wrongAt300 == 30u) << problem;
        if (matched) {
            // This succeeds although frames were skipped: passing over frames without a hash line
            // does not count as missing something.
            EXPECT_TRUE(CheckRecordedEnd(check, 400, problem)) << problem;
        }
    }
}

TEST(RecordingTest, ACheckNamesTheFirstFrameThatDiffers)
{
    Recording recording;
    recording.hashes = {{0, 10}, {256, 20}, {512, 30}};
    RecordingCheck check;
    check.recording = &recording;
    std::string problem;
    EXPECT_TRUE(CheckRecordedFrame(check, 0, 10, problem));
    // No hash line names these frames, so a hash of 99 is neither compared nor held against the
    // run.
    for (long frame = 1; frame < 256; ++frame) EXPECT_TRUE(CheckRecordedFrame(check, frame, 99, problem));
    EXPECT_FALSE(CheckRecordedFrame(check, 256, 21, problem));
    EXPECT_EQ(problem, "frame 256 differs from the recording (hash 21, recorded 20)");
}

TEST(RecordingTest, ARunThatEndsEarlyOrLateIsCaught)
{
    Recording recording;
    recording.hashes = {{0, 10}, {256, 20}};
    RecordingCheck check;
    check.recording = &recording;
    std::string problem;
    ASSERT_TRUE(CheckRecordedFrame(check, 0, 10, problem));
    // The hash at frame 256 is still waiting when the game stops at 100, so the run was too short
    // even with no frames-run line to say so.
    EXPECT_FALSE(CheckRecordedEnd(check, 100, problem));
    EXPECT_EQ(problem, "the game ended after 100 frames, the recording goes on to frame 256");
    // The failed end check has not moved the place in the recording, so the same check can go on
    // to frame 256.
    ASSERT_TRUE(CheckRecordedFrame(check, 256, 20, problem));
    EXPECT_TRUE(CheckRecordedEnd(check, 300, problem));
    // With a frames-run count the length must match exactly. The 300 frames accepted a moment ago
    // are now one too few, though all hashes matched.
    recording.framesRun = 301;
    EXPECT_FALSE(CheckRecordedEnd(check, 300, problem));
    EXPECT_EQ(problem, "the game ran 300 frames, the recording 301");
}

// The rules a recording was played by: this game's own, or none named (every
// recording made before the line existed), plays; any other number is
// refused by name, before a single frame runs, and a malformed line names
// its line like every other fact.
TEST(RecordingTest, TheBehaviourLineNamesTheRulesAndOtherRulesAreRefusedByName)
{
    const std::array<uint8_t, kRecordedTableBytes> table = SampleTable();
    const std::string written = RecordingHeaderLines("1.0.0", 5, table.data());
    EXPECT_NE(written.find("\n# behaviour " + std::to_string(kGameBehaviour) + "\n"), std::string::npos) << written;

    // The cases hold bare pointers, so the strings they point into are named variables that
    // outlive the loop. A temporary's c_str() would dangle.
    struct Case {
        const char* text;
        bool reads;
        const char* error;  // the start of the error, or of the refusal
    };
    // Adding 1 to the game's own number keeps this case about other rules when that number is
    // raised.
    const std::string other = "# behaviour " + std::to_string(kGameBehaviour + 1) + "\n";
    const std::string refusal = "recorded by a version with other rules (behaviour " +
                                std::to_string(kGameBehaviour + 1) + "; this game plays behaviour " +
                                std::to_string(kGameBehaviour) + ")";
    const std::string own = "# behaviour " + std::to_string(kGameBehaviour) + "\n";
    const std::string readsOwn = "# start-tick 1\n" + own + "0 down a\n";
    const std::string noLine = "# start-tick 1\n0 down a\n";
    const std::string refused = "# start-tick 1\n" + other + "0 down a\n# frame 0 hash 7\n";
    // A missing line counts as behaviour 1, so noLine reads only while the game's own number is 1.
    // After that its empty error text matches any refusal, and the row still holds.
    const Case cases[] = {
        {readsOwn.c_str(), true, ""},
        {noLine.c_str(), kGameBehaviour == 1, ""},
        {refused.c_str(), false, refusal.c_str()},
        {"# behaviour\n", false, "line 1: expected \"# behaviour N\""},
        {"# behaviour 0\n", false, "line 1: expected \"# behaviour N\""},
        {"# behaviour one\n", false, "line 1: expected \"# behaviour N\""},
        {"# behaviour 1 2\n", false, "line 1: expected \"# behaviour N\""},
        {"# behaviour 1\n# behaviour 1\n", false, "line 2: a second behaviour line"},
        {"# behaviour 99999999999\n", false, "line 1: expected \"# behaviour N\""},
    };
    for (const Case& c : cases) {
        Recording recording;
        std::string error;
        EXPECT_EQ(ParseRecording(c.text, recording, error), c.reads) << c.text << error;
        if (c.reads) {
            EXPECT_EQ(recording.behaviour, kGameBehaviour) << c.text;
            EXPECT_EQ(recording.events.size(), 1u) << c.text;
        } else {
            // Searching backwards from position 0 can match only at the start. A refusal must
            // therefore begin with its own words, without the line number a malformed line gets.
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
            EXPECT_TRUE(recording.events.empty() && recording.hashes.empty()) << c.text;
        }
    }
    // The refusal keeps the number, so that a caller can tell it from a
    // file it cannot read at all.
    Recording recording;
    std::string error;
    ASSERT_FALSE(ParseRecording(refused, recording, error));
    EXPECT_EQ(recording.behaviour, kGameBehaviour + 1);
    EXPECT_EQ(RecordingBehaviourRefusal(kGameBehaviour), "");
    EXPECT_EQ(RecordingBehaviourRefusal(kGameBehaviour + 1), refusal);
}

// The one feeder of the desktop, the page and the runner: a frame's events
// in file order as the window messages they become, events of frames the
// run has passed skipped, and nothing for a frame without events.
TEST(RecordingTest, TheFeederHandsOutEachFramesEventsAsWindowMessages)
{
    Recording recording;
    std::string error;
    ASSERT_TRUE(ParseRecording("0 down start\n2 up start\n2 down left\n2 close\n5 down b\n9 up b\n", recording, error))
        << error;
    RecordingFeed feed;
    feed.recording = &recording;
    // The feed is captured by reference, so its place carries over from call to call. The frames
    // below must be asked for in rising order.
    auto Messages = [&feed](long frame) {
        std::string said;
        // The window starts as 1 while 0 is expected, which shows that the feeder sets the field
        // and does not leave the caller's value there.
        PlatMessage message{1, 0, 0, 0};
        while (TakeRecordedMessage(feed, frame, message))
            said += std::to_string(message.window) + ":" + std::to_string(message.message) + ":" +
                    std::to_string(message.wParam) + ":" + std::to_string(message.lParam) + " ";
        return said;
    };
    const std::string down = std::to_string(kMsgKeyDown) + ":", up = std::to_string(kMsgKeyUp) + ":";
    EXPECT_EQ(Messages(0), "0:" + down + std::to_string(kKeyCodeStart) + ":0 ");
    EXPECT_EQ(Messages(1), "");
    // Three messages come from one frame in file order, and the close carries 0 where the others
    // have a key code.
    EXPECT_EQ(Messages(2), "0:" + up + std::to_string(kKeyCodeStart) + ":0 0:" + down + std::to_string(kKeyCodeLeft) +
                               ":0 0:" + std::to_string(kMsgClose) + ":0:0 ");
    EXPECT_EQ(Messages(2), "");                                             // each event once
    EXPECT_EQ(Messages(9), "0:" + up + std::to_string(kKeyCodeB) + ":0 ");  // frame 5 was passed
    EXPECT_EQ(Messages(10), "");
}

}  // namespace
