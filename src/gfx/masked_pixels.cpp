// Masked four-pixel chunks of prepared pictures, and their drawing.
#include "gfx/masked_pixels.h"

#include <cstring>

#include "gfx/draw_target.h"
#include "handset/frame.h"

namespace {

constexpr int kLanes = 4;

}  // namespace

void PrepareMaskedPicture(MaskedPicture& picture, const void* source, const int32_t* cells, int width, int height)
{
    picture.source = source;
    picture.width = width;
    picture.height = height;
    picture.chunks.clear();
    // The extra entry closes the last row, so rowStart[lastRow + 1] is valid even for lastRow =
    // height - 1.
    picture.rowStart.assign(static_cast<size_t>(height) + 1, 0);
    for (int r = 0; r < height; ++r) {
        picture.rowStart[r] = static_cast<int>(picture.chunks.size());
        for (int c = 0; c < width; c += kLanes) {
            uint16_t values[kLanes] = {};
            uint16_t masks[kLanes] = {};
            bool any = false;
            // A 13-wide picture's chunk at column 12 fills lane 0 only; lanes 1 to 3 keep zero
            // value and mask.
            for (int lane = 0; lane < kLanes && c + lane < width; ++lane) {
                const int32_t cell = cells[r * width + c + lane];
                if (cell < 0) continue;
                values[lane] = static_cast<uint16_t>(cell);
                masks[lane] = 0xFFFF;
                any = true;
            }
            // A wholly transparent chunk is dropped, so a row may own none and its rowStart then
            // equals the next.
            if (!any) continue;
            MaskedChunk chunk{r * kFrameWidth + c, 0, 0};
            // Through memcpy, so the lanes lie as the frame's pixels do.
            std::memcpy(&chunk.value, values, sizeof values);
            std::memcpy(&chunk.mask, masks, sizeof masks);
            picture.chunks.push_back(chunk);
        }
    }
    picture.rowStart[height] = static_cast<int>(picture.chunks.size());
}

// Rows must lie within a prepared picture, since rowStart is indexed unchecked. The bounds test
// counts whole chunks: a 13 x 13 picture at (163, 207) with its corner pixel set has a last chunk
// at 36595 + 2124 = 38719, and 38719 + 4 exceeds 38720, so the caller must draw it by pixel.
bool DrawMaskedRows(const MaskedPicture& picture, int64_t origin, int firstRow, int lastRow)
{
    // An empty row range counts as drawn; a missing target does not.
    if (drawTarget == nullptr || firstRow > lastRow) return drawTarget != nullptr;
    const MaskedChunk* begin = picture.chunks.data() + picture.rowStart[firstRow];
    const MaskedChunk* end = picture.chunks.data() + picture.rowStart[lastRow + 1];
    if (begin == end) return true;
    // Chunks are in frame order, so the first and last bound them all.
    if (origin + begin->offset < 0 || origin + (end - 1)->offset + kLanes > kFramePixels) return false;
    uint16_t* target = drawTarget + origin;
    for (const MaskedChunk* chunk = begin; chunk != end; ++chunk) {
        uint64_t pixels;
        // A chunk can start at any pixel, so memcpy avoids an unaligned 64-bit access.
        std::memcpy(&pixels, target + chunk->offset, sizeof pixels);
        // The OR needs no masking because value is zero wherever mask is.
        pixels = (pixels & ~chunk->mask) | chunk->value;
        std::memcpy(target + chunk->offset, &pixels, sizeof pixels);
    }
    return true;
}
