// Fuzzes the TGA loader with arbitrary picture files: whatever a file holds,
// the loader fills the picture and touches nothing else.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/tga.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/pelkodog-fuzz-" + std::to_string(getpid()) + ".tga";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    // The size is taken from the first two bytes, as a caller might know it.
    int width = size > 0 ? 1 + data[0] % 64 : 1;
    int height = size > 1 ? 1 + data[1] % 64 : 1;
    std::vector<uint16_t> picture(static_cast<size_t>(width) * height);
    if (LoadTga(path, width, height, picture.data()) != 1) std::abort();
    return 0;
}
