// Fuzzes the TGA loader from memory at every size the asset catalogue loads:
// whatever a file holds, each pixel of the picture is the colour-map entry
// its index byte selects, bytes the file does not have read as zero, and
// nothing outside the picture is touched.
//
// Input: the picture file's bytes, then one byte choosing the size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "gfx/tga.h"

namespace {

struct PictureSize {
    int width;
    int height;
};

// font.tga, the sprites, back1, backdrop1, PANEL1, step and titel.
constexpr PictureSize kSizes[] = {{256, 120}, {12, 12},  {13, 13},  {176, 197},
                                  {176, 220}, {176, 23}, {176, 13}, {156, 77}};
constexpr size_t kSizeCount = sizeof kSizes / sizeof kSizes[0];

uint8_t ByteAt(const uint8_t* file, size_t size, size_t offset)
{
    return offset < size ? file[offset] : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const PictureSize picture = kSizes[data[size - 1] % kSizeCount];
    const uint8_t* file = data;
    const size_t fileSize = size - 1;
    // Exactly the picture: a write past it is a finding.
    std::unique_ptr<uint16_t[]> pixels(new uint16_t[static_cast<size_t>(picture.width) * picture.height]);
    DecodeTga(file, fileSize, picture.width, picture.height, pixels.get());

    uint16_t palette[256];
    for (size_t i = 0; i < 256; ++i) {
        const size_t entry = 18 + 3 * i;
        palette[i] = PaletteColour(ByteAt(file, fileSize, entry), ByteAt(file, fileSize, entry + 1),
                                   ByteAt(file, fileSize, entry + 2));
    }
    for (int r = 0; r < picture.height; ++r) {
        const size_t stored = 786 + static_cast<size_t>(picture.height - 1 - r) * picture.width;
        const uint16_t* row = pixels.get() + static_cast<size_t>(r) * picture.width;
        for (int c = 0; c < picture.width; ++c)
            if (row[c] != palette[ByteAt(file, fileSize, stored + c)]) std::abort();
    }
    return 0;
}
