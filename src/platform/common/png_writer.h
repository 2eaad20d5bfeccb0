// PNG files through libpng, for the previews, the launcher icons, the
// runner's frames and the docs pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Pixels are 0xAARRGGBB, row-major, top row first. Writes 8-bit RGB when
// every pixel is opaque, else 8-bit RGBA; the same pixels always give the
// same bytes (no time stamp). Empty when libpng fails.
std::vector<uint8_t> EncodePng(int width, int height, const uint32_t* argbPixels);
// EncodePng into a file; false when encoding or writing fails.
bool WritePng(const std::string& path, int width, int height, const uint32_t* argbPixels);
