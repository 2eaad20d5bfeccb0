// The fuzz build's own check: input "overflow" or "heap" runs into a fault in
// a linked library; every other input does nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "canary_fault.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 8 && std::memcmp(data, "overflow", 8) == 0) std::printf("%d\n", AddToLargest(static_cast<int>(size)));
    if (size == 4 && std::memcmp(data, "heap", 4) == 0) std::printf("%d\n", ReadPastBlock(size));
    return 0;
}
