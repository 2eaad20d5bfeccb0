// Writing RGB565 frames as PNG files, through the PNG writer of the data
// tool, optionally enlarged by whole pixels.
#include "png_image.h"

#include <vector>

#include "png_writer.h"

namespace {

// Widens a 5- or 6-bit channel to 8 bits, so white stays 255.
uint32_t Widen(uint32_t value, int bits)
{
    return ((value << (8 - bits)) | (value >> (2 * bits - 8))) & 0xFF;
}

}  // namespace

bool WriteRgb565Png(const std::string& path, int width, int height, const uint16_t* pixels, int scale)
{
    if (scale < 1) return false;
    const int outWidth = width * scale;
    std::vector<uint32_t> argb(static_cast<size_t>(outWidth) * height * scale);
    for (int y = 0; y < height * scale; ++y) {
        for (int x = 0; x < outWidth; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y / scale) * width + x / scale];
            argb[static_cast<size_t>(y) * outWidth + x] =
                0xFF000000u | Widen(p >> 11, 5) << 16 | Widen((p >> 5) & 0x3F, 6) << 8 | Widen(p & 0x1F, 5);
        }
    }
    return WritePng(path, outWidth, height * scale, argb.data());
}
