// The two fonts and their renderers: the image font (16 x 40 cells cut from
// font.tga, drawn with a one-pixel black drop shadow, fixed or scaled) and the
// one-bit 8 x 16 font from Antique.fnt painted in one colour.
//
// The renderers do not clip: a pixel goes to element y * 176 + x of the
// frame, so a glyph that runs past the right edge continues at the start of
// the next row (the main menu's "HIGH SCORES" relies on that). Only a write
// that would land outside the frame altogether is dropped.
#include "gfx/text.h"

#include <cstring>
#include <vector>

#include "gfx/draw_target.h"
#include "gfx/masked_pixels.h"
#include "gfx/tga.h"
#include "handset/frame.h"
#include "platform/platform.h"

namespace {

constexpr int kCellWidth = 16;
constexpr int kCellHeight = 40;
constexpr int kCellsPerRow = 16;
constexpr int kGlyphCount = 45;
constexpr int kImageTextHeight = 20;
constexpr int kLargeTextSize = 16;
constexpr int kSmallCharWidth = 8;
constexpr int kSmallCharHeight = 16;
// One row plus one column further on in row-major order.
constexpr int kShadowStep = kFrameWidth + 1;

// The pixel offset of (x, y) in the frame, with no clipping.
int64_t FrameOffset(int x, int y)
{
    return static_cast<int64_t>(y) * kFrameWidth + x;
}

// A glyph pixel: its shadow first, so that a later opaque pixel covers it.
void PutGlyphPixel(int64_t offset, uint16_t s)
{
    if (s == ColourKey) {
        return;
    }
    PutFramePixel(offset + kShadowStep, 0);
    PutFramePixel(offset, s);
}

// The top-left pixel of the cell of character code, or null without a glyph.
const uint16_t* GlyphCell(unsigned char code)
{
    const int g = glyphIndex[code];
    if (g == 0 || fontImage == nullptr) {
        return nullptr;
    }
    const int k = g - 1;
    const int sx = kCellWidth * (k % kCellsPerRow);
    const int sy = kCellHeight * (k / kCellsPerRow);
    return fontImage + sy * kFontImageWidth + sx;
}

// The image glyphs at the sizes the game draws, prepared by PrepareGlyphs:
// what drawing one glyph leaves in its box and in the shadow row and column
// past it. Its writes are replayed once, in their order, into a grid one
// pixel wider and higher than the box, so the result is theirs exactly:
// the opaque pixels, black where a shadow stays uncovered, the rest as it was.
struct PreparedSize {
    int w;
    int h;
    std::array<MaskedPicture, 256> glyphs;
};
PreparedSize preparedSizes[] = {{16, 16, {}}, {12, 16, {}}, {16, 20, {}}};
const uint16_t* preparedFont = nullptr;  // the fontImage they were made from

void PrepareGlyph(MaskedPicture& glyph, const uint16_t* cell, int w, int h)
{
    const int width = w + 1;
    std::vector<int32_t> cells(static_cast<size_t>(width) * (h + 1), -1);
    for (int i = 0; i < h; ++i) {
        const uint16_t* sourceRow = cell + (kCellHeight * i / h) * kFontImageWidth;
        for (int j = 0; j < w; ++j) {
            const uint16_t s = sourceRow[kCellWidth * j / w];
            if (s == ColourKey) continue;
            cells[(i + 1) * width + j + 1] = 0;
            cells[i * width + j] = s;
        }
    }
    PrepareMaskedPicture(glyph, cell, cells.data(), width, h + 1);
}

// The prepared glyph of code at w x h, or null when there is none.
const MaskedPicture* PreparedGlyph(unsigned char code, int w, int h)
{
    if (fontImage == nullptr || fontImage != preparedFont) return nullptr;
    for (const PreparedSize& size : preparedSizes) {
        if (size.w == w && size.h == h) return &size.glyphs[code];
    }
    return nullptr;
}

void DrawScaledGlyph(unsigned char code, int w, int h, int x, int y)
{
    const uint16_t* cell = GlyphCell(code);
    if (cell == nullptr) {
        return;
    }
    const MaskedPicture* prepared = PreparedGlyph(code, w, h);
    if (prepared != nullptr && prepared->source == cell &&
        DrawMaskedRows(*prepared, FrameOffset(x, y), 0, prepared->height - 1)) {
        return;
    }
    for (int i = 0; i < h; ++i) {
        const uint16_t* sourceRow = cell + (kCellHeight * i / h) * kFontImageWidth;
        const int64_t rowOffset = FrameOffset(x, y) + static_cast<int64_t>(i) * kFrameWidth;
        for (int j = 0; j < w; ++j) {
            PutGlyphPixel(rowOffset + j, sourceRow[kCellWidth * j / w]);
        }
    }
}

// Four-pixel masks of four bits: lane k is all ones when bit 3 - k is set,
// so that the leftmost pixel is the highest bit, as in the one-bit font.
std::array<uint64_t, 16> BuildNibbleMasks()
{
    std::array<uint64_t, 16> masks{};
    for (int bits = 0; bits < 16; ++bits) {
        uint16_t lanes[4];
        for (int lane = 0; lane < 4; ++lane) lanes[lane] = ((bits >> (3 - lane)) & 1) ? 0xFFFF : 0;
        std::memcpy(&masks[bits], lanes, sizeof lanes);  // the lanes lie as the frame's pixels do
    }
    return masks;
}

const std::array<uint64_t, 16> nibbleMasks = BuildNibbleMasks();

// Paints the four pixels at pixel whose bits are set; the others are written
// back as they were. No branch on the bits: glyph rows vary too much to
// predict.
inline void PaintNibble(uint16_t* pixel, unsigned bits, uint64_t colours)
{
    const uint64_t mask = nibbleMasks[bits];
    uint64_t pixels;
    std::memcpy(&pixels, pixel, sizeof pixels);
    pixels = (pixels & ~mask) | (colours & mask);
    std::memcpy(pixel, &pixels, sizeof pixels);
}

// The rows of a one-bit glyph that hold a set bit (it must hold one), and
// whether any of them sets its last column, which bold text widens into a
// ninth.
struct GlyphRows {
    int first;
    int last;
    bool ninthColumn;
};

GlyphRows InkedRows(const uint8_t* glyph)
{
    // Rows 0-7 and 8-15 as the bytes of two numbers, row 0 lowest.
    uint64_t top = 0;
    uint64_t bottom = 0;
    for (int r = 0; r < 8; ++r) {
        top |= static_cast<uint64_t>(glyph[r]) << (8 * r);
        bottom |= static_cast<uint64_t>(glyph[8 + r]) << (8 * r);
    }
    GlyphRows rows;
    rows.first = top != 0 ? __builtin_ctzll(top) / 8 : 8 + __builtin_ctzll(bottom) / 8;
    rows.last = bottom != 0 ? 8 + (63 - __builtin_clzll(bottom)) / 8 : (63 - __builtin_clzll(top)) / 8;
    rows.ninthColumn = ((top | bottom) & 0x0101010101010101ULL) != 0;
    return rows;
}

// True when every row of the one-bit glyph is blank (the space, for one).
bool BlankGlyph(const uint8_t* glyph)
{
    uint64_t rows[2];
    std::memcpy(rows, glyph, sizeof rows);
    return (rows[0] | rows[1]) == 0;
}

uint64_t FourTimes(uint16_t value)
{
    return 0x0001000100010001ULL * value;
}

// True when a one-bit glyph box of width columns at offset lies wholly in
// the frame's memory, so that no write of it needs testing.
bool SmallBoxInFrame(int64_t offset, int width)
{
    return offset >= 0 && offset + (kSmallCharHeight - 1) * kFrameWidth + width <= kFramePixels;
}

}  // namespace

uint16_t* fontImage = nullptr;
const char glyphOrder[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567890.,'!()* ";
std::array<uint8_t, 256> glyphIndex{};
std::array<uint8_t, 4096> bitmapFont{};

static_assert(sizeof(glyphOrder) == kGlyphCount + 1, "45 glyphs and the terminator");

void LoadFonts(const std::string& imageFontPath, const std::string& bitmapFontPath)
{
    FreeFonts();
    fontImage = new uint16_t[kFontImageWidth * kFontImageHeight]();
    LoadTga(imageFontPath, kFontImageWidth, kFontImageHeight, fontImage);

    // Later positions win: "0" stands twice and is drawn from cell 36.
    glyphIndex.fill(0);
    for (int k = 0; k < kGlyphCount; ++k) {
        glyphIndex[static_cast<unsigned char>(glyphOrder[k])] = static_cast<uint8_t>(k + 1);
    }

    const PlatFile file = PlatOpenForRead(bitmapFontPath);
    if (file != kInvalidFile) {
        PlatReadFile(file, bitmapFont.data(), bitmapFont.size());
        PlatCloseFile(file);
    }
    PrepareGlyphs();
}

uint32_t glyphPreparations = 0;

void PrepareGlyphs()
{
    ++glyphPreparations;
    preparedFont = fontImage;
    for (PreparedSize& size : preparedSizes) {
        for (int code = 0; code < 256; ++code) {
            const uint16_t* cell = GlyphCell(static_cast<unsigned char>(code));
            if (cell == nullptr) {
                size.glyphs[code] = MaskedPicture();
            } else {
                PrepareGlyph(size.glyphs[code], cell, size.w, size.h);
            }
        }
    }
}

void FreeFonts()
{
    delete[] fontImage;
    fontImage = nullptr;
    preparedFont = nullptr;
}

void DrawImageText(const char* text, int x, int y)
{
    if (text == nullptr) {
        return;
    }
    // Every second row of the 40-row cell, at the cell's own width.
    for (int i = 0; text[i] != '\0'; ++i) {
        const unsigned char code = static_cast<unsigned char>(text[i]);
        const uint16_t* cell = GlyphCell(code);
        if (cell == nullptr) {
            continue;
        }
        // The same samples as the scaled glyph at 16 x 20.
        const MaskedPicture* prepared = PreparedGlyph(code, kCellWidth, kImageTextHeight);
        if (prepared != nullptr && prepared->source == cell &&
            DrawMaskedRows(*prepared, FrameOffset(x + i * kCellWidth, y), 0, prepared->height - 1)) {
            continue;
        }
        const int64_t boxOffset = FrameOffset(x + i * kCellWidth, y);
        for (int r = 0; r < kImageTextHeight; ++r) {
            const uint16_t* sourceRow = cell + 2 * r * kFontImageWidth;
            for (int c = 0; c < kCellWidth; ++c) {
                PutGlyphPixel(boxOffset + static_cast<int64_t>(r) * kFrameWidth + c, sourceRow[c]);
            }
        }
    }
}

void DrawScaledText(const char* text, int w, int h, int x, int y)
{
    if (text == nullptr || w < 1 || h < 1) {
        return;
    }
    for (int i = 0; text[i] != '\0'; ++i) {
        DrawScaledGlyph(static_cast<unsigned char>(text[i]), w, h, x + i * w, y);
    }
}

void DrawLargeText(const char* text, int x, int y)
{
    DrawScaledText(text, kLargeTextSize, kLargeTextSize, x, y);
}

void DrawSmallChar(int code, int x, int y, uint32_t colour)
{
    const uint8_t* glyph = bitmapFont.data() + kSmallCharHeight * static_cast<uint8_t>(code);
    const uint16_t value = static_cast<uint16_t>(colour);
    const int64_t box = FrameOffset(x, y);
    if (drawTarget != nullptr && SmallBoxInFrame(box, kSmallCharWidth)) {
        if (BlankGlyph(glyph)) return;
        const uint64_t colours = FourTimes(value);
        const GlyphRows rows = InkedRows(glyph);
        uint16_t* row = drawTarget + box + rows.first * kFrameWidth;
        for (int r = rows.first; r <= rows.last; ++r, row += kFrameWidth) {
            PaintNibble(row, glyph[r] >> 4, colours);
            PaintNibble(row + 4, glyph[r] & 0xF, colours);
        }
        return;
    }
    for (int r = 0; r < kSmallCharHeight; ++r) {
        const uint8_t bits = glyph[r];
        for (int n = 7; n >= 0; --n) {
            if ((bits >> n) & 1) {
                PutFramePixel(FrameOffset(x + 7 - n, y + r), value);
            }
        }
    }
}

void DrawSmallText(const char* text, int x, int y, uint32_t colour)
{
    if (text == nullptr) {
        return;
    }
    for (int i = 0; text[i] != '\0'; ++i) {
        DrawSmallChar(static_cast<unsigned char>(text[i]), x + i * kSmallCharWidth, y, colour);
    }
}

void DrawBoldSmallText(const char* text, int x, int y, uint32_t colour)
{
    if (text == nullptr) {
        return;
    }
    // Both copies paint one colour, so together they paint where either one
    // would: each glyph row ORed with itself one column on, nine columns wide.
    const uint16_t value = static_cast<uint16_t>(colour);
    const uint64_t colours = FourTimes(value);
    for (int i = 0; text[i] != '\0'; ++i) {
        const unsigned char code = static_cast<unsigned char>(text[i]);
        const int charX = x + i * kSmallCharWidth;
        const int64_t box = FrameOffset(charX, y);
        // Nine columns, painted as three groups of four.
        if (drawTarget == nullptr || !SmallBoxInFrame(box, 3 * 4)) {
            DrawSmallChar(code, charX, y, colour);
            DrawSmallChar(code, charX + 1, y, colour);
            continue;
        }
        const uint8_t* glyph = bitmapFont.data() + kSmallCharHeight * code;
        if (BlankGlyph(glyph)) continue;
        const GlyphRows rows = InkedRows(glyph);
        uint16_t* row = drawTarget + box + rows.first * kFrameWidth;
        for (int r = rows.first; r <= rows.last; ++r, row += kFrameWidth) {
            const unsigned bits = glyph[r] << 1 | glyph[r];  // columns 0-8 in bits 8-0
            PaintNibble(row, bits >> 5, colours);
            PaintNibble(row + 4, (bits >> 1) & 0xF, colours);
            if (rows.ninthColumn) PaintNibble(row + 8, (bits & 1) << 3, colours);
        }
    }
}
