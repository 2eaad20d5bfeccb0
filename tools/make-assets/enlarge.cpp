// Enlarging a PNG by whole pixels (nearest neighbour), for the docs
// pictures: read with libpng, written again through the PNG writer.
#include "assets.h"
#include "platform/common/png_writer.h"

#include <png.h>

// Decodes the whole input to 32-bit pixels with libpng's simplified API, then fills each output
// pixel from the source pixel found by dividing its coordinates by scale. The caller must pass a
// scale of at least 1.
bool EnlargePng(const std::string& inPath, const std::string& outPath, int scale, std::string& error)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, inPath.c_str())) {
        error = inPath + ": " + image.message;
        return false;
    }
    // The format must be set before PNG_IMAGE_SIZE and the final read, as both depend on it.
    image.format = PNG_FORMAT_ARGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        error = inPath + ": " + image.message;
        return false;
    }
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    const int outWidth = width * scale;
    std::vector<uint32_t> pixels(static_cast<size_t>(outWidth) * height * scale);
    for (int y = 0; y < height * scale; ++y) {
        for (int x = 0; x < outWidth; ++x) {
            // At scale 3, output columns 3, 4 and 5 all read source column 1.
            const uint8_t* from = bytes.data() + 4 * (static_cast<size_t>(y / scale) * width + x / scale);
            // The bytes lie in the order A, R, G, B; shifting builds 0xAARRGGBB whatever the
            // machine's byte order.
            pixels[static_cast<size_t>(y) * outWidth + x] =
                (static_cast<uint32_t>(from[0]) << 24) | (from[1] << 16) | (from[2] << 8) | from[3];
        }
    }
    if (!WritePng(outPath, outWidth, height * scale, pixels.data())) {
        error = "cannot write " + outPath;
        return false;
    }
    return true;
}
