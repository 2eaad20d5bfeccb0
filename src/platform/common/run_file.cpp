// Kept runs: the result line, reading a run, and the verdict on its replay.
#include "platform/common/run_file.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/plat_files.h"

namespace {

// Takes plain digits only, so the sign, leading blanks and "0x" that strtoll would let through are
// refused. Leading zeros pass. On false, value keeps what it held.
bool ParseNumber(const std::string& word, long low, long high, long& value)
{
    // Twelve digits at most (999999999999) always fit a long long, so no word that gets past here
    // can overflow.
    if (word.empty() || word.size() > 12 || word.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(word.c_str(), &end, 10);
    // The range is checked on the long long, before the cast to a long that may have only 32 bits.
    if (errno != 0 || *end != '\0' || number < low || number > high) return false;
    value = static_cast<long>(number);
    return true;
}

// Checks the shape alone, not the calendar: "2026-99-99T99:99:99Z" passes.
bool IsDate(const std::string& word)
{
    // YYYY-MM-DDTHH:MM:SSZ
    static const char pattern[] = "dddd-dd-ddTdd:dd:ddZ";
    // sizeof counts the pattern's ending zero; without it 20 characters are left. Equal lengths
    // keep the index below inside both strings.
    if (word.size() != sizeof pattern - 1) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (pattern[i] == 'd' ? (word[i] < '0' || word[i] > '9') : word[i] != pattern[i]) return false;
    }
    return true;
}

// Takes small letters too, though EncodeRunName writes capitals only. -1 stands for any other
// character.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string Points(long score)
{
    return GroupedNumber(score) + (score == 1 ? " point" : " points");
}

// The score is bytes 12 to 15 of a 20-byte record, lowest byte first. The top byte is widened to
// unsigned before its shift, since a byte of 0x80 or more would not fit a signed int there; the
// cast then gives negative scores back.
int32_t ScoreOf(const uint8_t* record)
{
    return static_cast<int32_t>(record[12] | record[13] << 8 | record[14] << 16 |
                                static_cast<uint32_t>(record[15]) << 24);
}

// A name of the full 12 bytes has no ending zero, so the count has to stop the loop as well.
std::string NameOf(const uint8_t* record)
{
    std::string name;
    for (int i = 0; i < 12 && record[i] != 0; ++i) name += static_cast<char>(record[i]);
    return name;
}

// The place (1 = top) a new score would take in the table, as the game
// inserts it: below every entry of the same score; 0 when below all ten.
int PlaceInTable(const uint8_t* table, int32_t score)
{
    // Relies on the table running from high to low. With 900, 500, 500, 200 at the top, a score of
    // 500 passes both equal entries and gets place 4.
    for (int entry = 0; entry < 10; ++entry)
        if (ScoreOf(table + 20 * entry) < score) return entry + 1;
    return 0;
}

// The place of the table's entry of this name and score (the highest
// one); 0 when it has none.
int PlaceOfEntry(const uint8_t* table, const std::string& name, int32_t score)
{
    for (int entry = 0; entry < 10; ++entry)
        if (ScoreOf(table + 20 * entry) == score && NameOf(table + 20 * entry) == name) return entry + 1;
    return 0;
}

}  // namespace

// The sign is taken off before the digits are counted and put back at the end, so that "-123" gets
// no comma after its minus.
std::string GroupedNumber(long value)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: in 1234567
        // before the 2 (six left) and before the 5 (three left). The test of i keeps one from
        // leading "123".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

std::string ShownName(const std::string& name)
{
    if (name.empty()) return "(no name)";
    static const char digits[] = "0123456789ABCDEF";
    std::string shown;
    for (char c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // '%' is escaped as well, so a %XX on the screen always stands for one byte and never for
        // three typed characters. The byte is unsigned because a negative char would index outside
        // digits.
        if (byte >= 0x20 && byte < 0x7F && byte != '%') {
            shown += c;
        } else {
            shown += '%';
            shown += digits[byte >> 4];
            shown += digits[byte & 15];
        }
    }
    return shown;
}

// Every name gives a word that is not empty and holds no space, so it stays one word of the result
// line. DecodeRunName undoes it.
std::string EncodeRunName(const std::string& name)
{
    if (name.empty()) return "-";
    // A bare "-" already means the empty name and would be decoded as that.
    if (name == "-") return "%2D";
    static const char digits[] = "0123456789ABCDEF";
    std::string word;
    for (char c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Unlike in ShownName the space is escaped too: "Rex 2" becomes "Rex%202".
        if (byte > 0x20 && byte < 0x7F && byte != '%') {
            word += c;
        } else {
            word += '%';
            word += digits[byte >> 4];
            word += digits[byte & 15];
        }
    }
    return word;
}

// On false, name may hold the part decoded so far, so callers use it only on true.
bool DecodeRunName(const std::string& word, std::string& name)
{
    name.clear();
    if (word == "-") return true;
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            name += word[i];
            continue;
        }
        // A missing digit counts as a bad one, so a word cut off after "%" or "%4" is refused
        // without reading past its end.
        const int high = i + 1 < word.size() ? HexDigit(word[i + 1]) : -1;
        const int low = i + 2 < word.size() ? HexDigit(word[i + 2]) : -1;
        if (high < 0 || low < 0) return false;
        name += static_cast<char>(high * 16 + low);
        // With the loop's own step this passes all three characters: in "Rex%202" i goes from 3 to
        // 6, and "%20" has become a space.
        i += 2;
    }
    // A table's name field holds at most 12 bytes, and ends at a zero byte.
    return !name.empty() && name.size() <= 12 && name.find('\0') == std::string::npos;
}

// The keys and their order must match the ones ParseRunClaim expects, and a change to one needs
// the same change in the other.
std::string RunResultLine(const RunClaim& claim)
{
    return "# result name " + EncodeRunName(claim.name) + " score " + std::to_string(claim.score) + " rank " +
           std::to_string(claim.rank) + " webs " + std::to_string(claim.webs) + " frames " +
           std::to_string(claim.frames) + " date " + claim.date + "\n";
}

// Checks the line's form first, then that the recording is whole, then that the two agree, and
// reports the first failure. The numbers and date reach claim only at the end; after a failure it
// may hold a decoded name and nothing else.
bool ParseRunClaim(const Recording& recording, RunClaim& claim, std::string& problem)
{
    claim = RunClaim();
    const std::vector<std::string>& words = recording.resultWords;
    if (words.empty()) {
        problem = "cut short (it does not end with its result line)";
        return false;
    }
    const std::string where = "line " + std::to_string(recording.resultLine) + ": ";
    static const char* const keys[] = {"name", "score", "rank", "webs", "frames", "date"};
    // Six pairs of key and value. The count is tested first, and good stops the loop, so a short
    // line is never indexed past its end.
    bool good = words.size() == 12;
    for (size_t i = 0; good && i < 6; ++i) good = words[2 * i] == keys[i];
    long score = 0, rank = 0, webs = 0, frames = 0;
    // The score's range leaves out negative ones, and at least one frame keeps frames - 1 a valid
    // frame number. The upper limits also fit the 32-bit fields filled below.
    if (good)
        good = DecodeRunName(words[1], claim.name) && ParseNumber(words[3], 0, 32767, score) &&
               ParseNumber(words[5], 1, 10, rank) && ParseNumber(words[7], 0, 1000000000L, webs) &&
               ParseNumber(words[9], 1, 1000000000L, frames) && IsDate(words[11]);
    if (!good) {
        problem = where + "expected \"# result name NAME score S rank R webs W frames F date YYYY-MM-DDTHH:MM:SSZ\"";
        return false;
    }
    if (!recording.resultIsLast) {
        problem = where + "the result line is not the run's last line";
        return false;
    }
    // A negative framesRun means that no frames-run line was read.
    if (!recording.hasStartTick || !recording.hasHighScores || recording.framesRun < 0) {
        problem = "no start-tick, high-scores or frames-run line: not a whole run";
        return false;
    }
    if (frames > kRunFrameLimit) {
        problem = where + "claims " + GroupedNumber(frames) + " frames, more than the " +
                  GroupedNumber(kRunFrameLimit) + " (two days of one game) a run may hold";
        return false;
    }
    if (frames != recording.framesRun) {
        problem = where + "claims " + std::to_string(frames) + " frames, its frames-run line " +
                  std::to_string(recording.framesRun);
        return false;
    }
    // A kept run checks the picture every kRecordingHashPeriod frames and at
    // its last one: a stretch with no hash line would replay unchecked, and
    // a few hundred bytes of key lines can claim hours of frames to replay.
    long checked = 0;
    // Walks the hash lines until one lies past the run's end or too far from the one before. With
    // a period of 256, hashes at 0, 256 and 700 in a run of 701 frames stop the walk at 700 with
    // checked still 256.
    for (const RecordedHash& hash : recording.hashes) {
        if (hash.frame >= frames) break;
        if (hash.frame - checked > kRecordingHashPeriod) break;
        checked = hash.frame;
    }
    // Catches a gap found by the walk as well as a missing tail: a hash that broke off the walk
    // lies before the run's end, so the end is further still from checked. In the example 700 -
    // 256 is 444, and the run is refused.
    if (frames - 1 - checked > kRecordingHashPeriod) {
        problem = "no hash line after frame " + std::to_string(checked) + " for more than " +
                  std::to_string(kRecordingHashPeriod) + " frames: not a whole run";
        return false;
    }
    claim.score = static_cast<int32_t>(score);
    claim.rank = static_cast<int>(rank);
    claim.webs = static_cast<int32_t>(webs);
    claim.frames = frames;
    claim.date = words[11];
    return true;
}

// Frames 10, 10, 25 become +10, +0, +15. If 20 follows, it is written as plain 20, since a step
// cannot be negative, and a 30 after it becomes +10.
std::string CompactRecordingText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    long previous = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without its newline ends at the text's end; it gets a newline in the output.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t digits = line.find_first_not_of("0123456789");
        long frame = 0;
        // An event line is digits, a space and the rest. Header, hash and empty lines, lines of
        // digits alone and numbers ParseNumber refuses are copied unchanged.
        if (digits != 0 && digits != std::string::npos && line[digits] == ' ' &&
            ParseNumber(line.substr(0, digits), 0, 1000000000L, frame)) {
            // A line out of frame order stays as it is; the next counts from it.
            out += (frame >= previous ? "+" + std::to_string(frame - previous) : std::to_string(frame)) +
                   line.substr(digits) + "\n";
            previous = frame;
        } else {
            out += line + "\n";
        }
    }
    return out;
}

// Reports the first mismatch only. Differing frames come first, because after one the replay is
// playing another game and its score or name would explain nothing.
int JudgeRun(const RunClaim& claim, const RunOutcome& outcome, std::string& verdict)
{
    if (outcome.differs) {
        verdict = "not verified: " + outcome.difference;
        return 3;
    }
    // Frames count from 0: a run of 2108 ends with frame 2107.
    const long last = claim.frames - 1;
    if (outcome.framesRun != claim.frames) {
        verdict = "not verified: the replay ran " + std::to_string(outcome.framesRun) + " frames, the run claims " +
                  std::to_string(claim.frames);
        return 3;
    }
    // savedFrame is that of the latest save, so an entry saved earlier in the replay does not
    // support the claim. The played facts mean something only once this has passed.
    if (!outcome.saved || outcome.savedFrame != last) {
        verdict =
            "not verified: the replay saved no new high score in its last frame (frame " + std::to_string(last) + ")";
        return 3;
    }
    const RunClaim& played = outcome.played;
    if (played.score != claim.score) {
        verdict = "not verified: the replay scored " + Points(played.score) + ", the run claims " +
                  GroupedNumber(claim.score);
        return 3;
    }
    // Compared as raw bytes; only the message uses the escaped form.
    if (played.name != claim.name) {
        verdict = "not verified: the replay's entry is named " + ShownName(played.name) + ", the run claims " +
                  ShownName(claim.name);
        return 3;
    }
    if (played.rank != claim.rank) {
        verdict = "not verified: the replay's entry is rank " + std::to_string(played.rank) + ", the run claims " +
                  std::to_string(claim.rank);
        return 3;
    }
    if (played.webs != claim.webs) {
        verdict = "not verified: the replay climbed " + std::to_string(played.webs) + " webs, the run claims " +
                  std::to_string(claim.webs);
        return 3;
    }
    // Which table the rank is in: the run's own, as its header holds it.
    const std::string ownTable =
        outcome.startsAtGame ? "in the table this run started from" : "in the table of the session this run recorded";
    std::string rank = "rank " + std::to_string(claim.rank) + " " + ownTable;
    if (outcome.otherTable != nullptr) {
        const std::string other = "the table " + outcome.otherTable->name;
        const int place = PlaceInTable(outcome.otherTable->bytes, claim.score);
        const int entered = PlaceOfEntry(outcome.otherTable->bytes, claim.name, claim.score);
        // The entry itself is looked for first. If it already stands third in the other table,
        // PlaceInTable would pass over it as an equal score and answer 4 or lower down.
        if (entered > 0)
            rank = "rank " + std::to_string(entered) + " in " + other + ", where its entry is (" + rank + ")";
        else if (place > 0)
            rank = "rank " + std::to_string(place) + " in " + other + " if it were entered there (" + rank + ")";
        else
            rank = "too low for " + other + " (" + rank + ")";
    }
    verdict = "verified: " + Points(claim.score) + " by " + ShownName(claim.name) + ", " + rank + ", " +
              std::to_string(claim.webs) + (claim.webs == 1 ? " web, " : " webs, ") + GroupedNumber(claim.frames) +
              " frames";
    // An odd clock is added to the verdict but leaves it verified, with 0 returned.
    if (!outcome.oddity.empty()) verdict += "; but the game never starts so: " + outcome.oddity;
    return 0;
}

// Returns the first oddity found, going from the seed through the menu to the frames. It works
// from the recording alone, without a replay.
std::string RunClockOddity(const Recording& recording)
{
    // Without a game-start line the recording's start tick is itself the seed.
    const uint32_t seed = recording.hasGameStart ? recording.randomSeed : recording.startTick;
    if (seed < kClockStartLowest || seed > kClockStartHighest)
        return "its random numbers were seeded at tick " + GroupedNumber(seed) + ", where the game's clock starts " +
               "between " + GroupedNumber(kClockStartLowest) + " and " + GroupedNumber(kClockStartHighest);
    // Half the tick count's range ahead counts as ahead; the rest as back.
    auto ahead = [](uint32_t from, uint32_t to) { return to - from < 0x80000000u; };
    if (recording.hasGameStart) {
        const PlatGameStart& start = recording.gameStart;
        // The difference is unsigned, so a clock that wraps past its top still counts as ahead:
        // from 0xFFFFFFF0 to 0x10 is 0x20. Equal ticks pass.
        if (!ahead(seed, start.menuTick))
            return "its game was chosen at tick " + GroupedNumber(start.menuTick) +
                   ", before the clock that seeded it started (" + GroupedNumber(seed) + ")";
        // The order matters: a tick that went back gives a huge unsigned difference, which the
        // test for 31 alone would let pass.
        if (!ahead(start.menuTick, recording.startTick) || recording.startTick - start.menuTick < 31)
            return "its first frame began at tick " + GroupedNumber(recording.startTick) +
                   ", not 31 ms or more after "
                   "the menu's frame that chose it (" +
                   GroupedNumber(start.menuTick) + ")";
        // At most 7 numbers a frame (six spiders and a carried dog; the
        // menu's spider and a new game's six), 6 more at loading.
        const uint64_t frames = (start.menuTick - seed) / 31 + 1;
        // A menu tick 310 ms after the seed gives 310 / 31 + 1 = 11 frames, and so at most 83
        // draws.
        if (recording.randomDraws > 7 * frames + 6)
            return GroupedNumber(static_cast<long>(recording.randomDraws)) + " random numbers were drawn in the " +
                   GroupedNumber(start.menuTick - seed) + " ms before its game, more than the game draws (7 a frame)";
    }
    // Every frame starts 31 ms or more after the one before.
    long frame = 0;
    uint32_t tick = recording.startTick;
    for (const ScriptEvent& event : recording.events) {
        // Frame 0 is skipped because its tick is the start tick, which the walk already begins
        // from.
        if (event.kind != ScriptTick || event.frame == 0) continue;
        // Frames without a tick line took exactly 31 ms, so the tick of the frame just before this
        // one can be worked out. From frame 0 at 200,000, a line for frame 5 gives 200,124 for
        // frame 4, and frame 5 may begin at 200,155 or later.
        const uint32_t previous = tick + static_cast<uint32_t>(31 * (event.frame - 1 - frame));
        if (!ahead(previous, event.tick))
            return "frame " + std::to_string(event.frame) + " began " + GroupedNumber(previous - event.tick) +
                   " ms before the frame before it";
        if (event.tick - previous < 31)
            return "frame " + std::to_string(event.frame) + " began " + std::to_string(event.tick - previous) +
                   " ms after the frame before it, where the game waits 31 ms or more";
        frame = event.frame;
        tick = event.tick;
    }
    return std::string();
}

// Returns 2 for whatever cannot be read, apart from the 3 with which JudgeRun rejects a run that
// could be replayed.
int ParseRunText(const std::string& text, Recording& recording, RunClaim& claim, std::string& problem)
{
    // ReadRunFile caps its read at the same limit, but text handed in directly has passed no such
    // check.
    if (text.size() > kRunFileLimit) {
        problem = "cannot read the run: longer than " + std::to_string(kRunFileLimit / (1024 * 1024)) + " MiB";
        return 2;
    }
    if (text.find('\0') != std::string::npos) {
        problem = "cannot read the run: it holds a zero byte, it is no text";
        return 2;
    }
    std::string error;
    if (!ParseRecording(text, recording, error)) {
        // Depends on the wording of ParseRecording's error: those twelve opening characters turn
        // "cannot read" into "cannot check".
        const bool otherRules = error.compare(0, 12, "recorded by ") == 0;
        problem = (otherRules ? "cannot check the run: " : "cannot read the run: ") + error;
        return 2;
    }
    if (!ParseRunClaim(recording, claim, error)) {
        problem = "cannot read the run: " + error;
        return 2;
    }
    return 0;
}

int ReadRunFile(const std::string& path, Recording& recording, RunClaim& claim, std::string& problem)
{
    // The one reader of outside files: never blocks on a FIFO, never takes
    // a device or more than the limit.
    std::string text;
    std::string reason;
    const PlatWholeRead read = PlatReadWholeFile(path, kRunFileLimit, &text, &reason);
    if (read != kWholeReadDone) {
        // A missing file gets fixed words; the reason from the file service is used for the other
        // failures.
        problem = "cannot read the run: " + (read == kWholeReadMissing ? std::string("no such file") : reason);
        return 2;
    }
    return ParseRunText(text, recording, claim, problem);
}
