// Pictures whose pixels never change, prepared once for fast drawing: each
// row cut into chunks of four frame pixels with a mask of the ones the
// picture writes and their values. Drawing a chunk reads four frame pixels
// and writes them back with the masked ones replaced, so a chunk's unmasked
// pixels keep their values exactly.
#pragma once

#include <cstdint>
#include <vector>

struct MaskedChunk {
    int32_t offset;  // frame pixels from the picture's top-left corner (row * 176 + column)
    uint64_t value;  // four pixels as they lie in memory
    uint64_t mask;   // all ones over the pixels the picture writes
};

struct MaskedPicture {
    const void* source = nullptr;  // what it was prepared from; null: not prepared
    int width = 0;
    int height = 0;
    std::vector<MaskedChunk> chunks;  // row by row, left to right
    std::vector<int> rowStart;        // chunks of row r: rowStart[r] to rowStart[r + 1] - 1
};

// Prepares a picture from width x height cells, row by row: a cell of -1 is
// not written, any other cell is written with its low 16 bits.
void PrepareMaskedPicture(MaskedPicture& picture, const void* source, const int32_t* cells, int width, int height);

// Draws rows firstRow to lastRow of a prepared picture whose top-left corner
// lies at element origin of the frame, when every chunk of those rows lies
// inside the frame's 176 x 220 pixels; returns false, drawing nothing, when
// one would not.
bool DrawMaskedRows(const MaskedPicture& picture, int64_t origin, int firstRow, int lastRow);
