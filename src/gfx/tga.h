// Loading 8-bit colour-mapped TGA pictures into RGB565 buffers.
#pragma once

#include <cstdint>
#include <string>

// Reads the picture at path, width x height pixels, into destination (top
// row first). 1 when the file was opened, read, closed and converted; 0
// when it could not be opened or closed (destination untouched).
int LoadTga(const std::string& path, int width, int height, uint16_t* destination);

// Converts the first size bytes of a TGA file held in memory at image into
// destination; LoadTga decodes what it read from a file through it. What is
// missing reads as zero, what lies past the loader's read is ignored.
void DecodeTga(const uint8_t* image, size_t size, int width, int height, uint16_t* destination);

// The RGB565 value of a colour-map entry (low bits dropped).
uint16_t PaletteColour(uint8_t blue, uint8_t green, uint8_t red);
