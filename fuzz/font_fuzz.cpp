// Fuzzes the two fonts: any font.tga and any Antique.fnt, loaded as the game
// loads them, drawn by every text renderer at the places the screens use
// (the loading line, the menu, play's score panel, the name entry with its
// keyboard, the help page and the table), each character code in turn where
// a screen shows names and numbers.
//
// Input: font.tga's bytes, then Antique.fnt's bytes, then 4 bytes giving the
// length of the font.tga part (little-endian; more than there is means all).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_game.h"
#include "gfx/text.h"
#include "gfx/tga.h"
#include "handset/frame.h"

namespace {

enum Renderer { Image, Large, Scaled, Small };

struct TextPlace {
    Renderer renderer;
    int x;
    int y;
    const char* text;  // null: a run of every character code, as long as the screen's longest text there
    int length;
};

// Where the screens write, with their own texts where those are fixed. The
// names and numbers they show vary, so there every code is drawn in turn.
constexpr TextPlace kPlaces[] = {
    {Image, 16, 100, "LOADING..", 0},
    {Large, 17, 131, "PLAY GAME", 0},
    {Large, 1, 154, "HIGH SCORES", 0},
    {Large, 57, 177, "HELP", 0},
    {Large, 57, 200, "EXIT", 0},
    {Large, 0, 4, "HIGH SCORES", 0},
    {Large, 56, 4, "HELP", 0},
    {Large, 72, 201, "OK", 0},
    {Large, 10, 202, nullptr, 5},
    {Scaled, 4, 2, "NEW HIGHSCORE!", 0},
    {Small, 2, 18, nullptr, 5},
    {Small, 3, 18, nullptr, 5},
    {Small, 50, 162, nullptr, 12},
    {Small, 51, 162, nullptr, 12},
    {Small, 2, 181, "Your score = ", 0},
    {Small, 110, 181, nullptr, 6},
    {Small, 2, 20, "Your score :", 0},
    {Small, 111, 20, nullptr, 6},
    {Small, 2, 40, "Name :", 0},
    {Small, 60, 40, nullptr, 10},
    {Small, 61, 40, nullptr, 10},
    {Small, 140, 40, "_", 0},
    {Small, 8, 160, "Spc Bk  Shf Caps", 0},
    {Small, 4, 20, "Help pelko-dog to get", 0},
    {Small, 4, 170, "(c) Pelko-Dog authors", 0},
};

int nextCode = 1;

// The next run of character codes 1-255, wrapping round.
const char* NextCodes(int length)
{
    static char run[32];
    for (int i = 0; i < length; ++i) {
        run[i] = static_cast<char>(nextCode);
        nextCode = nextCode == 255 ? 1 : nextCode + 1;
    }
    run[length] = '\0';
    return run;
}

void DrawPlace(const TextPlace& place)
{
    const char* text = place.text != nullptr ? place.text : NextCodes(place.length);
    switch (place.renderer) {
    case Image: DrawImageText(text, place.x, place.y); break;
    case Large: DrawLargeText(text, place.x, place.y); break;
    case Scaled: DrawScaledText(text, 12, 16, place.x, place.y); break;
    case Small: DrawSmallText(text, place.x, place.y, 0xFFE0); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgame::LoadGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t body = size;
    size_t imageLength = size;
    if (size >= 4) {
        body = size - 4;
        const uint32_t claimed = static_cast<uint32_t>(data[body]) | static_cast<uint32_t>(data[body + 1]) << 8 |
                                 static_cast<uint32_t>(data[body + 2]) << 16 |
                                 static_cast<uint32_t>(data[body + 3]) << 24;
        imageLength = std::min<size_t>(claimed, body);
    }
    DecodeTga(data, imageLength, kFontImageWidth, kFontImageHeight, fontImage);
    // A fresh program's font is all zero until the file's bytes arrive.
    bitmapFont.fill(0);
    std::memcpy(bitmapFont.data(), data + imageLength, std::min(body - imageLength, bitmapFont.size()));

    ClearFrame(0);
    // Each input starts the run of codes elsewhere, so that every code is drawn at every place.
    nextCode = 1 + static_cast<int>(size % 255);
    for (const TextPlace& place : kPlaces) DrawPlace(place);
    // The name keyboard's keys, each one-bit glyph in turn.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 10; ++c)
            DrawSmallChar(static_cast<unsigned char>(NextCodes(1)[0]), 8 + 16 * c, 80 + 20 * r, 0xFFFF);
    return 0;
}
