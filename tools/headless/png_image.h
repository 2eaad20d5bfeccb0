// Writing a 176 x 220 RGB565 frame (or any RGB565 picture) as a PNG file.
#pragma once

#include <cstdint>
#include <string>

// Writes width x height RGB565 pixels (row-major, top row first) as an
// 8-bit RGB PNG; false when the file cannot be written.
bool WriteRgb565Png(const std::string& path, int width, int height, const uint16_t* pixels);
