// PNG encoding with uncompressed ("stored") deflate blocks, CRC-32 and Adler-32.
#include "png_writer.h"

#include <cstdio>

namespace {

// Encodes pixels in memory and then saves them in one write. EncodePng puts each row behind a
// filter byte, wraps the rows in a zlib stream that only frames them, and passes header, data and
// end marker to PutChunk, which adds length and checksum. The output is therefore slightly larger
// than the raw pixels.
uint32_t ComputeCrc32(const uint8_t* data, size_t length, uint32_t crc)
{
    static uint32_t table[256];
    static bool tableReady = false;
    if (!tableReady) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            table[n] = c;
        }
        tableReady = true;
    }
    // Inverting on entry and exit lets a result be passed back in as crc to continue; 0 starts
    // afresh.
    crc = ~crc;
    for (size_t i = 0; i < length; ++i) {
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

void PutBigEndian32(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    PutBigEndian32(out, static_cast<uint32_t>(data.size()));
    // An index rather than a pointer, because the inserts may move the buffer. The checksum covers
    // type and data but not the length.
    size_t typeStart = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian32(out, ComputeCrc32(out.data() + typeStart, out.size() - typeStart, 0));
}

}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, const uint32_t* argbPixels)
{
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(height) * (1 + 4 * static_cast<size_t>(width)));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = argbPixels[static_cast<size_t>(y) * width + x];
            raw.push_back(static_cast<uint8_t>(pixel >> 16));
            raw.push_back(static_cast<uint8_t>(pixel >> 8));
            raw.push_back(static_cast<uint8_t>(pixel));
            raw.push_back(static_cast<uint8_t>(pixel >> 24));
        }
    }

    std::vector<uint8_t> zlib = {0x78, 0x01};
    size_t position = 0;
    // Runs at least once, since even an empty stream needs a final block. 70000 bytes become
    // blocks of 65535 and 4465, as the length field has 16 bits.
    do {
        size_t blockLength = raw.size() - position;
        if (blockLength > 65535) {
            blockLength = 65535;
        }
        bool last = position + blockLength == raw.size();
        zlib.push_back(last ? 1 : 0);
        // Low byte first, then the complement: 4465 is 0x1171, stored as 71 11 8E EE.
        zlib.push_back(static_cast<uint8_t>(blockLength));
        zlib.push_back(static_cast<uint8_t>(blockLength >> 8));
        zlib.push_back(static_cast<uint8_t>(~blockLength));
        zlib.push_back(static_cast<uint8_t>(~blockLength >> 8));
        zlib.insert(zlib.end(), raw.begin() + position, raw.begin() + position + blockLength);
        position += blockLength;
    } while (position < raw.size());
    uint32_t a = 1;
    uint32_t b = 0;
    // Runs over the uncompressed bytes, filter bytes included; both sums stay below 65521 and so
    // fit 16 bits each.
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian32(zlib, (b << 16) | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian32(header, static_cast<uint32_t>(width));
    PutBigEndian32(header, static_cast<uint32_t>(height));
    header.push_back(8);  // bit depth
    header.push_back(6);  // RGBA
    header.push_back(0);
    header.push_back(0);
    header.push_back(0);
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    return png;
}

bool WritePng(const std::string& path, int width, int height, const uint32_t* argbPixels)
{
    std::vector<uint8_t> png = EncodePng(width, height, argbPixels);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    // fclose runs even after a short write, and its result counts because buffered data may only
    // fail then.
    bool ok = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    return (std::fclose(file) == 0) && ok;
}
