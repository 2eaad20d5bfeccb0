// Deliberate faults for checking the fuzz build itself.
#pragma once

#include <cstddef>
#include <cstdint>

// Signed overflow for any value above 0.
int AddToLargest(int value);

// Reads the byte just past a fresh heap block of count bytes.
int ReadPastBlock(size_t count);
