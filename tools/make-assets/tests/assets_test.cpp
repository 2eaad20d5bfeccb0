// Tests of the game's generated data files: make-assets is run into temporary
// folders and every file is parsed and checked the way the game will read it.
#include "platform/common/png_writer.h"
#include "platform/sdl/icon_data.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Drives the asset tool as a child process through RunTool and checks its exit code and the files
// it leaves behind. The GeneratedFiles tests share one run: the suite setup fills a temporary
// folder, LoadPicture and ReadBytes turn its files into pixels or bytes, and the suite teardown
// deletes it. The AssetsTool tests make runs of their own to compare output and to provoke
// failures. The icon and PNG tests also use the linked-in kIcon16 and kIcon32 arrays and the PNG
// encoder, with libpng as an independent reader.
const char kFontChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567890.,'!()* ";

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// vector, which the callers notice through their size, emptiness or decoding checks.
std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Low byte first, so the bytes B0 00 read as 176. The caller must have made sure that at + 1 is
// inside the vector.
uint32_t ReadLittle16(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8);
}

// Joins two 16-bit halves, low half first: 44 AC 00 00 reads as 0xAC44, which is 44100. The halves
// are already unsigned 32-bit values, so the shift by 16 cannot run into a sign bit.
uint32_t ReadLittle32(const std::vector<uint8_t>& bytes, size_t at)
{
    return ReadLittle16(bytes, at) | (ReadLittle16(bytes, at + 2) << 16);
}

// Creates a new, uniquely named folder and returns its path, or an empty path when that fails. The
// caller removes the folder.
fs::path MakeTempFolder(const std::string& label)
{
    std::string pattern = (fs::temp_directory_path() / ("pelko-" + label + "-XXXXXX")).string();
    // mkdtemp overwrites the six X characters in place, so it needs a writable, null-terminated
    // copy of the pattern rather than the string itself.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    char* made = mkdtemp(buffer.data());
    return made ? fs::path(made) : fs::path();
}

// Runs the tool through the shell and returns what std::system reports. The tests rely only on
// zero meaning success. The tool's own output is discarded, so a failing test shows only its own
// messages.
int RunTool(const std::string& arguments)
{
    std::string command = std::string("\"") + MAKE_ASSETS_TOOL + "\" " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str());
}

// The quotes keep a path with spaces together as one shell argument.
std::string QuotePath(const fs::path& path)
{
    return "\"" + path.string() + "\"";
}

struct Tga {
    int width = 0;
    int height = 0;
    std::array<std::array<uint8_t, 3>, 256> palette{};  // r, g, b
    std::vector<uint8_t> indices;                       // top row first
};

// Keeps the top 5, 6 and 5 bits of red, green and blue. Different colours can therefore become the
// same value: both (255, 0, 0) and (248, 3, 7) give 0xF800.
uint16_t ConvertToRgb565(const std::array<uint8_t, 3>& c)
{
    return static_cast<uint16_t>(((c[0] & 0xF8) << 8) | ((c[1] & 0xFC) << 3) | (c[2] >> 3));
}

// Reads the file the way the game does; an empty error means it is well formed.
Tga ParseTga(const std::vector<uint8_t>& bytes, std::string& error)
{
    Tga tga;
    // 18 header bytes and 256 colour-map entries of 3 bytes make 786. With this much present, the
    // fixed-offset reads below stay inside the file.
    if (bytes.size() < 18 + 768) {
        error = "too short";
        return tga;
    }
    // The first twelve header bytes: no ID field, colour map present, type 1 (uncompressed,
    // colour-mapped), first entry 0, 256 entries (bytes 0 and 1, low byte first), 24 bits per
    // entry, and an image origin of 0, 0. Since there is no ID field, the colour map starts right
    // at byte 18.
    const uint8_t expectedHeader[] = {0, 1, 1, 0, 0, 0, 1, 24, 0, 0, 0, 0};
    for (size_t i = 0; i < sizeof expectedHeader; ++i) {
        if (bytes[i] != expectedHeader[i]) {
            error = "header byte " + std::to_string(i) + " is " + std::to_string(bytes[i]);
            return tga;
        }
    }
    if (bytes[16] != 8 || bytes[17] != 0) {
        error = "expected 8 bits per pixel, bottom-left origin";
        return tga;
    }
    tga.width = static_cast<int>(ReadLittle16(bytes, 12));
    tga.height = static_cast<int>(ReadLittle16(bytes, 14));
    // The size must match exactly, so a missing row is refused and so is anything appended after
    // the pixels, such as a TGA footer.
    if (bytes.size() != 786 + static_cast<size_t>(tga.width) * tga.height) {
        error = "file size " + std::to_string(bytes.size()) + " is not 786 + w*h";
        return tga;
    }
    for (int i = 0; i < 256; ++i) {
        // The file stores each entry as blue, green, red; the palette holds red, green, blue.
        tga.palette[i] = {bytes[18 + 3 * i + 2], bytes[18 + 3 * i + 1], bytes[18 + 3 * i]};
    }
    tga.indices.resize(static_cast<size_t>(tga.width) * tga.height);
    for (int row = 0; row < tga.height; ++row) {
        // The file starts with the bottom row, so the rows are turned over here. In a 12 x 12
        // picture, row 0 comes from offset 786 + 11 * 12 = 918.
        const uint8_t* source = bytes.data() + 786 + static_cast<size_t>(tga.height - 1 - row) * tga.width;
        std::copy(source, source + tga.width, tga.indices.begin() + static_cast<size_t>(row) * tga.width);
    }
    return tga;
}

// Compares after the conversion to RGB565, so a colour that is merely close to pure red counts as
// key too. The coordinates must lie inside the picture.
bool IsKeyPixel(const Tga& tga, int x, int y)
{
    return ConvertToRgb565(tga.palette[tga.indices[static_cast<size_t>(y) * tga.width + x]]) == 0xF800;
}

// What one picture must look like. A keyed picture must have exactly one key entry and some
// transparent pixels; one that is not keyed must have no key-like entry at all.
struct PictureCase {
    const char* name;
    int width;
    int height;
    bool keyed;
};

// The names are used exactly as spelled here to open the files, so on a case-sensitive file system
// their upper and lower case matters. A picture added to or dropped from the tool's output also
// changes the file count expected in RunsAreByteIdentical.
const PictureCase kPictures[] = {
    {"font.tga", 256, 120, true},       {"titel.tga", 156, 77, true},   {"back1.tga", 176, 197, false},
    {"backdrop1.tga", 176, 220, false}, {"PANEL1.TGA", 176, 23, false}, {"step.tga", 176, 13, false},
    {"dogLeft1.tga", 12, 12, true},     {"dogLeft2.tga", 12, 12, true}, {"dogUp1.tga", 12, 12, true},
    {"dogUp2.tga", 12, 12, true},       {"pelko1.tga", 13, 13, true},   {"pelko2.tga", 13, 13, true},
    {"pelko3.tga", 13, 13, true},       {"pelko4.tga", 13, 13, true},   {"pelko5.tga", 13, 13, true},
    {"speaker.tga", 12, 12, true},      {"exit.tga", 12, 12, true},
};

// The limit in bytes is for the whole file, headers included, while the seconds are worked out
// from the sample data alone.
struct SoundCase {
    const char* name;
    size_t maxBytes;
    double minSeconds;
    double maxSeconds;
};

// The limits act together. Bark.wav at 44100 Hz would need 6615 data bytes for its shortest length
// of 0.15 s, over its 4000; at 22050 Hz the same length takes about 3308 and fits.
const SoundCase kSounds[] = {
    {"Bark.wav", 4000, 0.15, 0.3},
    {"Click.wav", 10000, 0.03, 0.08},
    {"Dogdie.wav", 22000, 0.8, 1.5},
};

// One run of the tool shared by the format tests.
class GeneratedFiles : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the tests must only read the folder: a
    // change made by one would be seen by those after it.
    static void SetUpTestSuite()
    {
        folder = MakeTempFolder("assets");
        ASSERT_FALSE(folder.empty());
        ASSERT_EQ(RunTool(QuotePath(folder)), 0);
    }
    static void TearDownTestSuite()
    {
        // The error_code overload reports a failed removal through its argument instead of
        // throwing, so a leftover folder does not fail the suite.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // Records a malformed file as a failure of the calling test, with the parser's reason and the
    // picture's name, but does not stop that test.
    static Tga LoadPicture(const std::string& name)
    {
        std::string error;
        Tga tga = ParseTga(ReadBytes(folder / "Graph" / name), error);
        EXPECT_EQ(error, "") << name;
        return tga;
    }
    // Static because GoogleTest creates a new fixture object for each test, while the folder has
    // to outlive them all.
    static fs::path folder;
};

fs::path GeneratedFiles::folder;

TEST_F(GeneratedFiles, PicturesAreColourMappedTgaOfExactSize)
{
    for (const PictureCase& picture : kPictures) {
        SCOPED_TRACE(picture.name);
        Tga tga = LoadPicture(picture.name);
        EXPECT_EQ(tga.width, picture.width);
        EXPECT_EQ(tga.height, picture.height);
    }
}

TEST_F(GeneratedFiles, OnlyTheKeyEntryLooksLikeTheKey)
{
    for (const PictureCase& picture : kPictures) {
        SCOPED_TRACE(picture.name);
        Tga tga = LoadPicture(picture.name);
        std::set<int> used(tga.indices.begin(), tga.indices.end());
        int keyEntries = 0;
        // Goes through all 256 entries, used by a pixel or not, so a key-like colour in an unused
        // entry fails as well.
        for (int i = 0; i < 256; ++i) {
            if (ConvertToRgb565(tga.palette[i]) != 0xF800) {
                continue;
            }
            ++keyEntries;
            EXPECT_TRUE(picture.keyed) << "entry " << i << " of a picture drawn without a key";
            // A keyed picture's entry must be exact pure red, not just a neighbour such as (248,
            // 3, 7) that RGB565 turns into the same value.
            EXPECT_EQ(tga.palette[i], (std::array<uint8_t, 3>{255, 0, 0})) << "entry " << i;
        }
        if (picture.keyed) {
            EXPECT_EQ(keyEntries, 1);
            // Transparent somewhere, and something to see.
            int keyPixels = 0;
            for (int y = 0; y < tga.height; ++y) {
                for (int x = 0; x < tga.width; ++x) {
                    keyPixels += IsKeyPixel(tga, x, y) ? 1 : 0;
                }
            }
            EXPECT_GT(keyPixels, 0);
            EXPECT_LT(keyPixels, tga.width * tga.height);
        }
        // Counts distinct indices, the key's among them, so a keyed picture needs at least two
        // visible entries besides it.
        EXPECT_GT(used.size(), 2u) << "a picture of fewer than three colours";
    }
}

TEST_F(GeneratedFiles, SpiderHangsFromItsThreadColumn)
{
    // The game draws the thread in column 7 above the sprite: the body's top
    // row must be centred there, and no leg may poke up into the top row.
    for (int frame = 1; frame <= 5; ++frame) {
        std::string name = "pelko" + std::to_string(frame) + ".tga";
        SCOPED_TRACE(name);
        Tga tga = LoadPicture(name);
        int top = -1;
        // Finds the topmost row with a visible pixel. The loop condition ends the outer loop once
        // top is set, because the break leaves only the inner one. A fully transparent picture
        // keeps -1 and fails the check below.
        for (int y = 0; y < tga.height && top < 0; ++y) {
            for (int x = 0; x < tga.width; ++x) {
                if (!IsKeyPixel(tga, x, y)) {
                    top = y;
                    break;
                }
            }
        }
        ASSERT_EQ(top, 0);
        int left = tga.width;
        int right = -1;
        for (int x = 0; x < tga.width; ++x) {
            if (!IsKeyPixel(tga, x, 0)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        // The visible pixels of the top row must lie within columns 5 to 8, and the checks below
        // make columns 6 and 7 compulsory. The body may thus be two to four pixels wide here and
        // still meet the thread.
        EXPECT_GE(left, 5);
        EXPECT_LE(right, 8);
        EXPECT_FALSE(IsKeyPixel(tga, 6, 0));
        EXPECT_FALSE(IsKeyPixel(tga, 7, 0));
    }
}

TEST_F(GeneratedFiles, FullWidthPicturesFillEveryPixel)
{
    // The game copies these without a key: a key-like pixel would show as red.
    for (const PictureCase& picture : kPictures) {
        if (picture.keyed) {
            continue;
        }
        SCOPED_TRACE(picture.name);
        Tga tga = LoadPicture(picture.name);
        for (int y = 0; y < tga.height; ++y) {
            for (int x = 0; x < tga.width; ++x) {
                // ASSERT rather than EXPECT, so a wholly wrong picture ends the test at its first
                // bad pixel instead of reporting thousands.
                ASSERT_FALSE(IsKeyPixel(tga, x, y)) << x << "," << y;
            }
        }
    }
}

TEST_F(GeneratedFiles, ImageFontCellsHoldTheirLetters)
{
    Tga font = LoadPicture("font.tga");
    ASSERT_EQ(font.width, 256);
    // Counts the visible pixels of a cell. Cells run left to right, 16 to a row, so cell 20 starts
    // at x = 64, y = 40.
    auto cellInk = [&font](int cell) {
        int ink = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 16; ++x) {
                ink += IsKeyPixel(font, 16 * (cell % 16) + x, 40 * (cell / 16) + y) ? 0 : 1;
            }
        }
        return ink;
    };
    for (int cell = 0; cell < 48; ++cell) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        // The font string has 45 characters: cells 0 to 43 have ink, cell 44 is the space, and
        // cells 45 to 47 fill up the third row. A new visible character moves this limit, here and
        // in the loops over 44 cells below.
        if (cell < 44) {
            EXPECT_GT(cellInk(cell), 20) << "'" << kFontChars[cell] << "'";
        } else {
            EXPECT_EQ(cellInk(cell), 0) << "space and unused cells are all key";
        }
        // The outer columns keep letters apart.
        for (int y = 0; y < 40; ++y) {
            EXPECT_TRUE(IsKeyPixel(font, 16 * (cell % 16), 40 * (cell / 16) + y));
            EXPECT_TRUE(IsKeyPixel(font, 16 * (cell % 16) + 15, 40 * (cell / 16) + y));
        }
    }
    // "0" is in the string twice and must look the same in both cells.
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The two zeros are characters 26 and 36 of the string: row 1, column 10 and row 2,
            // column 4 of the sheet. Colours are compared, not indices, so equal colours under
            // different entries would still match.
            EXPECT_EQ(font.palette[font.indices[(40 + y) * 256 + 16 * 10 + x]],
                      font.palette[font.indices[(80 + y) * 256 + 16 * 4 + x]]);
        }
    }
    // Letters that differ must look different.
    std::set<std::vector<bool>> shapes;
    for (int cell = 0; cell < 44; ++cell) {
        // The shape records only which pixels are key, so two letters that differ in colour alone
        // would count as the same.
        std::vector<bool> shape;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 16; ++x) {
                shape.push_back(IsKeyPixel(font, 16 * (cell % 16) + x, 40 * (cell / 16) + y));
            }
        }
        shapes.insert(shape);
    }
    // 44 cells with ink, less one for the repeated "0".
    EXPECT_EQ(shapes.size(), 43u);
}

TEST_F(GeneratedFiles, ImageFontStrokesSurviveEveryScaling)
{
    // The game samples a 16 x 40 cell nearest-neighbour at 16x20, 16x16 and
    // 12x16. Every run of ink across a row or down a column must contain a
    // sampled pixel, or a stroke would vanish at that size.
    Tga font = LoadPicture("font.tga");
    struct Scaling {
        int width;
        int height;
    };
    const Scaling scalings[] = {{16, 20}, {16, 16}, {12, 16}};
    for (const Scaling& scaling : scalings) {
        SCOPED_TRACE(std::to_string(scaling.width) + "x" + std::to_string(scaling.height));
        std::vector<bool> sampledRow(40, false);
        std::vector<bool> sampledColumn(16, false);
        for (int r = 0; r < scaling.height; ++r) {
            // Integer division picks the source row for each target row. At height 20 these are
            // the even rows; at 16 they are 0, 2, 5, 7, 10 and so on, so a stroke covering only
            // rows 3 and 4 would vanish.
            sampledRow[r * 40 / scaling.height] = true;
        }
        for (int c = 0; c < scaling.width; ++c) {
            // At width 16 every column is sampled. At 12 the columns 3, 7, 11 and 15 are skipped,
            // so an upright one pixel wide in any of them would be lost.
            sampledColumn[c * 16 / scaling.width] = true;
        }
        for (int cell = 0; cell < 44; ++cell) {
            int cellX = 16 * (cell % 16);
            int cellY = 40 * (cell / 16);
            for (int x = 0; x < 16; ++x) {
                bool hit = false;
                // Runs one step past the last row, where ink is always false, so that a stroke
                // touching the cell's bottom edge is also closed and checked.
                for (int y = 0; y <= 40; ++y) {
                    bool ink = y < 40 && !IsKeyPixel(font, cellX + x, cellY + y);
                    if (ink) {
                        // Remembers whether any row of the current run is sampled. The verdict
                        // falls at the first gap after the run, and hit is then cleared so that
                        // one stroke cannot vouch for the next.
                        hit = hit || sampledRow[y];
                    } else if (y > 0 && !IsKeyPixel(font, cellX + x, cellY + y - 1)) {
                        EXPECT_TRUE(hit) << "'" << kFontChars[cell] << "' column " << x << " above row " << y;
                        hit = false;
                    }
                }
            }
            for (int y = 0; y < 40; ++y) {
                bool hit = false;
                // The same walk along a row, again with one step past the edge to close a run that
                // reaches the last column.
                for (int x = 0; x <= 16; ++x) {
                    bool ink = x < 16 && !IsKeyPixel(font, cellX + x, cellY + y);
                    if (ink) {
                        hit = hit || sampledColumn[x];
                    } else if (x > 0 && !IsKeyPixel(font, cellX + x - 1, cellY + y)) {
                        EXPECT_TRUE(hit) << "'" << kFontChars[cell] << "' row " << y << " left of column " << x;
                        hit = false;
                    }
                }
            }
        }
    }
}

TEST_F(GeneratedFiles, BitmapFontHasEveryPrintableGlyph)
{
    std::vector<uint8_t> font = ReadBytes(folder / "Graph" / "Antique.fnt");
    // 256 glyphs of 16 one-byte rows, so the glyph of a character starts at 16 times its code.
    ASSERT_EQ(font.size(), 4096u);
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(font[32 * 16 + row], 0) << "space must be blank";
    }
    std::set<std::vector<uint8_t>> glyphs;
    for (int code = 33; code <= 126; ++code) {
        std::vector<uint8_t> glyph(font.begin() + 16 * code, font.begin() + 16 * code + 16);
        EXPECT_TRUE(std::any_of(glyph.begin(), glyph.end(), [](uint8_t bits) { return bits != 0; })) << "code " << code;
        glyphs.insert(glyph);
    }
    // Codes 33 to 126 are 94 characters. The set drops equal glyphs, so a smaller count means that
    // at least two are drawn alike.
    EXPECT_EQ(glyphs.size(), 94u) << "two printable characters share a glyph";
    // Rows are top first: the underscore sits low, the apostrophe high.
    auto firstInkRow = [&font](int code) {
        for (int row = 0; row < 16; ++row) {
            if (font[16 * code + row] != 0) {
                return row;
            }
        }
        return 16;
    };
    EXPECT_GT(firstInkRow('_'), 10);
    EXPECT_LT(firstInkRow('\''), 5);
    // Bit 7 is the leftmost pixel: 'L' has its upright on the left.
    EXPECT_NE(font[16 * 'L' + 6] & 0x60, 0);
}

TEST_F(GeneratedFiles, SoundsArePcmWavWithinTheirBuffers)
{
    for (const SoundCase& sound : kSounds) {
        SCOPED_TRACE(sound.name);
        std::vector<uint8_t> wav = ReadBytes(folder / "Sound" / sound.name);
        ASSERT_GE(wav.size(), 44u);
        EXPECT_LE(wav.size(), sound.maxBytes);
        ASSERT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        // The RIFF size leaves out the 8 bytes of the "RIFF" tag and the size field itself.
        EXPECT_EQ(ReadLittle32(wav, 4), wav.size() - 8);
        ASSERT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");

        // Walk the chunks.
        size_t at = 12;
        bool haveFormat = false;
        uint32_t sampleRate = 0;
        uint32_t bits = 0;
        std::vector<uint8_t> data;
        // Each chunk is a four-letter name, a 32-bit size and that many bytes. The loop goes on
        // only while a whole chunk header is left, and chunks with other names are stepped over.
        while (at + 8 <= wav.size()) {
            std::string id(wav.begin() + at, wav.begin() + at + 4);
            uint32_t size = ReadLittle32(wav, at + 4);
            // Checked before the chunk's contents are read, so a wrong size stops the test here
            // instead of leading to reads beyond the file.
            ASSERT_LE(at + 8 + size, wav.size()) << "chunk " << id << " runs past the end";
            if (id == "fmt ") {
                ASSERT_GE(size, 16u);
                EXPECT_EQ(ReadLittle16(wav, at + 8), 1u) << "PCM";
                EXPECT_EQ(ReadLittle16(wav, at + 10), 1u) << "mono";
                sampleRate = ReadLittle32(wav, at + 12);
                bits = ReadLittle16(wav, at + 22);
                uint32_t blockAlign = ReadLittle16(wav, at + 20);
                EXPECT_TRUE(bits == 8 || bits == 16);
                // With one channel, a sample frame is just one sample: 1 byte at 8 bits, 2 at 16.
                // The byte rate checked below is the sample rate times this.
                EXPECT_EQ(blockAlign, bits / 8);
                EXPECT_EQ(ReadLittle32(wav, at + 16), sampleRate * blockAlign);
                EXPECT_TRUE(sampleRate == 11025 || sampleRate == 22050 || sampleRate == 44100);
                haveFormat = true;
            } else if (id == "data") {
                EXPECT_TRUE(haveFormat) << "fmt must come before data";
                data.assign(wav.begin() + at + 8, wav.begin() + at + 8 + size);
            }
            // Chunks start on even offsets, so an odd-sized one is followed by a padding byte that
            // its size does not count: a size of 5 moves on by 14.
            at += 8 + size + (size & 1);
        }
        ASSERT_TRUE(haveFormat);
        ASSERT_FALSE(data.empty());
        // The walk above accepts 16 bits too, but from here on one byte is one sample, both for
        // the length in seconds and for the loudness.
        ASSERT_EQ(bits, 8u) << "the checks below read 8-bit samples";
        double seconds = static_cast<double>(data.size()) / sampleRate;
        EXPECT_GE(seconds, sound.minSeconds);
        EXPECT_LE(seconds, sound.maxSeconds);
        // Loud enough to hear, not clipped flat, and ending in silence (no pop).
        int peak = 0;
        int clipped = 0;
        for (uint8_t sample : data) {
            // 8-bit WAV samples are unsigned with silence at 128, so the loudness is the distance
            // from 128.
            peak = std::max(peak, std::abs(sample - 128));
            clipped += (sample == 0 || sample == 255) ? 1 : 0;
        }
        EXPECT_GT(peak, 90);
        EXPECT_LT(clipped, 3);
        // The last four samples must lie between 125 and 131.
        for (size_t i = data.size() - 4; i < data.size(); ++i) {
            EXPECT_LE(std::abs(data[i] - 128), 3) << "sample " << i;
        }
    }
}

TEST(AssetsTool, RunsAreByteIdentical)
{
    fs::path first = MakeTempFolder("first");
    fs::path second = MakeTempFolder("second");
    // The icon source goes into the same folder as the other output, so the listing and comparison
    // below cover it and the launcher icons too.
    ASSERT_EQ(RunTool(QuotePath(first) + " --icon-cpp " + QuotePath(first / "icon_data.cpp")), 0);
    ASSERT_EQ(RunTool(QuotePath(second) + " --icon-cpp " + QuotePath(second / "icon_data.cpp")), 0);
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(first)) {
        if (entry.is_regular_file()) {
            // Paths are kept relative to the run's own folder; otherwise the two lists could never
            // be equal.
            names.push_back(fs::relative(entry.path(), first).string());
        }
    }
    std::vector<std::string> secondNames;
    for (const auto& entry : fs::recursive_directory_iterator(second)) {
        if (entry.is_regular_file()) {
            secondNames.push_back(fs::relative(entry.path(), second).string());
        }
    }
    // A directory iterator returns entries in no particular order, so both lists are sorted before
    // they are compared.
    std::sort(names.begin(), names.end());
    std::sort(secondNames.begin(), secondNames.end());
    EXPECT_EQ(names, secondNames);
    // 17 pictures, the bitmap font, 3 sounds, the icon source and the seven
    // launcher icons.
    EXPECT_EQ(names.size(), 29u);
    for (const std::string& name : names) {
        std::vector<uint8_t> a = ReadBytes(first / name);
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_TRUE(a == ReadBytes(second / name)) << name << " differs between runs";
    }
    std::error_code ignored;
    fs::remove_all(first, ignored);
    fs::remove_all(second, ignored);
}

TEST(AssetsTool, RejectsBadArgumentsAndBrokenArt)
{
    EXPECT_NE(RunTool(""), 0) << "no output folder";
    EXPECT_NE(RunTool("--bogus x"), 0);

    // A copy of the sources with one art row cut short must fail, not write junk.
    fs::path sources = MakeTempFolder("sources");
    fs::path output = MakeTempFolder("output");
    fs::copy(fs::path(MAKE_ASSETS_SOURCE_DIR) / "art", sources / "art");
    fs::copy(fs::path(MAKE_ASSETS_SOURCE_DIR) / "font", sources / "font");
    // The untouched copy has to work first. Otherwise the failure expected below could come from
    // an incomplete copy rather than from the damaged row.
    ASSERT_EQ(RunTool("--source " + QuotePath(sources) + " " + QuotePath(output / "good")), 0);

    std::vector<uint8_t> art = ReadBytes(sources / "art" / "dog.txt");
    std::string text(art.begin(), art.end());
    size_t row = text.find("picture dogLeft1\n");
    ASSERT_NE(row, std::string::npos);
    // Removes the first character after the heading line, which leaves the picture's first row one
    // pixel short and everything else as it was.
    text.erase(row + std::string("picture dogLeft1\n").size(), 1);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool reads it.
    std::ofstream(sources / "art" / "dog.txt", std::ios::binary | std::ios::trunc) << text;
    EXPECT_NE(RunTool("--source " + QuotePath(sources) + " " + QuotePath(output / "bad")), 0);
    EXPECT_FALSE(fs::exists(output / "bad" / "Graph" / "dogLeft1.tga"));

    std::error_code ignored;
    fs::remove_all(sources, ignored);
    fs::remove_all(output, ignored);
}

TEST(AssetsIcon, IsAnOpaqueHeadOnATransparentGround)
{
    struct IconCase {
        const uint32_t* pixels;
        int size;
    };
    const IconCase icons[] = {{kIcon32, 32}, {kIcon16, 16}};
    for (const IconCase& icon : icons) {
        SCOPED_TRACE(icon.size);
        auto at = [&icon](int x, int y) { return icon.pixels[y * icon.size + x]; };
        int last = icon.size - 1;
        EXPECT_EQ(at(0, 0) >> 24, 0u);
        EXPECT_EQ(at(last, 0) >> 24, 0u);
        EXPECT_EQ(at(0, last) >> 24, 0u);
        EXPECT_EQ(at(last, last) >> 24, 0u);
        EXPECT_EQ(at(icon.size / 2, icon.size / 2) >> 24, 255u);
        std::set<uint32_t> colours(icon.pixels, icon.pixels + icon.size * icon.size);
        // Counts distinct ARGB values, so the transparent ground is one of the more than eight.
        EXPECT_GT(colours.size(), 8u);
        // Mirror-symmetric enough to be a face looking at you.
        int opaqueMismatches = 0;
        for (int y = 0; y < icon.size; ++y) {
            for (int x = 0; x < icon.size; ++x) {
                bool here = (at(x, y) >> 24) > 128;
                bool mirrored = (at(last - x, y) >> 24) > 128;
                // Each unequal pair is counted twice, once from either side. A total below the
                // icon's size thus allows at most 15 unequal pairs in the 32-pixel icon and 7 in
                // the 16-pixel one.
                opaqueMismatches += here != mirrored ? 1 : 0;
            }
        }
        EXPECT_LT(opaqueMismatches, icon.size);
    }
}

// What libpng reads back from EncodePng's bytes, as 0xAARRGGBB pixels.
std::vector<uint32_t> DecodePng(const std::vector<uint8_t>& png, int& width, int& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        return {};
    }
    // Asks libpng for 8-bit samples in the byte order alpha, red, green, blue, whatever the file
    // holds. An RGB file comes back with alpha 255.
    image.format = PNG_FORMAT_ARGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        return {};
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    std::vector<uint32_t> pixels(bytes.size() / 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Builds each value from single bytes, so the result does not depend on the machine's byte
        // order. Alpha is widened first because it is shifted into the top bit.
        pixels[i] = (static_cast<uint32_t>(bytes[4 * i]) << 24) | (bytes[4 * i + 1] << 16) | (bytes[4 * i + 2] << 8) |
                    bytes[4 * i + 3];
    }
    return pixels;
}

TEST(AssetsPng, RoundTripsThroughLibpng)
{
    struct PngCase {
        int width;
        int height;
        bool opaque;
        int colourType;  // as the IHDR chunk states it: 2 RGB, 6 RGBA
    };
    // Covers a single pixel, an odd width and two sizes whose pixel data (96000 bytes as RGBA,
    // 116160 as RGB) exceeds the 65535 bytes one stored deflate block can hold. Both colour types
    // appear at a small and a large size.
    const PngCase cases[] = {{1, 1, true, 2}, {3, 2, false, 6}, {200, 120, false, 6}, {176, 220, true, 2}};
    for (const PngCase& size : cases) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        std::vector<uint32_t> pixels(static_cast<size_t>(size.width) * size.height);
        for (size_t i = 0; i < pixels.size(); ++i) {
            // Multiplying by a large odd number spreads the index over all four channels, so
            // swapped channels or shifted rows show up. Pixel 0 of a non-opaque case is 0, fully
            // transparent, and so calls for an alpha channel.
            pixels[i] = static_cast<uint32_t>(i * 2654435761u) | (size.opaque ? 0xFF000000u : 0u);
        }
        std::vector<uint8_t> png = EncodePng(size.width, size.height, pixels.data());
        // 33 bytes are the 8-byte signature and the complete IHDR chunk. Byte 25 is the colour
        // type, after the 4-byte width, the 4-byte height and the bit depth.
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(png[25], size.colourType);
        EXPECT_TRUE(png == EncodePng(size.width, size.height, pixels.data())) << "same pixels, other bytes";
        int width = 0;
        int height = 0;
        std::vector<uint32_t> decoded = DecodePng(png, width, height);
        ASSERT_EQ(width, size.width);
        ASSERT_EQ(height, size.height);
        ASSERT_EQ(decoded.size(), pixels.size());
        for (size_t i = 0; i < pixels.size(); ++i) {
            ASSERT_EQ(decoded[i], pixels[i]) << "pixel " << i;
        }
    }
}

TEST(AssetsIcon, SmallLauncherIconsAreTheWindowIconInWholePixels)
{
    fs::path folder = MakeTempFolder("icons");
    ASSERT_EQ(RunTool("--icon-cpp " + QuotePath(folder / "icon_data.cpp")), 0);
    // Gives the sizes 16, 32 and 48, the whole multiples of the 16-pixel art that the tool writes
    // as launcher icons.
    for (int scale : {1, 2, 3}) {
        const int size = 16 * scale;
        SCOPED_TRACE(size);
        int width = 0;
        int height = 0;
        std::vector<uint32_t> icon =
            DecodePng(ReadBytes(folder / ("pelkodog-" + std::to_string(size) + ".png")), width, height);
        ASSERT_EQ(width, size);
        ASSERT_EQ(height, size);
        // Each pixel is the 16 x 16 window icon's pixel it was enlarged from.
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                uint32_t want = kIcon16[(y / scale) * 16 + x / scale];
                // For a transparent pixel only the alpha is compared, since the colour beneath it
                // is never seen.
                if ((want >> 24) == 0) {
                    ASSERT_EQ(icon[y * size + x] >> 24, 0u) << x << "," << y;
                } else {
                    ASSERT_EQ(icon[y * size + x], want) << x << "," << y;
                }
            }
        }
    }
    for (int i = 0; i < 32 * 32; ++i) {
        // Every pixel of the small icon becomes a 2 x 2 square. Index 100 is row 3, column 4 of
        // the large icon and must equal row 1, column 2 of the small one, index 18.
        ASSERT_EQ(kIcon32[i], kIcon16[(i / 32 / 2) * 16 + (i % 32) / 2]) << "window icon pixel " << i;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// 24 px is no whole multiple of the 16 px art, and the large sizes are where
// docks and software centres show the icon: each is drawn at its own size.
TEST(AssetsIcon, OtherLauncherIconsAreDrawnAtTheirOwnSizeAndFillTheirSquare)
{
    fs::path folder = MakeTempFolder("icons");
    ASSERT_EQ(RunTool("--icon-cpp " + QuotePath(folder / "icon_data.cpp")), 0);
    std::set<uint32_t> smallColours(kIcon16, kIcon16 + 16 * 16);
    for (int size : {24, 64, 128, 256}) {
        SCOPED_TRACE(size);
        int width = 0;
        int height = 0;
        std::vector<uint32_t> icon =
            DecodePng(ReadBytes(folder / ("pelkodog-" + std::to_string(size) + ".png")), width, height);
        ASSERT_EQ(width, size);
        ASSERT_EQ(height, size);
        auto opaque = [&](int x, int y) { return (icon[y * size + x] >> 24) == 255; };
        // Opaque or clear, nothing between: sharp edges at every size.
        for (uint32_t pixel : icon) ASSERT_TRUE((pixel >> 24) == 0 || (pixel >> 24) == 255);
        // The head fills the square: no empty band of more than a pixel or two
        // on any side (the 16 px art put in the middle of 24 left four).
        int left = size, right = -1, top = size, bottom = -1;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                if (!opaque(x, y)) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        // One pixel at size 24, then 2, 4 and 8 at sizes 64, 128 and 256. The bottom edge is
        // allowed twice as much at the three large sizes.
        const int slack = std::max(1, size / 32);
        EXPECT_LE(left, slack);
        EXPECT_GE(right, size - 1 - slack);
        EXPECT_LE(top, slack);
        EXPECT_GE(bottom, size - 1 - std::max(1, size / 16));
        EXPECT_TRUE(opaque(size / 2, size / 2));
        EXPECT_FALSE(opaque(0, 0));
        EXPECT_FALSE(opaque(0, size - 1));
        // Not the small art enlarged: pixels of their own in 2 x 2 squares
        // everywhere, and at the large sizes colours the small art lacks.
        int mixedSquares = 0;
        for (int y = 0; y < size; y += 2) {
            for (int x = 0; x < size; x += 2) {
                const uint32_t first = icon[y * size + x];
                // Adds one for each 2 x 2 square that is not of a single colour. A picture doubled
                // from half the size would score 0. All sizes here are even, so x + 1 and y + 1
                // stay inside the icon.
                mixedSquares += icon[y * size + x + 1] != first || icon[(y + 1) * size + x] != first ||
                                icon[(y + 1) * size + x + 1] != first;
            }
        }
        EXPECT_GT(mixedSquares, size) << "an enlargement of a smaller picture";
        if (size >= 64) {
            std::set<uint32_t> colours(icon.begin(), icon.end());
            int newColours = 0;
            for (uint32_t colour : colours) newColours += smallColours.count(colour) == 0;
            EXPECT_GE(newColours, 8) << "as few colours as the 16 px art";
        }
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

TEST(AssetsPng, EnlargeWritesWholePixelSquares)
{
    fs::path folder = MakeTempFolder("enlarge");
    // Six different pixels, among them a half-transparent and a fully transparent one, so that a
    // lost alpha channel or swapped rows and columns would show.
    const uint32_t pixels[] = {0xFF102030u, 0x80FFFFFFu, 0x00000000u, 0xFF00FF00u, 0xFFF80000u, 0xFF0000F8u};
    ASSERT_TRUE(WritePng((folder / "small.png").string(), 3, 2, pixels));
    ASSERT_EQ(RunTool("--enlarge 3 " + QuotePath(folder / "small.png") + " " + QuotePath(folder / "big.png")), 0);
    int width = 0;
    int height = 0;
    std::vector<uint32_t> big = DecodePng(ReadBytes(folder / "big.png"), width, height);
    ASSERT_EQ(width, 9);
    ASSERT_EQ(height, 6);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 9; ++x) {
            // Dividing by the scale finds the source pixel: x = 7, y = 4 belongs to column 2 of
            // row 1, which is pixels[5].
            EXPECT_EQ(big[y * 9 + x], pixels[(y / 3) * 3 + x / 3]) << x << "," << y;
        }
    }
    // A bad scale, a missing picture or a missing argument writes nothing.
    const std::string small = QuotePath(folder / "small.png");
    const std::string out = QuotePath(folder / "bad.png");
    // Two scales out of range, one that is no number, a call with only one path, and an input that
    // does not exist. They can share one output name because none of them may create it.
    const std::string bad[] = {"--enlarge 0 " + small + " " + out, "--enlarge 17 " + small + " " + out,
                               "--enlarge x " + small + " " + out, "--enlarge 2 " + out,
                               "--enlarge 2 " + QuotePath(folder / "none.png") + " " + out};
    for (const std::string& arguments : bad) {
        SCOPED_TRACE(arguments);
        EXPECT_NE(RunTool(arguments), 0);
        EXPECT_FALSE(fs::exists(folder / "bad.png"));
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

TEST(AssetsPng, RefusesWhatCannotBeWritten)
{
    const uint32_t pixel = 0xFF102030u;
    // A picture without area and a null pixel pointer both give an empty result, which callers can
    // tell from a real PNG because that has at least its signature.
    EXPECT_TRUE(EncodePng(0, 1, &pixel).empty());
    EXPECT_TRUE(EncodePng(1, 1, nullptr).empty());
    // The picture itself is valid here, so the failure comes from the folder that does not exist.
    EXPECT_FALSE(WritePng("/nonexistent-folder/picture.png", 1, 1, &pixel));
}

}  // namespace
