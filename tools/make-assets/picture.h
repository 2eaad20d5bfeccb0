// Pictures for the asset tool: an RGB drawing canvas, the 256-colour indexed
// form the game loads, and the TGA encoding of it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r;
    uint8_t g;
    uint8_t b;
};

inline bool operator==(Rgb a, Rgb b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}
inline bool operator!=(Rgb a, Rgb b)
{
    return !(a == b);
}

// Pure red is the transparency key of sprites, the title and the image font.
constexpr Rgb kKeyColour = {255, 0, 0};

// Pixels top row first. A pixel equal to kKeyColour means "transparent".
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
};

// The game's form: 256-entry colour map and one index per pixel, top row first.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::array<Rgb, 256> palette{};
    std::vector<uint8_t> indices;
};

Canvas MakeCanvas(int width, int height, Rgb fill);
Rgb GetPixel(const Canvas& canvas, int x, int y);
void PutPixel(Canvas& canvas, int x, int y, Rgb colour);
// Mixes colour into the pixel with weight alpha (0..1); key pixels are left alone.
void BlendPixel(Canvas& canvas, int x, int y, Rgb colour, double alpha);
Rgb MixRgb(Rgb a, Rgb b, double t);
// Draws source at (x, y), skipping its key pixels; scale >= 1 repeats pixels.
void DrawCanvas(Canvas& target, const Canvas& source, int x, int y, int scale);
Canvas MirrorCanvas(const Canvas& source);

// The RGB565 value the game derives from a colour-map entry.
uint16_t ConvertToRgb565(Rgb colour);
// Nudges a colour that is not the key but would look like it in RGB565.
Rgb AvoidKey(Rgb colour);

// Builds the colour map: colours are rounded to what RGB565 can show, and if
// more than 256 remain they are reduced by median cut. With keyed set, entry 0
// is the key and every key pixel maps to it; without, no entry is key-like.
IndexedPicture IndexCanvas(const Canvas& canvas, bool keyed);
// Back to RGB, as the game would see it (key pixels come back as kKeyColour).
Canvas ExpandPicture(const IndexedPicture& picture);

// TGA type 1, 8 bits per pixel, 256 x 24-bit colour map, bottom row first.
std::vector<uint8_t> EncodeTga(const IndexedPicture& picture);

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool MakeFolders(const std::string& path);
