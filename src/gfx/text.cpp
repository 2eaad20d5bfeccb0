// The two fonts and their renderers: the image font (16 x 40 cells cut from
// font.tga, drawn with a one-pixel black drop shadow, fixed or scaled) and the
// one-bit 8 x 16 font from Antique.fnt painted in one colour.
//
// The renderers do not clip: a pixel goes to element y * 176 + x of the
// frame, so a glyph that runs past the right edge continues at the start of
// the next row (the main menu's "HIGH SCORES" relies on that). Only a write
// that would land outside the frame altogether is dropped.
#include "gfx/text.h"

#include "gfx/draw_target.h"
#include "gfx/tga.h"
#include "platform/platform.h"
#include "shell/frame.h"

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

void DrawScaledGlyph(unsigned char code, int w, int h, int x, int y)
{
    const uint16_t* cell = GlyphCell(code);
    if (cell == nullptr) {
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
}

void FreeFonts()
{
    delete[] fontImage;
    fontImage = nullptr;
}

void DrawImageText(const char* text, int x, int y)
{
    if (text == nullptr) {
        return;
    }
    // Every second row of the 40-row cell, at the cell's own width.
    for (int i = 0; text[i] != '\0'; ++i) {
        const uint16_t* cell = GlyphCell(static_cast<unsigned char>(text[i]));
        if (cell == nullptr) {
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
