// The drawing target and the block copy of full-width pictures (background,
// backdrop, panel, floor step) into frame rows.
#include "gfx/draw_target.h"

#include <cstring>

#include "handset/frame.h"

uint16_t* drawTarget = nullptr;

namespace {

// Calls copyRow(frameRow, imageRow) for each picture row that lands inside
// the frame; rows above or below it are skipped.
template <typename RowCopy>
void ForEachFrameRow(const uint16_t* image, int top, int rows, RowCopy copyRow)
{
    if (drawTarget == nullptr || image == nullptr) {
        return;
    }
    for (int i = 0; i < rows; ++i) {
        const int frameRow = top + i;
        if (frameRow < 0 || frameRow >= kFrameHeight) {
            continue;
        }
        copyRow(drawTarget + frameRow * kFrameWidth, image + static_cast<int64_t>(i) * kFrameWidth);
    }
}

}  // namespace

void CopyImageRows(const uint16_t* image, int top, int rows)
{
    if (drawTarget == nullptr || image == nullptr) {
        return;
    }
    // Rows lie one after another in both, so the rows inside the frame are
    // one block.
    const int first = top < 0 ? -top : 0;
    const int last = top + rows > kFrameHeight ? kFrameHeight - top : rows;
    if (first >= last) {
        return;
    }
    std::memcpy(drawTarget + (top + first) * kFrameWidth, image + static_cast<int64_t>(first) * kFrameWidth,
                static_cast<size_t>(last - first) * kFrameWidth * sizeof(uint16_t));
}

void CopyImageRowsInverted(const uint16_t* image, int top, int rows)
{
    ForEachFrameRow(image, top, rows, [](uint16_t* frameRow, const uint16_t* imageRow) {
        for (int x = 0; x < kFrameWidth; ++x) {
            frameRow[x] = static_cast<uint16_t>(~imageRow[x]);
        }
    });
}
