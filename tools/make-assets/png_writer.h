// A small PNG encoder (stored deflate blocks, no compression library) for
// previews and screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Pixels are 0xAARRGGBB, row-major, top row first. Writes 8-bit RGBA.
std::vector<uint8_t> EncodePng(int width, int height, const uint32_t* argbPixels);
bool WritePng(const std::string& path, int width, int height, const uint32_t* argbPixels);
