// PNG encoding with libpng: best zlib compression, libpng's adaptive row
// filters, no ancillary chunks, so the output depends only on the pixels.
#include "platform/common/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace {

// libpng hands over the encoded file in pieces; the io pointer is the vector given to
// png_set_write_fn, so the pieces join up there in order.
void AppendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Given a null flush function, libpng would use its own, which takes the io pointer for a FILE*;
// here that pointer is a vector.
void FlushNothing(png_structp) {}

}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, const uint32_t* argbPixels)
{
    std::vector<uint8_t> out;
    if (width <= 0 || height <= 0 || argbPixels == nullptr) {
        return out;
    }
    // The cast comes before the multiplication, so the product is formed in size_t and not in int.
    const size_t count = static_cast<size_t>(width) * height;
    bool opaque = true;
    // One pixel with alpha below 0xFF ends the scan and makes the whole picture RGBA.
    for (size_t i = 0; i < count && opaque; ++i) {
        opaque = (argbPixels[i] >> 24) == 0xFF;
    }
    const int channels = opaque ? 3 : 4;
    std::vector<uint8_t> bytes(count * channels);
    for (size_t i = 0; i < count; ++i) {
        uint32_t pixel = argbPixels[i];
        uint8_t* to = bytes.data() + i * channels;
        // Shifts give the order red, green, blue on any machine, whatever its byte order:
        // 0xFF102030 becomes 10 20 30.
        to[0] = static_cast<uint8_t>(pixel >> 16);
        to[1] = static_cast<uint8_t>(pixel >> 8);
        to[2] = static_cast<uint8_t>(pixel);
        if (!opaque) {
            to[3] = static_cast<uint8_t>(pixel >> 24);
        }
    }
    // The rows point into bytes and own nothing, so bytes must stay alive and unresized until
    // png_write_png is done.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        rows[y] = bytes.data() + static_cast<size_t>(y) * width * channels;
    }

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return out;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return out;
    }
    // libpng reports errors by longjmp; nothing with a destructor is created
    // between here and the end of the encoding.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        // Part of a file may already be in out when an error strikes, so a fresh empty vector is
        // returned, which WritePng takes as failure.
        return {};
    }
    png_set_write_fn(png, &out, AppendToVector, FlushNothing);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool WritePng(const std::string& path, int width, int height, const uint32_t* argbPixels)
{
    std::vector<uint8_t> png = EncodePng(width, height, argbPixels);
    if (png.empty()) {
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    bool ok = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // fclose stands first so that the file is closed even after a short write; it also flushes the
    // buffered rest, so its failure counts too.
    return (std::fclose(file) == 0) && ok;
}
