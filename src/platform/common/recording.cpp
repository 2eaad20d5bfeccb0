// Reading and writing recorded games and key scripts, and checking a run
// against a recording's frame hashes.
#include "platform/common/recording.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/common/excerpt.h"
#include "platform/plat_display.h"
#include "platform/plat_random.h"

namespace {

// The characters a word ends at, as a stream's >> in the "C" locale has them.
bool IsBlank(char c)
{
    // The range covers codes 9 to 13, carriage return among them, so a line that ends in "\r\n"
    // splits into the same words as one that ends in "\n".
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The first words of a stretch of a line (kKeptWords at most) and how many
// there are in all.
constexpr size_t kKeptWords = 4;
// The views point into the text being parsed and own nothing, so they hold only as long as that
// text does. Entries from count on carry no word of the line.
struct LineWords {
    std::string_view word[kKeptWords];
    size_t count = 0;
};

void SplitWords(const char* at, const char* end, LineWords& words)
{
    words.count = 0;
    for (;;) {
        while (at < end && IsBlank(*at)) ++at;
        if (at == end) return;
        const char* start = at;
        while (at < end && !IsBlank(*at)) ++at;
        // Words past the fourth are counted but not kept. The count is what lets callers refuse a
        // line with too much on it: "5 down a b" gives 4 and so fails the test for 3.
        if (words.count < kKeptWords)
            words.word[words.count] = std::string_view(start, static_cast<size_t>(at - start));
        ++words.count;
    }
}

// Copies its words, unlike SplitWords, and keeps them all: a game-start line has 26 of them, and a
// result line's words outlive the text.
std::vector<std::string> AllWords(const char* at, const char* end)
{
    std::vector<std::string> words;
    for (;;) {
        while (at < end && IsBlank(*at)) ++at;
        if (at == end) return words;
        const char* start = at;
        while (at < end && !IsBlank(*at)) ++at;
        words.emplace_back(start, at);
    }
}

// Decimal digits only, at most 20 of them, no more than maximum (as
// strtoull would take them, an overflow refused).
bool ParseWhole(std::string_view word, unsigned long long maximum, unsigned long long& value)
{
    // 20 digits are enough for the largest 64-bit value, 18446744073709551615. Leading zeros count
    // towards the 20.
    if (word.empty() || word.size() > 20) return false;
    unsigned long long sum = 0;
    bool tooLarge = false;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        const unsigned digit = static_cast<unsigned>(c - '0');
        // Asks whether sum * 10 + digit would pass maximum without computing it, since the product
        // itself could wrap. With maximum 2147483647 and sum 214748364, digit 7 gives a limit of
        // 214748364 and is taken, while digit 8 gives 214748363 and is refused. The first test
        // keeps maximum - digit from going below zero.
        if (digit > maximum || sum > (maximum - digit) / 10)
            tooLarge = true;
        else
            sum = sum * 10 + digit;
    }
    if (tooLarge) return false;
    // Written on success only; a refused word leaves the caller's value as it was.
    value = sum;
    return true;
}

// The limit of 1000000000 keeps a frame within a 32-bit long, and leaves room to add two such
// frames without overflow.
bool ParseFrame(std::string_view word, long& frame)
{
    unsigned long long value = 0;
    if (!ParseWhole(word, 1000000000ULL, value)) return false;
    frame = static_cast<long>(value);
    return true;
}

// Wants exactly two digits for each byte, in either case, the high one first: "4f" becomes 4 * 16
// + 15 = 79. Bytes are stored as they are read, so a bad digit midway leaves the array partly
// filled; ReadLines then empties the whole recording.
bool ParseHex(std::string_view word, std::array<uint8_t, kRecordedTableBytes>& bytes)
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

// The two tables run in parallel: the name at index i belongs to the code at index i. This takes a
// view, so an event line's key needs no string of its own.
int KeyCodeForWord(std::string_view name)
{
    for (size_t i = 0; i < kDefaultKeyCodes.size(); ++i)
        if (name == kDefaultKeyNames[i]) return kDefaultKeyCodes[i];
    return -1;
}

// The sign is taken off first and the rest read as a magnitude, with a limit one higher for
// negatives so that -2147483648 is accepted. A lone "-" leaves an empty word, which ParseWhole
// refuses, and a leading "+" is no digit and is refused too.
bool ParseSigned(std::string_view word, int32_t& value)
{
    const bool negative = !word.empty() && word[0] == '-';
    unsigned long long magnitude = 0;
    if (!ParseWhole(negative ? word.substr(1) : word, negative ? 2147483648ULL : 2147483647ULL, magnitude))
        return false;
    // Negated as a long long, because the magnitude 2147483648 does not fit an int32_t.
    value = static_cast<int32_t>(negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude));
    return true;
}

// "game-start menu-tick M seed S draws N spider-anim A keyboard K1..K6 keys F1..F9"
bool ParseGameStart(const std::vector<std::string>& words, Recording& recording)
{
    // The keyword, four name and value pairs, "keyboard" with 6 numbers and "keys" with 9 make 26
    // words. Checking this first makes every fixed index below valid.
    if (words.size() != 1 + 8 + 1 + 6 + 1 + 9) return false;
    static const char* const keys[] = {"menu-tick", "seed", "draws", "spider-anim"};
    // The names stand at the odd places 1, 3, 5 and 7, each with its value right after it.
    for (int i = 0; i < 4; ++i)
        if (words[1 + 2 * i] != keys[i]) return false;
    if (words[9] != "keyboard" || words[16] != "keys") return false;
    unsigned long long menuTick = 0, seed = 0, draws = 0;
    int32_t anim = 0;
    if (!ParseWhole(words[2], 0xFFFFFFFFULL, menuTick) || !ParseWhole(words[4], 0xFFFFFFFFULL, seed) ||
        !ParseWhole(words[6], 0xFFFFFFFFFFFFFFFFULL, draws) || !ParseSigned(words[8], anim))
        return false;
    PlatGameStart start;
    start.menuTick = static_cast<uint32_t>(menuTick);
    start.spiderAnimTick = anim;
    for (int i = 0; i < 6; ++i)
        if (!ParseSigned(words[10 + i], start.keyboard[i])) return false;
    for (int i = 0; i < 9; ++i)
        if (!ParseSigned(words[17 + i], start.keys[i])) return false;
    // The recording is touched only once every word has been read, so a refused line leaves no
    // half-filled game start.
    recording.gameStart = start;
    recording.randomSeed = static_cast<uint32_t>(seed);
    recording.randomDraws = draws;
    return true;
}

// A whole-line comment (the text after its '#'): the recording's facts, or
// free text. Empty result when the line is good, else what is wrong with it.
std::string ParseCommentLine(const char* begin, const char* end, Recording& recording)
{
    LineWords words;
    SplitWords(begin, end, words);
    // A bare '#', or one followed by blanks only, is a good comment with nothing in it.
    if (words.count == 0) return std::string();
    const std::string_view keyword = words.word[0];
    unsigned long long value = 0;
    if (keyword == "start-tick") {
        if (recording.hasStartTick) return "a second start-tick line";
        if (words.count != 2 || !ParseWhole(words.word[1], 0xFFFFFFFFULL, value))
            return "expected \"# start-tick T\" with T from 0 to 4294967295";
        recording.hasStartTick = true;
        recording.startTick = static_cast<uint32_t>(value);
    } else if (keyword == "high-scores") {
        if (recording.hasHighScores) return "a second high-scores line";
        if (words.count != 2 || !ParseHex(words.word[1], recording.highScores))
            return "expected \"# high-scores\" and the table's 200 bytes as 400 hex digits";
        recording.hasHighScores = true;
    } else if (keyword == "format") {
        if (recording.hasFormat) return "a second format line";
        if (words.count != 2 || !ParseWhole(words.word[1], 1000000000ULL, value)) return "expected \"# format N\"";
        // Known formats are checked here, on the line itself; whether the format agrees with a
        // game-start line can only be told at the end of the text, in ParseRecording.
        if (!IsKnownRecordingFormat(static_cast<long>(value)))
            return "format " + std::string(words.word[1]) + " is not one this program reads (1, 2 or 3)";
        recording.hasFormat = true;
        recording.format = static_cast<int>(value);
    } else if (keyword == "behaviour") {
        if (recording.hasBehaviour) return "a second behaviour line";
        // Any number from 1 is well formed here. Whether this game plays by those rules is decided
        // after the whole text is read.
        if (words.count != 2 || !ParseWhole(words.word[1], 1000000000ULL, value) || value == 0)
            return "expected \"# behaviour N\" with N from 1";
        recording.hasBehaviour = true;
        recording.behaviour = static_cast<int>(value);
    } else if (keyword == "game-start") {
        if (recording.hasGameStart) return "a second game-start line";
        if (!ParseGameStart(AllWords(begin, end), recording))
            return "expected \"# game-start menu-tick M seed S draws N spider-anim A keyboard\" and 6 numbers, then "
                   "\"keys\" and 9 numbers";
        recording.hasGameStart = true;
    } else if (keyword == "result") {
        if (!recording.resultWords.empty()) return "a second result line";
        recording.resultWords = AllWords(begin, end);
        // Drops the keyword itself. A line with nothing but "result" is then left empty and
        // refused, so an empty resultWords can stand for "no result line yet".
        recording.resultWords.erase(recording.resultWords.begin());
        if (recording.resultWords.empty()) return "expected \"# result name NAME score S ...\"";
    } else if (keyword == "frames-run") {
        // ParseFrame yields no negative number, so the initial -1 doubles as the mark that no such
        // line has been seen.
        if (recording.framesRun >= 0) return "a second frames-run line";
        long frames = 0;
        if (words.count != 2 || !ParseFrame(words.word[1], frames)) return "expected \"# frames-run N\"";
        recording.framesRun = frames;
    } else if (keyword == "frame" && words.count >= 3 && words.word[2] == "hash") {
        long frame = 0;
        if (words.count != 4 || !ParseFrame(words.word[1], frame) || !ParseWhole(words.word[3], 0xFFFFFFFFULL, value))
            return "expected \"# frame N hash H\" with H from 0 to 4294967295";
        // Two lines for one frame are both kept, and CheckRecordedFrame compares the frame with
        // each of them.
        recording.hashes.push_back(RecordedHash{frame, static_cast<uint32_t>(value)});
    }
    // Reached by good facts and also by unknown keywords, which pass as free text.
    return std::string();
}

}  // namespace

int KeyCodeForName(const std::string& name)
{
    for (size_t i = 0; i < kDefaultKeyCodes.size(); ++i)
        if (name == kDefaultKeyNames[i]) return kDefaultKeyCodes[i];
    return -1;
}

const char* KeyNameForCode(int16_t code)
{
    for (size_t i = 0; i < kDefaultKeyCodes.size(); ++i)
        if (code == kDefaultKeyCodes[i]) return kDefaultKeyNames[i];
    return nullptr;
}

namespace {

// A frame with the line that names it, so that a message can still give the place in the file
// after the frames have been sorted.
struct FrameLine {
    long frame;
    int line;
};

std::string FrameGapMessage(int line, long frame, long previous)
{
    return "line " + std::to_string(line) + ": frame " + std::to_string(frame) + " lies more than " +
           std::to_string(kMaxFrameGap) + " frames past the frame before it in the file (" + std::to_string(previous) +
           "); a script or recording this short cannot hold so long a game";
}

// The first line whose frame lies more than kMaxFrameGap past the line
// before it in frame order; "" when there is none.
std::string CheckFrameGaps(std::vector<FrameLine>& frames)
{
    // Stable, so that among lines naming the same frame the earliest in the file is the one
    // reported.
    std::stable_sort(frames.begin(), frames.end(),
                     [](const FrameLine& a, const FrameLine& b) { return a.frame < b.frame; });
    // The first gap is measured from frame 0: a lowest frame of 32768 passes, 32769 does not.
    long previous = 0;
    for (const FrameLine& at : frames) {
        if (at.frame - previous > kMaxFrameGap) return FrameGapMessage(at.line, at.frame, previous);
        previous = at.frame;
    }
    return std::string();
}

// The frame gaps, checked as the lines come while their frames never go
// back (every file the game writes); a file whose frames do go back is read
// a second time with every frame-naming line kept in `all`, and sorted.
struct GapCheck {
    // When set, NoteFrame only collects and checks nothing; the caller must run CheckFrameGaps on
    // the list afterwards.
    std::vector<FrameLine>* all = nullptr;
    // Once false it stays false for the rest of the pass, and problem no longer counts: a gap
    // measured in file order may be filled by a later line.
    bool inOrder = true;
    long previous = 0;
    std::string problem;
};

// Takes the frames of events, hash lines and the frames-run line alike, so any of them can bridge
// the distance between two others.
void NoteFrame(GapCheck& gaps, long frame, int line)
{
    if (gaps.all != nullptr) {
        gaps.all->push_back(FrameLine{frame, line});
    } else if (gaps.inOrder && frame < gaps.previous) {
        gaps.inOrder = false;
    } else if (gaps.inOrder) {
        if (gaps.problem.empty() && frame - gaps.previous > kMaxFrameGap)
            gaps.problem = FrameGapMessage(line, frame, gaps.previous);
        gaps.previous = frame;
    }
}

// One pass over the text, a line at a time, without copying a line: the
// facts and events into recording. False (with error) at a malformed line.
bool ReadLines(const std::string& text, Recording& recording, GapCheck& gaps, std::string& error)
{
    // Starts from nothing on each call, so that a second pass over the same text does not add its
    // events and hashes to those of the first.
    recording = Recording();
    recording.isRecording = text.compare(0, 20, "# pelkodog recording") == 0;
    // An event line takes at least 8 bytes ("+1 up a" and its newline).
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    // The smaller of two upper bounds, so that neither long lines nor empty ones reserve too much:
    // 8000 bare newlines are 8001 lines, but room is made for only 1001 events.
    recording.events.reserve(std::min(lines, text.size() / 8 + 1));
    const char* at = text.data();
    const char* const end = at + text.size();
    int lineNumber = 0;
    long previousEventFrame = 0;
    while (at < end) {
        const char* newline = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
        const char* const lineEnd = newline != nullptr ? newline : end;
        const char* const lineStart = at;
        at = newline != nullptr ? newline + 1 : end;
        ++lineNumber;
        // Facts from earlier lines also mark a recording that lacks the title line. This must be
        // known before the test below, because a key script may end without a newline and still
        // have its last line read.
        recording.isRecording = recording.isRecording || recording.hasStartTick || recording.hasHighScores;
        // A recording is written line by line: a last line without its
        // newline is what a kill or a full disk left of it.
        if (newline == nullptr && recording.isRecording) {
            recording.cutLine = lineNumber;
            break;
        }
        // Remembered so that, after a comment line has been parsed, it shows whether the line
        // added a hash or set framesRun and so named a frame for the gap check.
        const size_t hashesBefore = recording.hashes.size();
        const long framesRunBefore = recording.framesRun;
        const char* hash =
            static_cast<const char*>(std::memchr(lineStart, '#', static_cast<size_t>(lineEnd - lineStart)));
        // On an event line everything from the first '#' on is ignored, even text shaped like a
        // hash line. Facts are read only where nothing but blanks precedes the '#'.
        const char* const bodyEnd = hash != nullptr ? hash : lineEnd;
        LineWords parts;
        SplitWords(lineStart, bodyEnd, parts);
        if (parts.count == 0) {
            const bool hadResult = !recording.resultWords.empty();
            const std::string problem =
                hash != nullptr ? ParseCommentLine(hash + 1, lineEnd, recording) : std::string();
            if (problem.empty()) {
                if (!hadResult && !recording.resultWords.empty()) recording.resultLine = lineNumber;
                // Blank lines may follow a run's result line; nothing else may.
                if (hash != nullptr) recording.resultIsLast = recording.resultLine == lineNumber;
                if (recording.hashes.size() > hashesBefore) NoteFrame(gaps, recording.hashes.back().frame, lineNumber);
                if (recording.framesRun != framesRunBefore) NoteFrame(gaps, recording.framesRun, lineNumber);
                continue;
            }
            error = "line " + std::to_string(lineNumber) + ": " + problem + ", got " +
                    QuotedExcerpt(std::string(lineStart, lineEnd));
            // The line may already have stored part of its facts, and earlier lines certainly
            // could have, so everything is dropped.
            recording = Recording();
            return false;
        }

        ScriptEvent event{0, ScriptClose, 0, 0};
        // "+D": D frames after the previous event line's frame (a share
        // link's compact form of the same recording).
        const std::string_view first = parts.word[0];
        // A lone "+" does not count as relative; it goes to ParseFrame as it is and is refused
        // there.
        const bool relative = first.size() > 1 && first[0] == '+';
        bool good = ParseFrame(relative ? first.substr(1) : first, event.frame);
        if (good && relative) {
            // Counted from the previous event line in file order; comment lines between them do
            // not matter, and the first event line counts from 0. After "0 down start", "+4 up
            // start" is frame 4. The sum is at most 2000000000, which a 32-bit long holds, and is
            // then held to the same limit as a plain frame.
            event.frame += previousEventFrame;
            good = event.frame <= 1000000000L;
        }
        unsigned long long tick = 0;
        // The word count is part of each test, so a missing or surplus word falls through to the
        // refusal at the end.
        if (good && parts.count == 2 && parts.word[1] == "close") {
            event.kind = ScriptClose;
        } else if (good && parts.count == 3 && parts.word[1] == "tick") {
            event.kind = ScriptTick;
            good = ParseWhole(parts.word[2], 0xFFFFFFFFULL, tick);
            event.tick = static_cast<uint32_t>(tick);
        } else if (good && parts.count == 3 && (parts.word[1] == "down" || parts.word[1] == "up")) {
            event.kind = parts.word[1] == "down" ? ScriptKeyDown : ScriptKeyUp;
            const int code = KeyCodeForWord(parts.word[2]);
            // An unknown name gives -1; the line is then refused before the event with that code
            // is stored.
            good = code >= 0;
            event.keyCode = static_cast<int16_t>(code);
        } else {
            good = false;
        }
        if (!good) {
            error = "line " + std::to_string(lineNumber) +
                    ": expected \"FRAME down KEY\", \"FRAME up KEY\", \"FRAME tick T\" or \"FRAME close\" (FRAME: N "
                    "or +N, KEY: up down left right a b c start), got " +
                    QuotedExcerpt(std::string(lineStart, bodyEnd));
            recording = Recording();
            return false;
        }
        recording.events.push_back(event);
        NoteFrame(gaps, event.frame, lineNumber);
        // Only event lines move this on, since "+D" is defined between event lines.
        previousEventFrame = event.frame;
        // An event after the result line means that line no longer closes the file.
        recording.resultIsLast = false;
    }
    return true;
}

}  // namespace

bool ParseRecording(const std::string& text, Recording& recording, std::string& error)
{
    GapCheck gaps;
    if (!ReadLines(text, recording, gaps, error)) return false;
    // Frames 0, 40000, 20000 in file order show a gap of 40000 at first, but 20000 goes back and
    // the order is given up. Sorted, the gaps are 20000 each and the file is accepted.
    if (!gaps.inOrder) {
        std::vector<FrameLine> frames;
        GapCheck every;
        every.all = &frames;
        // The result needs no check: the same text has just been read without error, and
        // collecting frames does not change what ReadLines accepts.
        ReadLines(text, recording, every, error);
        gaps.problem = CheckFrameGaps(frames);
    }
    error = gaps.problem;
    if (!error.empty()) {
        recording = Recording();
        return false;
    }
    // ReadLines tests this at the start of each line, so a start-tick or high-scores fact from the
    // very last line is only picked up here.
    recording.isRecording = recording.isRecording || recording.hasStartTick || recording.hasHighScores;
    // A run that starts at a game says where; no other recording may.
    if (recording.hasGameStart != (recording.format == kRecordingFormatGame)) {
        error = recording.hasGameStart
                    ? "a game-start line in a recording of format " + std::to_string(recording.format) +
                          " (only format " + std::to_string(kRecordingFormatGame) + " has one)"
                    : "format " + std::to_string(kRecordingFormatGame) + " without its game-start line";
        recording = Recording();
        return false;
    }
    error = RecordingBehaviourRefusal(recording.behaviour);
    if (!error.empty()) {
        // Saved across the reset, so that the caller can still tell which rules the refused
        // recording was made by.
        const int behaviour = recording.behaviour;
        recording = Recording();
        recording.behaviour = behaviour;
        recording.hasBehaviour = true;
        return false;
    }
    // Sorted by frame (stably): the files the game writes already are.
    auto byEventFrame = [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; };
    auto byHashFrame = [](const RecordedHash& a, const RecordedHash& b) { return a.frame < b.frame; };
    // The feeder and the hash check walk forward with a single index, and RecordingExtent looks at
    // the last entry only, so all three depend on this order. Stable sorting keeps a key's down
    // before its up when both fall in one frame.
    if (!std::is_sorted(recording.events.begin(), recording.events.end(), byEventFrame))
        std::stable_sort(recording.events.begin(), recording.events.end(), byEventFrame);
    if (!std::is_sorted(recording.hashes.begin(), recording.hashes.end(), byHashFrame))
        std::stable_sort(recording.hashes.begin(), recording.hashes.end(), byHashFrame);
    return true;
}

// A torn line is reported first, as it can name the place. A key script gets no note: it has no
// cutLine, and a missing frames-run line is normal for it.
std::string RecordingCutNote(const Recording& recording)
{
    if (recording.cutLine > 0)
        return "the recording was cut short (line " + std::to_string(recording.cutLine) +
               " is torn: the game was killed or the disk was full); replaying the lines before it";
    if (recording.isRecording && recording.framesRun < 0)
        return "the recording was cut short (it has no frames-run line: the game was killed or the disk was full); "
               "replaying what it holds";
    return std::string();
}

std::string RecordingBehaviourRefusal(int behaviour)
{
    if (behaviour == kGameBehaviour) return std::string();
    return "recorded by a version with other rules (behaviour " + std::to_string(behaviour) +
           "; this game plays behaviour " + std::to_string(kGameBehaviour) + ")";
}

long RecordingExtent(const Recording& recording)
{
    // A recorded count wins, even over events that name later frames.
    if (recording.framesRun >= 0) return recording.framesRun;
    long extent = 0;
    if (!recording.events.empty()) extent = recording.events.back().frame + 1;
    // Frames count from 0, hence the one added: a last event at frame 10 and a last hash at frame
    // 256 give 257.
    if (!recording.hashes.empty()) extent = std::max(extent, recording.hashes.back().frame + 1);
    return extent;
}

// The opening words are those ReadLines knows a recording by. The table must hold at least
// kRecordedTableBytes bytes. The behaviour written is this game's own and not the caller's choice,
// while the format is.
std::string RecordingHeaderLines(const std::string& version, uint32_t startTick, const uint8_t* table, int format)
{
    std::string hex;
    hex.reserve(2 * kRecordedTableBytes);
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < kRecordedTableBytes; ++i) {
        // High half first, as ParseHex reads it: 79 is written as "4f".
        hex += digits[table[i] >> 4];
        hex += digits[table[i] & 15];
    }
    return "# pelkodog recording, version " + version + "\n# start-tick " + std::to_string(startTick) +
           "\n# high-scores " + hex + "\n# format " + std::to_string(format) + "\n# behaviour " +
           std::to_string(kGameBehaviour) + "\n";
}

// ParseGameStart reads these words by position, so names, order and number of values must change
// in both places together.
std::string RecordingGameStartLine(const PlatGameStart& start, uint32_t seed, uint64_t draws)
{
    std::string line = "# game-start menu-tick " + std::to_string(start.menuTick) + " seed " + std::to_string(seed) +
                       " draws " + std::to_string(draws) + " spider-anim " + std::to_string(start.spiderAnimTick) +
                       " keyboard";
    for (int32_t value : start.keyboard) line += " " + std::to_string(value);
    line += " keys";
    for (int32_t value : start.keys) line += " " + std::to_string(value);
    return line + "\n";
}

namespace {

// One pending start, set by OfferRecordedGameStart and used up by PlatTakeGameStart. The values
// are held here, so the recording itself need not stay alive between the two.
bool gameStartOffered = false;
PlatGameStart offeredStart;
uint32_t offeredSeed = 0;
uint64_t offeredDraws = 0;

}  // namespace

void OfferRecordedGameStart(const Recording& recording)
{
    gameStartOffered = recording.hasGameStart;
    offeredStart = recording.gameStart;
    offeredSeed = recording.randomSeed;
    offeredDraws = recording.randomDraws;
}

bool PlatTakeGameStart(PlatGameStart& start)
{
    if (!gameStartOffered) return false;
    // Each offer serves one game: a second call finds nothing and leaves start and the random
    // numbers alone.
    gameStartOffered = false;
    start = offeredStart;
    // Moves the generator to where it stood after offeredDraws draws from the seed, so the game's
    // next draw is the recorded one.
    PlatSetRandomPosition(offeredSeed, offeredDraws);
    return true;
}

// Writes the full frame number, not the "+D" form, so each line can be read without the one before
// it.
std::string RecordingEventLine(const ScriptEvent& event)
{
    std::string line = std::to_string(event.frame);
    if (event.kind == ScriptClose) return line + " close\n";
    if (event.kind == ScriptTick) return line + " tick " + std::to_string(event.tick) + "\n";
    // Null for a code outside the key table; "?" is written then, as a null pointer must not be
    // appended to a string.
    const char* name = KeyNameForCode(event.keyCode);
    return line + (event.kind == ScriptKeyDown ? " down " : " up ") + (name != nullptr ? name : "?") + "\n";
}

std::string RecordingHashLine(long frame, uint32_t hash)
{
    return "# frame " + std::to_string(frame) + " hash " + std::to_string(hash) + "\n";
}

std::string RecordingFramesRunLine(long framesRun)
{
    return "# frames-run " + std::to_string(framesRun) + "\n";
}

std::vector<ScriptEvent> GameStartKeyEvents(const PlatGameStart& start)
{
    // keys[]: upHeld, downHeld, leftHeld, rightHeld, aPressed, bPressed,
    // startPressed, upReleased, downReleased.
    static const int16_t codes[7] = {kKeyCodeUp, kKeyCodeDown, kKeyCodeLeft, kKeyCodeRight,
                                     kKeyCodeA,  kKeyCodeB,    kKeyCodeStart};
    std::vector<ScriptEvent> events;
    auto add = [&](ScriptEventKind kind, int16_t code) { events.push_back(ScriptEvent{0, kind, code, 0}); };
    for (int i = 0; i < 7; ++i) {
        // Only up and down have a released flag, at keys[7] and keys[8]. Its down and up come
        // before the held key's own down: with keys[0] and keys[7] both set the events are down,
        // up, down, and the key ends up held.
        if (i < 2 && start.keys[7 + i] != 0) {
            add(ScriptKeyDown, codes[i]);
            add(ScriptKeyUp, codes[i]);
        }
        if (start.keys[i] != 0) add(ScriptKeyDown, codes[i]);
    }
    return events;
}

bool TakeRecordedMessage(RecordingFeed& feed, long frame, PlatMessage& message)
{
    // The list is built afresh on each call and nextStartKey says how far it has been handed out.
    // Once it is used up, control falls through to frame 0's own events.
    if (frame == 0 && feed.recording->hasGameStart) {
        const std::vector<ScriptEvent> keys = GameStartKeyEvents(feed.recording->gameStart);
        if (feed.nextStartKey < keys.size()) {
            const ScriptEvent& event = keys[feed.nextStartKey++];
            message = PlatMessage{0, event.kind == ScriptKeyDown ? kMsgKeyDown : kMsgKeyUp,
                                  static_cast<uint16_t>(event.keyCode), 0};
            return true;
        }
    }
    const std::vector<ScriptEvent>& events = feed.recording->events;
    while (feed.nextEvent < events.size() && events[feed.nextEvent].frame < frame) ++feed.nextEvent;
    // Leaves nextEvent on a later frame's event, so nothing is lost by asking too early.
    if (feed.nextEvent >= events.size() || events[feed.nextEvent].frame != frame) return false;
    // Moves on with each call, so the caller drains a frame by calling until false. With events at
    // frames 0, 0 and 4, frame 0 gives true, true, false and frame 4 gives true, false.
    const ScriptEvent& event = events[feed.nextEvent++];
    // Filled in as a close first; the other kinds overwrite the message and its wParam.
    message = PlatMessage{0, kMsgClose, 0, 0};
    if (event.kind == ScriptTick) {
        message.message = kMsgRecordedTick;
        message.wParam = event.tick;
    } else if (event.kind != ScriptClose) {
        message.message = event.kind == ScriptKeyDown ? kMsgKeyDown : kMsgKeyUp;
        message.wParam = static_cast<uint16_t>(event.keyCode);
    }
    return true;
}

bool RecordedHashDue(RecordingCheck& check, long frame)
{
    const std::vector<RecordedHash>& hashes = check.recording->hashes;
    while (check.nextHash < hashes.size() && hashes[check.nextHash].frame < frame) ++check.nextHash;
    // The matching line is not used up here. CheckRecordedFrame steps past it, so asking twice
    // about a frame gives the same answer.
    return check.nextHash < hashes.size() && hashes[check.nextHash].frame == frame;
}

bool CheckRecordedFrame(RecordingCheck& check, long frame, uint32_t hash, std::string& problem)
{
    const std::vector<RecordedHash>& hashes = check.recording->hashes;
    // Runs through every line up to and including this frame, so that several lines for one frame
    // are all compared. The index has already moved past a line that differs, so a caller that
    // carries on goes to the next one.
    while (check.nextHash < hashes.size() && hashes[check.nextHash].frame <= frame) {
        const RecordedHash& recorded = hashes[check.nextHash++];
        if (recorded.frame < frame) continue;  // a frame already passed (the run began later)
        if (recorded.hash != hash) {
            problem = "frame " + std::to_string(frame) + " differs from the recording (hash " + std::to_string(hash) +
                      ", recorded " + std::to_string(recorded.hash) + ")";
            return false;
        }
    }
    return true;
}

bool CheckRecordedEnd(const RecordingCheck& check, long framesRun, std::string& problem)
{
    const Recording& recording = *check.recording;
    // A cut recording has no count to compare; then only its leftover hash lines can show that the
    // run ended early.
    if (recording.framesRun >= 0 && recording.framesRun != framesRun) {
        problem = "the game ran " + std::to_string(framesRun) + " frames, the recording " +
                  std::to_string(recording.framesRun);
        return false;
    }
    // Relies on CheckRecordedFrame having used up the lines of the frames shown. After a run of
    // 300 frames, a line for frame 512 is still waiting and gives the run away as too short.
    if (check.nextHash < recording.hashes.size()) {
        problem = "the game ended after " + std::to_string(framesRun) + " frames, the recording goes on to frame " +
                  std::to_string(recording.hashes.back().frame);
        return false;
    }
    return true;
}
