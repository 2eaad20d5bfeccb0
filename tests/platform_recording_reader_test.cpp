// The recording reader against the line-by-line reader it replaced (kept
// here only): every kept script and recording, cut at and around each line
// end, with bytes changed, lines swapped and a table of edge cases, must be
// read alike, refusals word for word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/common/excerpt.h"
#include "platform/common/recording.h"
#include "platform/plat_display.h"

namespace before {
namespace {

// Reads an unsigned decimal number of 1 to 20 digits, no larger than maximum. Checking for digits
// first keeps out the signs and leading blanks that strtoull would accept, and a NUL byte inside
// the word is refused too. Leading zeros count towards the length, so 1 written with 20 digits is
// read and with 21 is refused. On a failure value may already have been written, so callers must
// go by the return value.
bool ParseWhole(const std::string& word, unsigned long long maximum, unsigned long long& value)
{
    if (word.empty() || word.size() > 20 || word.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtoull sets errno on overflow but does not clear it on success, so an old value must be
    // wiped first. The 20 digits of 18446744073709551616 pass the length check and are caught here
    // by errno.
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(word.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value <= maximum;
}

// The limit of 1000000000 fits a 32-bit long, so the cast loses nothing. frame keeps its old value
// when the word is refused.
bool ParseFrame(const std::string& word, long& frame)
{
    unsigned long long value = 0;
    if (!ParseWhole(word, 1000000000ULL, value)) return false;
    frame = static_cast<long>(value);
    return true;
}

// Takes two hex digits a byte, high digit first and in either case: "1f" gives 1 * 16 + 15 = 31.
// The length must match exactly before any digit is read. A bad digit halfway leaves the earlier
// bytes written, which does no harm here because a refused line resets the whole recording.
bool ParseHex(const std::string& word, std::array<uint8_t, kRecordedTableBytes>& bytes)
{
    if (word.size() != 2 * kRecordedTableBytes) return false;
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < kRecordedTableBytes; ++i) {
        const int high = digit(word[2 * i]);
        const int low = digit(word[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
}

// Splits at any run of whitespace, so tabs, vertical tabs, form feeds and the \r of a Windows line
// end vanish: "\t0\vdown\fa\r" gives the three words 0, down and a. A blank line gives no words.
std::vector<std::string> Words(const std::string& text)
{
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

// Reads the sign apart and leaves the digits to ParseWhole, so a lone "-" fails as an empty word
// and "--5" fails on its second sign. A leading plus is refused as well.
bool ParseSigned(const std::string& word, int32_t& value)
{
    const bool negative = !word.empty() && word[0] == '-';
    unsigned long long magnitude = 0;
    // The negative side reaches one further than the positive, as int32_t does: -2147483648 is
    // read, 2147483648 is not.
    if (!ParseWhole(negative ? word.substr(1) : word, negative ? 2147483648ULL : 2147483647ULL, magnitude))
        return false;
    // The sign is put on in long long, because 2147483648 does not fit int32_t until it has been
    // negated.
    value = static_cast<int32_t>(negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude));
    return true;
}

// "game-start menu-tick M seed S draws N spider-anim A keyboard K1..K6 keys F1..F9"
bool ParseGameStart(const std::vector<std::string>& words, Recording& recording)
{
    // This count of 26 words keeps every index below in range: word 0 is the keyword, 1 to 8 are
    // four name and value pairs, 9 is "keyboard", 10 to 15 its numbers, 16 is "keys" and 17 to 25
    // its numbers.
    if (words.size() != 1 + 8 + 1 + 6 + 1 + 9) return false;
    static const char* const keys[] = {"menu-tick", "seed", "draws", "spider-anim"};
    // Names stand at the odd places and their values right after them: i = 2 checks word 5 for
    // "draws", whose number is word 6.
    for (int i = 0; i < 4; ++i)
        if (words[1 + 2 * i] != keys[i]) return false;
    if (words[9] != "keyboard" || words[16] != "keys") return false;
    unsigned long long menuTick = 0, seed = 0, draws = 0;
    int32_t anim = 0;
    if (!ParseWhole(words[2], 0xFFFFFFFFULL, menuTick) || !ParseWhole(words[4], 0xFFFFFFFFULL, seed) ||
        !ParseWhole(words[6], 0xFFFFFFFFFFFFFFFFULL, draws) || !ParseSigned(words[8], anim))
        return false;
    // Filled as a local and copied only once every word has been read, so a refused line leaves
    // the recording's own fields untouched. The seed and the draw count go to the recording
    // itself, not into this struct.
    PlatGameStart start;
    start.menuTick = static_cast<uint32_t>(menuTick);
    start.spiderAnimTick = anim;
    for (int i = 0; i < 6; ++i)
        if (!ParseSigned(words[10 + i], start.keyboard[i])) return false;
    for (int i = 0; i < 9; ++i)
        if (!ParseSigned(words[17 + i], start.keys[i])) return false;
    recording.gameStart = start;
    recording.randomSeed = static_cast<uint32_t>(seed);
    recording.randomDraws = draws;
    return true;
}

// A whole-line comment: the recording's facts, or free text. Empty result
// when the line is good, else what is wrong with it.
std::string ParseCommentLine(const std::vector<std::string>& words, Recording& recording)
{
    // Blank lines and a bare "#" arrive here with no words and are good. A first word that matches
    // none of the keywords below is free text and also ends in the empty result.
    if (words.empty()) return std::string();
    const std::string& keyword = words[0];
    unsigned long long value = 0;
    if (keyword == "start-tick") {
        // The keywords that may stand only once test for a repeat before looking at their values,
        // so a second line that is also malformed is reported as a second line.
        if (recording.hasStartTick) return "a second start-tick line";
        if (words.size() != 2 || !ParseWhole(words[1], 0xFFFFFFFFULL, value))
            return "expected \"# start-tick T\" with T from 0 to 4294967295";
        recording.hasStartTick = true;
        recording.startTick = static_cast<uint32_t>(value);
    } else if (keyword == "high-scores") {
        if (recording.hasHighScores) return "a second high-scores line";
        if (words.size() != 2 || !ParseHex(words[1], recording.highScores))
            return "expected \"# high-scores\" and the table's 200 bytes as 400 hex digits";
        recording.hasHighScores = true;
    } else if (keyword == "format") {
        if (recording.hasFormat) return "a second format line";
        if (words.size() != 2 || !ParseWhole(words[1], 1000000000ULL, value)) return "expected \"# format N\"";
        // The number is tested, but the message repeats the word as written. "# format 01"
        // therefore counts as format 1, and a refused number is shown with any leading zeros it
        // had.
        if (!IsKnownRecordingFormat(static_cast<long>(value)))
            return "format " + words[1] + " is not one this program reads (1, 2 or 3)";
        recording.hasFormat = true;
        recording.format = static_cast<int>(value);
    } else if (keyword == "behaviour") {
        if (recording.hasBehaviour) return "a second behaviour line";
        // Only the form of the number is judged here. Whether this program accepts that behaviour
        // is asked after the whole text has been read, so a bad line further down is reported
        // first.
        if (words.size() != 2 || !ParseWhole(words[1], 1000000000ULL, value) || value == 0)
            return "expected \"# behaviour N\" with N from 1";
        recording.hasBehaviour = true;
        recording.behaviour = static_cast<int>(value);
    } else if (keyword == "game-start") {
        if (recording.hasGameStart) return "a second game-start line";
        if (!ParseGameStart(words, recording))
            return "expected \"# game-start menu-tick M seed S draws N spider-anim A keyboard\" and 6 numbers, then "
                   "\"keys\" and 9 numbers";
        recording.hasGameStart = true;
    } else if (keyword == "result") {
        // resultWords doubles as the mark that a result line was seen. That works because a bare
        // "# result" is refused below, so an accepted line leaves at least one word in it.
        if (!recording.resultWords.empty()) return "a second result line";
        recording.resultWords.assign(words.begin() + 1, words.end());
        if (recording.resultWords.empty()) return "expected \"# result name NAME score S ...\"";
    } else if (keyword == "frames-run") {
        // A negative framesRun means no such line has been read yet, since ParseFrame yields only
        // values from 0.
        if (recording.framesRun >= 0) return "a second frames-run line";
        long frames = 0;
        if (words.size() != 2 || !ParseFrame(words[1], frames)) return "expected \"# frames-run N\"";
        recording.framesRun = frames;
    } else if (keyword == "frame" && words.size() >= 3 && words[2] == "hash") {
        // Free text may well begin with "frame", so only a third word "hash" makes the line
        // binding: "# frame 3" and "# frame 3 not-hash 4" pass as comments, while "# frame 3 hash"
        // is refused for its missing number. These lines may repeat, even for the same frame.
        long frame = 0;
        if (words.size() != 4 || !ParseFrame(words[1], frame) || !ParseWhole(words[3], 0xFFFFFFFFULL, value))
            return "expected \"# frame N hash H\" with H from 0 to 4294967295";
        recording.hashes.push_back(RecordedHash{frame, static_cast<uint32_t>(value)});
    }
    return std::string();
}

}  // namespace

namespace {

// Keeps the line number beside each frame, so the gap check can still name the right line after
// sorting.
struct FrameLine {
    long frame;
    int line;
};

// The first line whose frame lies more than kMaxFrameGap past the line
// before it in frame order; "" when there is none.
std::string CheckFrameGaps(std::vector<FrameLine>& frames)
{
    // Lines may stand in any frame order, so gaps are measured after sorting: frames 40000 and
    // 10000 in the file give gaps of 10000 and 30000. Being stable, the sort keeps equal frames in
    // file order. It reorders the caller's vector, which nothing needs afterwards.
    std::stable_sort(frames.begin(), frames.end(),
                     [](const FrameLine& a, const FrameLine& b) { return a.frame < b.frame; });
    // Starting from 0 holds the first frame to the same limit as the later ones.
    long previous = 0;
    for (const FrameLine& at : frames) {
        if (at.frame - previous > kMaxFrameGap)
            return "line " + std::to_string(at.line) + ": frame " + std::to_string(at.frame) + " lies more than " +
                   std::to_string(kMaxFrameGap) + " frames past the frame before it in the file (" +
                   std::to_string(previous) + "); a script or recording this short cannot hold so long a game";
        previous = at.frame;
    }
    return std::string();
}

}  // namespace

// Reads the text line by line, collecting events, hashes and facts, then runs the checks that need
// the whole text: frame gaps, game-start against format, and behaviour. The order of the checks
// decides which refusal is reported, so moving one changes the result. On success error is empty
// and events and hashes are in frame order. On failure the recording is reset, apart from the
// behaviour number when that is what was refused.
bool ParseRecordingBefore(const std::string& text, Recording& recording, std::string& error)
{
    // Facts left from an earlier read would otherwise be taken for repeated lines.
    recording = Recording();
    std::vector<FrameLine> frames;
    // The 20 characters are exactly the length of the title, so anything may follow it, but a
    // title one letter short does not count.
    recording.isRecording = text.compare(0, 20, "# pelkodog recording") == 0;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    long previousEventFrame = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        // Looks at what the lines before this one set, so in "# start-tick 1\n0 down a" the second
        // line already belongs to a recording and is dropped as cut. A plain script without such a
        // mark may end without a newline and still have its last line read.
        recording.isRecording = recording.isRecording || recording.hasStartTick || recording.hasHighScores;
        // A recording is written line by line: a last line without its
        // newline is what a kill or a full disk left of it.
        if (lines.eof() && recording.isRecording) {
            // The cut line is not parsed even if it looks complete, since "12" may be what is left
            // of "123". What came before it is kept, and the read can still succeed.
            recording.cutLine = lineNumber;
            break;
        }
        // ParseCommentLine does not say which kind of line it read. Comparing these two values
        // afterwards shows whether the line named a frame that the gap check must see.
        const size_t hashesBefore = recording.hashes.size();
        const long framesRunBefore = recording.framesRun;
        std::string body = line;
        std::string comment;
        const size_t hash = body.find('#');
        // The first # begins the comment and later ones are part of it.
        if (hash != std::string::npos) {
            comment = body.substr(hash + 1);
            body.erase(hash);
        }
        const std::vector<std::string> parts = Words(body);
        // Only a line with nothing before its # can state facts. In "5 # frame 5 hash 3" the
        // comment is ignored, and the lone 5 is refused as an event.
        if (parts.empty()) {
            const bool hadResult = !recording.resultWords.empty();
            const std::string problem = ParseCommentLine(Words(comment), recording);
            if (problem.empty()) {
                // Set only by the line that brought the words. The test after it leaves the flag
                // alone on blank lines, but a later comment, even a bare "#", clears it because
                // its number differs from resultLine.
                if (!hadResult && !recording.resultWords.empty()) recording.resultLine = lineNumber;
                // Blank lines may follow a run's result line; nothing else may.
                if (!Words(line).empty()) recording.resultIsLast = recording.resultLine == lineNumber;
                if (recording.hashes.size() > hashesBefore)
                    frames.push_back(FrameLine{recording.hashes.back().frame, lineNumber});
                if (recording.framesRun != framesRunBefore)
                    frames.push_back(FrameLine{recording.framesRun, lineNumber});
                continue;
            }
            // Quotes the whole line, as the fault lies in the comment; a bad event line below is
            // quoted without its comment.
            error = "line " + std::to_string(lineNumber) + ": " + problem + ", got " + QuotedExcerpt(line);
            recording = Recording();
            return false;
        }

        ScriptEvent event{0, ScriptClose, 0, 0};
        // "+D": D frames after the previous event line's frame (a share
        // link's compact form of the same recording).
        const bool relative = parts[0].size() > 1 && parts[0][0] == '+';
        // A lone "+" is too short to count as relative and then fails as a number, and "++5" fails
        // because "+5" is left after the first sign.
        bool good = ParseFrame(relative ? parts[0].substr(1) : parts[0], event.frame);
        if (good && relative) {
            // Counts from the last event line in file order, not from comment lines or the highest
            // frame: "+5 down a" then "+0 up a" puts both at frame 5. The sum needs its own limit,
            // as each part may be in range alone: 999999999 and +1 pass, one more +1 does not. At
            // most 2000000000 is reached, which still fits a 32-bit long.
            event.frame += previousEventFrame;
            good = event.frame <= 1000000000L;
        }
        unsigned long long tick = 0;
        if (good && parts.size() == 2 && parts[1] == "close") {
            event.kind = ScriptClose;
        } else if (good && parts.size() == 3 && parts[1] == "tick") {
            event.kind = ScriptTick;
            good = ParseWhole(parts[2], 0xFFFFFFFFULL, tick);
            event.tick = static_cast<uint32_t>(tick);
        } else if (good && parts.size() == 3 && (parts[1] == "down" || parts[1] == "up")) {
            event.kind = parts[1] == "down" ? ScriptKeyDown : ScriptKeyUp;
            // A negative code means the name is no key. The cast below may then store a useless
            // value, but the event is never added.
            const int code = KeyCodeForName(parts[2]);
            good = code >= 0;
            event.keyCode = static_cast<int16_t>(code);
        } else {
            good = false;
        }
        if (!good) {
            error = "line " + std::to_string(lineNumber) +
                    ": expected \"FRAME down KEY\", \"FRAME up KEY\", \"FRAME tick T\" or \"FRAME close\" (FRAME: N "
                    "or +N, KEY: up down left right a b c start), got " +
                    QuotedExcerpt(body);
            recording = Recording();
            return false;
        }
        // Added in file order for now. Sorting here would not change what "+D" refers to, but it
        // is left until every check has passed.
        recording.events.push_back(event);
        frames.push_back(FrameLine{event.frame, lineNumber});
        previousEventFrame = event.frame;
        // An event after the result line means the result no longer closes the file.
        recording.resultIsLast = false;
    }
    // Runs after the loop, so a malformed line anywhere wins over a gap: "0 down a\n40000 up a\n0
    // down x" is refused for its third line. A success also clears any old text in error here.
    error = CheckFrameGaps(frames);
    if (!error.empty()) {
        recording = Recording();
        return false;
    }
    // The test at the head of the loop runs before its line is parsed, so a start-tick or
    // high-scores line at the very end is only noticed here.
    recording.isRecording = recording.isRecording || recording.hasStartTick || recording.hasHighScores;
    // A run that starts at a game says where; no other recording may.
    if (recording.hasGameStart != (recording.format == kRecordingFormatGame)) {
        // The two sides differ in one of two ways: a game-start line under another format, or the
        // game format without the line. hasGameStart tells which message fits.
        error = recording.hasGameStart
                    ? "a game-start line in a recording of format " + std::to_string(recording.format) +
                          " (only format " + std::to_string(kRecordingFormatGame) + " has one)"
                    : "format " + std::to_string(kRecordingFormatGame) + " without its game-start line";
        recording = Recording();
        return false;
    }
    // An empty answer means the behaviour is accepted. It is asked even when the text had no
    // behaviour line, with the value a fresh Recording holds.
    error = RecordingBehaviourRefusal(recording.behaviour);
    if (!error.empty()) {
        // Saved across the reset so that the caller can still see which behaviour the refused
        // recording asked for.
        const int behaviour = recording.behaviour;
        recording = Recording();
        recording.behaviour = behaviour;
        recording.hasBehaviour = true;
        return false;
    }
    // Must be stable: a press and a release in the same frame have to stay in the order they were
    // written.
    std::stable_sort(recording.events.begin(), recording.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    std::stable_sort(recording.hashes.begin(), recording.hashes.end(),
                     [](const RecordedHash& a, const RecordedHash& b) { return a.frame < b.frame; });
    return true;
}

}  // namespace before

namespace {

// Runs both readers on one text and compares their answers, messages and the fields below. The
// fields are compared after a refusal too, so what a failed read leaves behind must also match. A
// failed ASSERT leaves only this function, and the calling test goes on to its next text.
void ExpectReadAlike(const std::string& text, const std::string& what)
{
    Recording now;
    Recording then;
    // Both start with old text, so a reader that succeeds without clearing its error is caught.
    std::string nowError = "stale";
    std::string thenError = "stale";
    const bool nowRead = ParseRecording(text, now, nowError);
    const bool thenRead = before::ParseRecordingBefore(text, then, thenError);
    ASSERT_EQ(nowRead, thenRead) << what << "\n" << thenError;
    ASSERT_EQ(nowError, thenError) << what;
    ASSERT_EQ(now.format, then.format) << what;
    ASSERT_EQ(now.hasFormat, then.hasFormat) << what;
    ASSERT_EQ(now.behaviour, then.behaviour) << what;
    ASSERT_EQ(now.hasBehaviour, then.hasBehaviour) << what;
    // The sizes are checked first, and a mismatch returns, so the loop cannot run past the shorter
    // list.
    ASSERT_EQ(now.events.size(), then.events.size()) << what;
    for (size_t i = 0; i < now.events.size(); ++i) {
        ASSERT_EQ(now.events[i].frame, then.events[i].frame) << what << " event " << i;
        ASSERT_EQ(now.events[i].kind, then.events[i].kind) << what << " event " << i;
        ASSERT_EQ(now.events[i].keyCode, then.events[i].keyCode) << what << " event " << i;
        ASSERT_EQ(now.events[i].tick, then.events[i].tick) << what << " event " << i;
    }
    ASSERT_EQ(now.hashes.size(), then.hashes.size()) << what;
    for (size_t i = 0; i < now.hashes.size(); ++i) {
        ASSERT_EQ(now.hashes[i].frame, then.hashes[i].frame) << what << " hash " << i;
        ASSERT_EQ(now.hashes[i].hash, then.hashes[i].hash) << what << " hash " << i;
    }
    ASSERT_EQ(now.hasStartTick, then.hasStartTick) << what;
    ASSERT_EQ(now.startTick, then.startTick) << what;
    ASSERT_EQ(now.hasHighScores, then.hasHighScores) << what;
    ASSERT_EQ(now.highScores, then.highScores) << what;
    ASSERT_EQ(now.framesRun, then.framesRun) << what;
    ASSERT_EQ(now.isRecording, then.isRecording) << what;
    ASSERT_EQ(now.cutLine, then.cutLine) << what;
    ASSERT_EQ(now.resultWords, then.resultWords) << what;
    ASSERT_EQ(now.resultLine, then.resultLine) << what;
    ASSERT_EQ(now.resultIsLast, then.resultIsLast) << what;
}

// Gives the path and full contents of each .keys and .rec file anywhere under the parent of the
// golden folder, so a newly kept file joins the tests by itself.
std::vector<std::pair<std::string, std::string>> KeptFiles()
{
    namespace fs = std::filesystem;
    const fs::path tests = fs::path(PELKO_GOLDEN_DIR).parent_path();
    std::vector<std::pair<std::string, std::string>> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tests)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".keys" && extension != ".rec")) continue;
        // Binary mode keeps \r\n and other bytes as they are on disk, since cuts and changes are
        // made by byte position.
        std::ifstream in(entry.path(), std::ios::binary);
        files.emplace_back(entry.path().string(),
                           std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    // Directory iteration has no set order; sorting by path makes runs and their failures
    // repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(RecordingReaderTest, KeptFilesAndTheirCutsReadAsBefore)
{
    const std::vector<std::pair<std::string, std::string>> files = KeptFiles();
    // Without a lower bound, a wrong folder would give no files and the test would pass having
    // compared nothing.
    ASSERT_GE(files.size(), 6u);
    for (const auto& [name, text] : files) {
        ExpectReadAlike(text, name);
        // Cut at each of the first 300 line ends, just before and just after.
        size_t lineEnds = 0;
        // For "ab\ncd" the newline is at 2 and the cuts give "ab", "ab\n" and "ab\nc": a line
        // without its end, a whole one, and a new one just begun. substr stops at the end of the
        // text, so at + 2 may lie past it.
        for (size_t at = text.find('\n'); at != std::string::npos && lineEnds < 300;
             at = text.find('\n', at + 1), ++lineEnds)
            for (size_t cut : {at, at + 1, at + 2})
                ExpectReadAlike(text.substr(0, cut), name + " cut " + std::to_string(cut));
    }
}

TEST(RecordingReaderTest, ChangedBytesAndSwappedLinesReadAsBefore)
{
    // Mixes bytes the format gives a meaning (blanks, line ends, #, + and -), digits and letters
    // that alter words, and a NUL and a non-ASCII byte.
    static const char kBytes[] = {' ', '#', '+', '\n', '\r', '\t', '\v', '0', '9', 'x', 'F', '\0', '\xff', '-'};
    for (const auto& [name, whole] : KeptFiles()) {
        // Bounds the work: 3000 bytes give 429 positions with 14 bytes each, so 6006 texts a file.
        // The shortening may itself end in the middle of a line.
        const std::string text = whole.substr(0, 3000);
        // Every 7th byte (each file's header among them) changed to each byte of the set.
        for (size_t at = 0; at < text.size(); at += 7)
            for (char byte : kBytes) {
                std::string changed = text;
                changed[at] = byte;
                ExpectReadAlike(changed, name + " byte " + std::to_string(at) + " = " + std::to_string(byte));
            }
        // Two neighbouring lines swapped: frames that go back.
        std::vector<std::string> lines;
        std::istringstream stream(text);
        for (std::string line; std::getline(stream, line);) lines.push_back(line);
        for (size_t i = 0; i + 1 < lines.size() && i < 200; i += 3) {
            std::vector<std::string> swapped = lines;
            std::swap(swapped[i], swapped[i + 1]);
            std::string joined;
            // Each line gets a newline, the last one too, so these texts never end in a cut line.
            for (const std::string& line : swapped) joined += line + "\n";
            ExpectReadAlike(joined, name + " lines swapped at " + std::to_string(i));
        }
    }
}

TEST(RecordingReaderTest, EdgeCasesReadAsBefore)
{
    // 400 digits make a full table of 200 bytes; the case with an added "g" is one character too
    // long.
    const std::string table(400, 'a');
    // No expected result is written down, only that both readers agree. Many cases come in pairs
    // on either side of a limit, such as frames 1000000000 and 1000000001. The last two give their
    // length, because a string built from a plain literal would stop at the NUL inside it.
    const std::vector<std::string> cases = {
        "",
        "\n",
        "#",
        "# pelkodog recording",
        "# pelkodog recordin",
        "# pelkodog recording\n0 down a",
        "# start-tick 1\n0 down a",
        "0 down a\n5 up a",
        "0 down a\r\n5 up a\r\n",
        "\t0\vdown\fa\r\n",
        "00000000000000000001 down a\n",
        "000000000000000000001 down a\n",
        "1000000000 down a\n",
        "1000000001 down a\n",
        "18446744073709551616 down a\n",
        "+5 down a\n+0 up a\n+ down a\n",
        "++5 down a\n",
        "999999999 down a\n+1 up a\n+1 up a\n",
        "0 tick 4294967295\n1 tick 4294967296\n",
        "0 close extra\n",
        "0 down A\n",
        "0 down a # a comment # and another\n",
        "5 # frame 5 hash 3\n",
        "# frame 3 hash 4294967295\n# frame 3 hash\n",
        "# frame 3 hash 4294967296\n",
        "# frame 3 not-hash 4\n",
        "# frame 3\n",
        "# frames-run 10\n# frames-run 10\n",
        "# format 1\n# format 3\n",
        "# format 01\n",
        "# behaviour 0\n",
        "# behaviour 2\n0 down a\n",
        "# behaviour 2\n0 down x\n",
        "# behaviour 2\n0 down a\n40000 up a\n",
        "# high-scores " + table + "\n",
        "# high-scores " + table + "g\n",
        "# high-scores " + table + "\n# high-scores " + table + "\n",
        "# start-tick 4294967296\n",
        "# result name Rex score 5\n\n   \n",
        "# result name Rex score 5\n# after\n",
        "# result name Rex score 5\n0 down a\n",
        "# result\n",
        "# result name A\n# result name B\n",
        "0 down a\n32768 up a\n",
        "0 down a\n32769 up a\n",
        "40000 up a\n10000 down a\n",
        "40000 up a\n5000 down a\n80000 down b\n",
        "10 down a\n5 up a\n# frame 100000 hash 1\n",
        "# frame 70000 hash 1\n# frames-run 35000\n",
        "0 down a\n40000 up a\n0 down x\n",
        "# format 3\n# game-start menu-tick 5 seed 7 draws 18446744073709551615 spider-anim -2147483648 keyboard 1 2 3 "
        "4 5 6 keys 0 1 0 1 0 1 0 1 0\n0 down a\n",
        "# format 3\n# game-start menu-tick 5 seed 7 draws 18446744073709551616 spider-anim 0 keyboard 1 2 3 4 5 6 "
        "keys 0 0 0 0 0 0 0 0 0\n",
        "# format 3\n# game-start menu-tick 5 seed 7 draws 9 spider-anim -2147483649 keyboard 1 2 3 4 5 6 keys 0 0 0 "
        "0 0 0 0 0 0\n",
        "# format 3\n# game-start menu-tick 4294967296 seed 7 draws 9 spider-anim 1 keyboard 1 2 3 4 5 6 keys 0 0 0 0 "
        "0 0 0 0 0\n",
        "# format 3\n# game-start menu-tick 1 seed 7 draws 9 spider-anim - keyboard 1 2 3 4 5 6 keys 0 0 0 0 0 0 0 0 "
        "0\n",
        "# format 3\n# game-start menu-tick 1 seed 7 draws 9 spider-anim 1 keyboard 1 2 3 4 5 6 keys 0 0 0 0 0 0 0 0\n",
        "# game-start menu-tick 1 seed 7 draws 9 spider-anim 1 keyboard 1 2 3 4 5 6 keys 0 0 0 0 0 0 0 0 0\n",
        "# format 3\n0 down a\n",
        std::string("0 down a\0\n", 11),
        std::string("#\0 start-tick 1\n", 17),
    };
    for (const std::string& text : cases) ExpectReadAlike(text, QuotedExcerpt(text, 200));
}

}  // namespace
