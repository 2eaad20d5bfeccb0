// The two fonts: the image font (16 x 40 cells of font.tga) and the one-bit
// 8 x 16 font, and the routines that write text into the frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr int kFontImageWidth = 256;
constexpr int kFontImageHeight = 120;

extern uint16_t* fontImage;
extern const char glyphOrder[];  // "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567890.,'!()* "
extern std::array<uint8_t, 256> glyphIndex;
extern std::array<uint8_t, 4096> bitmapFont;

void LoadFonts(const std::string& imageFontPath, const std::string& bitmapFontPath);
// Prepares the image glyphs for fast drawing from fontImage and glyphIndex as
// they are now; LoadFonts does it. Whoever changes their contents afterwards
// prepares again (a fontImage that is not the prepared one is drawn pixel by
// pixel).
void PrepareGlyphs();
// How many times the glyphs have been prepared: what was drawn from them
// before is out of date when it changed.
extern uint32_t glyphPreparations;
void FreeFonts();
void DrawImageText(const char* text, int x, int y);
void DrawScaledText(const char* text, int w, int h, int x, int y);
void DrawLargeText(const char* text, int x, int y);
void DrawSmallText(const char* text, int x, int y, uint32_t colour);
void DrawSmallChar(int code, int x, int y, uint32_t colour);
// Bold small text: exactly DrawSmallText at x and again at x + 1.
void DrawBoldSmallText(const char* text, int x, int y, uint32_t colour);
