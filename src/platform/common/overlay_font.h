// A small font of our own for the pictures the platform layer draws over the
// game's (pause menu, key overlay, notices): printable ASCII, 5 x 8 pixels
// with one row for descenders, 6 pixels apart, drawn into any RGB565 picture.
// It has nothing to do with the game's own fonts, which only the game draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kOverlayGlyphWidth = 5;
constexpr int kOverlayGlyphHeight = 8;
constexpr int kOverlayAdvance = 6;  // from one letter to the next, at size 1

// A picture to draw into: width x height RGB565 pixels, rows one after another.
struct OverlayPicture {
    uint16_t* pixels;
    int width;
    int height;
};

// The eight rows of character's glyph, bit 4 the leftmost column; a
// character outside ' ' to '~' has the glyph of '?'.
const uint8_t* OverlayGlyph(char character);

// Draws text with its top-left corner at (left, top), every font pixel size
// x size picture pixels; what falls outside the picture is left out.
// Returns the x where a following letter would start.
int DrawOverlayText(OverlayPicture picture, int left, int top, const std::string& text, uint16_t colour, int size = 1);

// How wide text is drawn at size, from its first lit column's cell to its
// last letter's right edge (0 for "").
int OverlayTextWidth(const std::string& text, int size = 1);

// Draws text centred across the picture's width.
void DrawOverlayTextCentred(OverlayPicture picture, int top, const std::string& text, uint16_t colour, int size = 1);

// Darkens the rectangle: every channel shifted right by shift bits (1 is half
// as bright, 2 a quarter). Clipped to the picture.
void DimOverlayRect(OverlayPicture picture, int left, int top, int width, int height, int shift);

// Splits text into lines of at most columns letters, breaking after a space
// or a comma where it can and inside a word where it must.
std::vector<std::string> WrapOverlayText(const std::string& text, int columns);
