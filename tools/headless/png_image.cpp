// Writing RGB565 frames as PNG files, through the PNG encoder of the data
// tool.
#include "png_image.h"

#include <vector>

#include "platform/common/png_writer.h"

namespace {

// Widens a 5- or 6-bit channel to 8 bits, so white stays 255.
uint32_t Widen(uint32_t value, int bits)
{
    return ((value << (8 - bits)) | (value >> (2 * bits - 8))) & 0xFF;
}

}  // namespace

bool WriteRgb565Png(const std::string& path, int width, int height, const uint16_t* pixels)
{
    std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < argb.size(); ++i) {
        uint32_t p = pixels[i];
        argb[i] = 0xFF000000u | Widen(p >> 11, 5) << 16 | Widen((p >> 5) & 0x3F, 6) << 8 | Widen(p & 0x1F, 5);
    }
    return WritePng(path, width, height, argb.data());
}
