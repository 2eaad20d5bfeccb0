// make-fuzz-seeds DATA_DIR OUT_DIR SOURCE_DIR: writes the fuzz targets' seed
// corpora from the game's own data files in DATA_DIR (Graph/, Sound/), one
// folder a target under OUT_DIR. Each file is cut at 0 and 1 bytes, just
// before, at and just after each header boundary and each buffer size that
// its loader uses, and kept whole. The page's replays start from the
// recordings and key scripts kept in SOURCE_DIR's tests.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

typedef std::vector<uint8_t> Bytes;

// Reading and writing go on after a failure, so one run reports every file it could not handle;
// main turns a count above 0 into exit status 1.
int failures = 0;

// A file that cannot be opened counts as a failure and comes back empty, and the callers carry on
// with it: TgaSeeds still writes seeds from the bytes it appends, while WavSeeds skips the clip.
Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "make-fuzz-seeds: cannot read %s\n", path.c_str());
        ++failures;
        return Bytes();
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The folder must exist already, because an output stream creates no directories; a failed open
// shows up in the check after the write. A seed with a name already used in the folder replaces
// the earlier one.
void WriteSeed(const fs::path& folder, const std::string& name, const Bytes& bytes)
{
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "make-fuzz-seeds: cannot write %s\n", (folder / name).c_str());
        ++failures;
    }
}

// Each boundary b gives the cuts b - 1, b and b + 1; 0, 1 and the whole file
// are always among them. Cuts past the end are left out.
std::set<size_t> Cuts(size_t length, std::initializer_list<size_t> boundaries)
{
    std::set<size_t> cuts{0, 1, length};
    // With length 10 and boundaries 4 and 10 the result is 0, 1, 3, 4, 5, 9 and 10; 11 is past the
    // end. The b > 0 test matters because 0 - 1 wraps round to the largest size_t. The set merges
    // overlapping cuts, so each seed named after its cut is written once.
    for (size_t b : boundaries)
        for (size_t cut : {b - 1, b, b + 1})
            if (b > 0 && cut <= length) cuts.insert(cut);
    return cuts;
}

// A length past the end gives the whole of bytes, so the iterator never leaves the vector.
Bytes Cut(const Bytes& bytes, size_t length)
{
    return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(std::min(length, bytes.size())));
}

// Overwrites four bytes in place and does not grow the vector: offset + 4 must not exceed its
// size. The value 90 at offset 32 is stored as 5A 00 00 00.
void PutLittleEndian(Bytes& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void AppendLittleEndian(Bytes& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The width and height serve only to work out where the pixel data should end; the picture's real
// size is not read from the file.
struct Picture {
    const char* name;
    int width;
    int height;
    uint8_t sizeIndex;  // the fuzz target's size byte
};

// Pictures of the same size share an index, as the three of 12 by 12 do with 1. The indices must
// stay in step with the sizes the fuzz target knows.
const Picture kPictures[] = {
    {"font.tga", 256, 120, 0},  {"dogLeft1.tga", 12, 12, 1},    {"dogUp2.tga", 12, 12, 1},  {"pelko1.tga", 13, 13, 2},
    {"back1.tga", 176, 197, 3}, {"backdrop1.tga", 176, 220, 4}, {"PANEL1.TGA", 176, 23, 5}, {"step.tga", 176, 13, 6},
    {"titel.tga", 156, 77, 7},  {"exit.tga", 12, 12, 1},
};

void TgaSeeds(const fs::path& graph, const fs::path& out)
{
    for (const Picture& picture : kPictures) {
        Bytes file = ReadAll(graph / picture.name);
        const size_t pixels = static_cast<size_t>(picture.width) * picture.height;
        // A few bytes past the file too: the loader asks for 2 more than a whole file.
        Bytes longer = file;
        // With four extra bytes, a file of exactly 786 + pixels bytes still gets the cuts up to
        // 789 + pixels, which Cuts would otherwise drop. For a 12 by 12 picture, pixels is 144 and
        // the boundaries are 18, 786, 930 and 932.
        longer.insert(longer.end(), {0x00, 0x00, 0xFF, 0xFF});
        for (size_t cut : Cuts(longer.size(), {18, 786, 786 + pixels, 788 + pixels})) {
            Bytes seed = Cut(longer, cut);
            // Added after the cut, so the index is the last byte at every length; even the cut at
            // 0 gives a seed of one byte.
            seed.push_back(picture.sizeIndex);
            WriteSeed(out, std::string(picture.name) + "-" + std::to_string(cut), seed);
        }
    }
}

// Only one of the two files is cut at a time, the other staying whole, so that a damaged font
// meets a good picture and the reverse.
void FontSeeds(const fs::path& graph, const fs::path& out)
{
    const Bytes image = ReadAll(graph / "font.tga");
    const Bytes font = ReadAll(graph / "Antique.fnt");
    auto write = [&](const Bytes& imagePart, const Bytes& fontPart, const std::string& name) {
        Bytes seed = imagePart;
        seed.insert(seed.end(), fontPart.begin(), fontPart.end());
        // The length is that of the part as cut, so font_fuzz.cpp splits the seed exactly where
        // the font begins. An image cut at 786 ends the seed with 12 03 00 00.
        AppendLittleEndian(seed, static_cast<uint32_t>(imagePart.size()));
        WriteSeed(out, name, seed);
    };
    for (size_t cut : Cuts(image.size(), {18, 786, 786 + 256 * 120, 788 + 256 * 120}))
        write(Cut(image, cut), font, "font.tga-" + std::to_string(cut));
    Bytes longerFont = font;
    // The extra byte makes a cut one past the real end of the font possible.
    longerFont.push_back(0xFF);
    for (size_t cut : Cuts(longerFont.size(), {16, 16 * 65, 4096}))
        write(image, Cut(longerFont, cut), "Antique.fnt-" + std::to_string(cut));
}

// The built-in table as the game writes it, then a new score and a name.
void HighScoreSeeds(const fs::path& out)
{
    // Ten records of 20 bytes: the name at 0, the score at 12, the rest zero. Copying 10 bytes of
    // the 9-letter name takes its terminating zero along. The scores run from 100 down to 10.
    Bytes table(200, 0);
    for (int i = 0; i < 10; ++i) {
        std::memcpy(&table[20 * i], "Pelko-Dog", 10);
        PutLittleEndian(table, 20 * i + 12, static_cast<uint32_t>(100 - 10 * i));
    }
    Bytes full = table;
    // 95 falls below 100 and above 90, so the insertion moves entries 1 to 8 down and drops the
    // last. The name follows at byte 202 without a zero, ended by the end of the input. A cut at
    // 201 leaves half a score, which high_score_fuzz.cpp takes as 0.
    full.insert(full.end(), {95, 0});  // the new score, between entries 0 and 1
    const char name[] = "Rex";
    full.insert(full.end(), name, name + 3);
    Bytes unterminated = full;
    // All 12 bytes are letters, so no zero ends the name inside its field. The score after it has
    // only its top bit set, the lowest value of a signed 32-bit number.
    std::memset(&unterminated[20], 'W', 12);  // entry 1's name fills its field
    PutLittleEndian(unterminated, 32, 0x80000000u);
    for (size_t cut : Cuts(full.size(), {12, 16, 20, 200, 202}))
        WriteSeed(out, "highscore.dat-" + std::to_string(cut), Cut(full, cut));
    WriteSeed(out, "highscore.dat-full-names", unterminated);
}

struct Clip {
    const char* name;
    uint8_t bufferIndex;  // the fuzz target's buffer byte
};

const Clip kClips[] = {{"Bark.wav", 0}, {"Click.wav", 1}, {"Dogdie.wav", 2}};
// Indexed by the same number that goes into the seed as its buffer byte, so the order here must
// match the fuzz target's.
const size_t kClipBuffers[] = {4000, 10000, 22000};

void WavSeeds(const fs::path& sound, const fs::path& out)
{
    for (const Clip& clip : kClips) {
        const Bytes file = ReadAll(sound / clip.name);
        // Sample data is taken from byte 44 on, so a shorter file, or one that could not be read,
        // gives no seeds.
        if (file.size() < 44) continue;
        // The clip grown past the largest buffer, its header claiming every
        // sample: cut at a buffer's size, the header claims more than was read.
        Bytes longer = file;
        while (longer.size() <= 22001) longer.insert(longer.end(), file.begin() + 44, file.end());
        // The RIFF size at 4 leaves out the first 8 bytes, and the data size at 40 leaves out the
        // 44-byte header. Both are set after the growing, when the final length is known.
        PutLittleEndian(longer, 4, static_cast<uint32_t>(longer.size() - 8));
        PutLittleEndian(longer, 40, static_cast<uint32_t>(longer.size() - 44));
        for (size_t cut : Cuts(file.size(), {12, 20, 36, 44})) {
            Bytes seed = Cut(file, cut);
            seed.push_back(clip.bufferIndex);
            WriteSeed(out, std::string(clip.name) + "-" + std::to_string(cut), seed);
        }
        // Each clip is paired with every buffer, not just its own, which gives nine long seeds a
        // clip. The largest cut is 22001, hence the length the growing loop has to pass.
        for (uint8_t buffer = 0; buffer < 3; ++buffer) {
            for (size_t cut : {kClipBuffers[buffer] - 1, kClipBuffers[buffer], kClipBuffers[buffer] + 1}) {
                Bytes seed = Cut(longer, cut);
                seed.push_back(buffer);
                WriteSeed(out, std::string(clip.name) + "-long-" + std::to_string(cut), seed);
            }
        }
    }
}

void KeyScriptSeeds(const fs::path& out)
{
    const char* scripts[] = {
        ("# start a game, walk right, back to the menu\n0 down start\n1 up start\n5 down right\n40 up right\n"
         "60 down a\n61 up a\n70 close\n"),
        "0 down up\n0 up up\n2 down down\n2 up down\n3 down left\n4 up left\n5 down b\n5 up b\n6 down c\n6 up c\n",
        "  7 close   # the end\n\n\n1000000000 close\n",
        // Refused as a whole, not at a line: a run of one game without its
        // start, and a start in a recording of the whole session.
        "# format\f3",
        ("# format 2\n# game-start menu-tick 1 seed 100000 draws 0 spider-anim 0 keyboard 0 0 0 0 0 0 "
         "keys 0 0 0 0 0 0 0 0 0\n"),
    };
    int n = 0;
    for (const char* script : scripts)
        WriteSeed(out, "script-" + std::to_string(n++), Bytes(script, script + std::strlen(script)));
}

void SettingsSeeds(const fs::path& out)
{
    const std::string good =
        "; comments start with ; or #\n[window]\nfullscreen = no\nscale = 3\npause_on_focus_loss = yes\n"
        "[sound]\nmute = no\n[keys]\nup = Up, W\nleft = Left, A\nstart = Return, Keypad Enter, Space\n"
        "[gamepad]\ndead_zone = 12000\n";
    std::string crlf;
    for (char c : good) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string manyBad = "[window]\n";
    for (int i = 0; i < 30; ++i) manyBad += "not a setting\n";
    const std::vector<std::string> seeds = {
        good,
        crlf,
        "\xEF\xBB\xBF" + good,                                             // a byte-order mark
        "[window]\n; " + std::string(197, 'a') + "scale = 2\n",            // a comment longer than inih's line
        "[keys]\nup = Up, W, " + std::string(190, ' ') + "K\nleft = A\n",  // a key list longer than it
        "[window]\nscale = 5" + std::string(189, ' ') + "\n",              // the longest line that fits
        "[window]\nscale = 9" + std::string(5000, ' ') + "\n",
        manyBad,
        std::string("[window]\nscale = 3\0 = 2\n", 23),
        "[keys]\nup = \x1b[2J\x1b]0;title\x07\n[\x1b[31m]\nx = 1\n",
        "[window\n  scale = 2\n[keys]\nfire = X\nup = P\nup = ,\n",
        "",
    };
    int n = 0;
    for (const std::string& seed : seeds)
        WriteSeed(out, "settings-" + std::to_string(n++), Bytes(seed.begin(), seed.end()));
}

void WebReplaySeeds(const fs::path& source, const fs::path& out)
{
    int n = 0;
    for (const char* folder : {"tests/recordings", "tests/web/replays"}) {
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(source / folder))
            if (entry.path().extension() == ".rec" || entry.path().extension() == ".keys")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const Bytes whole = ReadAll(file);
            WriteSeed(out, file.filename().string(), whole);
            // Torn inside its last line, as a kill or a full disk leaves it.
            if (whole.size() > 4) WriteSeed(out, file.filename().string() + "-torn", Cut(whole, whole.size() - 3));
            ++n;
        }
    }
    if (n == 0) {
        std::fprintf(stderr, "make-fuzz-seeds: no recordings in %s\n", source.c_str());
        ++failures;
    }
    const std::string table = "# high-scores " + std::string(400, '0') + "\n";
    const std::vector<std::string> seeds = {
        "# start-tick 5\n" + table + "# format 2\n0 down start\n# frame 0 hash 1\n3 close\n# frames-run 4\n",
        "# start-tick 0x10\n# format 0x2\n# frame 0x0 hash 0x1\n",  // numbers the reader refuses
        "# start-tick 7\n" + table + "# frame 2 hash 9\n# frame 2 hash 8\n# frame 900 hash 3\n2 close\n",
        "# start-tick 7\n" + table + "# format 1\n1 down left\n# frames-run 40\n# frame 30 hash 4",  // torn
        "# frame 4 hash 4\n# " + std::string(400, 'a') + "\n9 down right\n9 up right\n",
        "# format 3\n0 close\n",
        "32768 close\n",
        "32769 close\n",
    };
    for (const std::string& seed : seeds)
        WriteSeed(out, "replay-" + std::to_string(n++), Bytes(seed.begin(), seed.end()));
}

// Each word ends in a zero byte, which no real argument can contain, so the words can be told
// apart again: "--frames" alone becomes 9 bytes.
void RunnerArgsSeeds(const fs::path& out)
{
    const std::vector<std::vector<std::string>> lines = {
        {"--data", "/tmp", "--keys", "keys.txt", "--frames", "5", "--start-tick", "4294967295"},
        {"--shot", "-1:loading.png", "--shot", "40:menu.png", "--trace", "trace.jsonl"},
        {"--frames"},
        {"--bogus"},
        {"--keys", "/"},
    };
    int n = 0;
    for (const auto& words : lines) {
        Bytes seed;
        for (const std::string& word : words) {
            seed.insert(seed.end(), word.begin(), word.end());
            seed.push_back(0);
        }
        WriteSeed(out, "args-" + std::to_string(n++), seed);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make-fuzz-seeds DATA_DIR OUT_DIR SOURCE_DIR\n");
        return 2;
    }
    const fs::path data = argv[1];
    const fs::path out = argv[2];
    const fs::path source = argv[3];
    // These names must match the folders passed below; a target left out here would have no
    // folder, and its seeds would fail to write.
    for (const char* target :
         {"tga", "fonts", "high-scores", "wav", "key-script", "runner-args", "settings", "web-replay"}) {
        std::error_code error;
        // Emptied first so that no seed of an earlier run stays behind; anything else kept in
        // these folders goes too. A folder that does not exist yet is no error.
        fs::remove_all(out / target, error);
        fs::create_directories(out / target);
    }
    TgaSeeds(data / "Graph", out / "tga");
    FontSeeds(data / "Graph", out / "fonts");
    HighScoreSeeds(out / "high-scores");
    WavSeeds(data / "Sound", out / "wav");
    KeyScriptSeeds(out / "key-script");
    RunnerArgsSeeds(out / "runner-args");
    SettingsSeeds(out / "settings");
    WebReplaySeeds(source, out / "web-replay");
    // Status 1 means that some file failed, though the other seeds have been written; 2 is kept
    // for wrong usage.
    return failures == 0 ? 0 : 1;
}
