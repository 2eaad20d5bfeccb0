// Loading the game's pictures: uncompressed 8-bit colour-mapped TGA files
// with a 256-entry colour map, stored bottom row first, into RGB565 buffers.
#include "gfx/tga.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>

#include "platform/platform.h"

namespace {

// Where things lie in the file. The header is never read: the caller knows
// the picture's size, and every file of the game has the same layout.
constexpr size_t kColourMapOffset = 18;
constexpr size_t kPixelOffset = 786;
// Header, colour map and 2 bytes of slack on top of the pixels.
constexpr size_t kReadSlack = 788;

size_t PixelCount(int width, int height)
{
    return (width > 0 && height > 0) ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
}

// Converts a read buffer of PixelCount + kReadSlack bytes into destination.
void ConvertReadBuffer(const uint8_t* buffer, int width, int height, uint16_t* destination)
{
    std::array<uint16_t, 256> palette;
    for (size_t i = 0; i < palette.size(); ++i) {
        const uint8_t* entry = buffer + kColourMapOffset + 3 * i;
        palette[i] = PaletteColour(entry[0], entry[1], entry[2]);
    }

    for (int r = 0; r < height && PixelCount(width, height) > 0; ++r) {
        const uint8_t* stored = buffer + kPixelOffset + static_cast<size_t>(height - 1 - r) * width;
        uint16_t* out = destination + static_cast<size_t>(r) * width;
        for (int c = 0; c < width; ++c) {
            out[c] = palette[stored[c]];
        }
    }
}

}  // namespace

uint16_t PaletteColour(uint8_t blue, uint8_t green, uint8_t red)
{
    return static_cast<uint16_t>(((red & 0xF8) << 8) | ((green & 0xFC) << 3) | (blue >> 3));
}

void DecodeTga(const uint8_t* image, size_t size, int width, int height, uint16_t* destination)
{
    const size_t bufferSize = PixelCount(width, height) + kReadSlack;
    // Zero-filled, so that what a short or missing file lacks always selects
    // colour-map entry 0 and a bad file gives the same picture each run.
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[bufferSize]());
    if (size > 0) std::memcpy(buffer.get(), image, std::min(size, bufferSize));
    ConvertReadBuffer(buffer.get(), width, height, destination);
}

int LoadTga(const std::string& path, int width, int height, uint16_t* destination)
{
    // The loader reads no more than the picture takes, and decodes what it
    // read as the fuzzer decodes its input.
    const size_t readSize = PixelCount(width, height) + kReadSlack;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[readSize]);
    const PlatFile file = PlatOpenForRead(path);
    if (file == kInvalidFile) {
        return 0;
    }
    const size_t got = PlatReadFile(file, bytes.get(), readSize);
    if (!PlatCloseFile(file)) {
        return 0;
    }
    DecodeTga(bytes.get(), got, width, height, destination);
    return 1;
}
