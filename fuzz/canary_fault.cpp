// Two deliberate faults in code that a fuzz target links but does not hold:
// the fuzz build must catch both in the library and stop at once, or its
// findings elsewhere could pass unnoticed (run-fuzz.sh checks this first).
#include "canary_fault.h"

#include <climits>
#include <memory>

int AddToLargest(int value)
{
    return INT_MAX + value;  // overflows for any value above 0
}

int ReadPastBlock(size_t count)
{
    std::unique_ptr<uint8_t[]> block(new uint8_t[count]());
    return block[count];  // one byte past the block
}
