// Pause on the desktop: while paused no frame starts (the window's message
// pump holds the main loop, see sdl_window.cpp), the tick count stands still,
// and the window shows the last frame dimmed with "PAUSED" over it. The
// game's own frame is never touched: the picture is drawn into memory of our
// own and presented in place of the game's.
#include "platform/sdl/sdl_pause.h"

#include <array>
#include <cstring>

#include "platform/sdl/sdl_backend.h"

namespace {

bool paused = false;
std::array<uint16_t, kOverlayWidth * kOverlayHeight> overlayPixels;

// A 5 x 7 capital letter, one row a byte, bit 4 the leftmost column.
struct Glyph {
    char letter;
    uint8_t rows[7];
};

constexpr Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}}, {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}}, {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
};

constexpr uint16_t kYellow = 0xFFE0;
constexpr uint16_t kWhite = 0xFFFF;

const Glyph* GlyphOf(char letter)
{
    for (const Glyph& glyph : kGlyphs)
        if (glyph.letter == letter) return &glyph;
    return nullptr;  // a space, or a letter this text never needs
}

// Draws text centred on row top, each font pixel size x size frame pixels.
void DrawCentred(uint16_t* picture, const char* text, int top, int size, uint16_t colour)
{
    const int advance = 6 * size;
    const int width = static_cast<int>(std::strlen(text)) * advance - size;
    int left = (kOverlayWidth - width) / 2;
    for (const char* letter = text; *letter != '\0'; ++letter, left += advance) {
        const Glyph* glyph = GlyphOf(*letter);
        if (glyph == nullptr) continue;
        for (int row = 0; row < 7 * size; ++row)
            for (int column = 0; column < 5 * size; ++column)
                if ((glyph->rows[row / size] >> (4 - column / size)) & 1)
                    picture[(top + row) * kOverlayWidth + left + column] = colour;
    }
}

void ShowOverlay()
{
    DrawPauseOverlay(SdlGameFramePixels(), overlayPixels.data());
    SdlPresentPicture(overlayPixels.data());
}

}  // namespace

void DrawPauseOverlay(const uint16_t* frame, uint16_t* overlay)
{
    // Half the brightness everywhere, a quarter behind the words.
    constexpr int kBandTop = 88;
    constexpr int kBandBottom = 128;
    for (int y = 0; y < kOverlayHeight; ++y) {
        const bool band = y >= kBandTop && y < kBandBottom;
        for (int x = 0; x < kOverlayWidth; ++x) {
            const uint16_t p = frame[y * kOverlayWidth + x];
            overlay[y * kOverlayWidth + x] =
                band ? static_cast<uint16_t>((p >> 2) & 0x39E7) : static_cast<uint16_t>((p >> 1) & 0x7BEF);
        }
    }
    DrawCentred(overlay, "PAUSED", kBandTop + 6, 2, kYellow);
    DrawCentred(overlay, "PRESS P TO RESUME", kBandTop + 26, 1, kWhite);
}

bool SdlPaused()
{
    return paused;
}

void SdlSetPaused(bool pause)
{
    if (pause == paused) return;
    paused = pause;
    SdlFreezeTickCount(pause);
    SdlUpdateTitle();
    // On resume the next frame, due within 31 ms, replaces the picture.
    if (pause) ShowOverlay();
}

void SdlRedrawPause()
{
    if (paused) ShowOverlay();
}
