// The dog and spider sprites, clipped pixel by pixel to the frame, the
// spider's thread, and the title picture; all with the colour key.
#include "gfx/sprites.h"

#include <cstdint>

#include "gfx/assets.h"
#include "gfx/draw_target.h"
#include "gfx/prepared_art.h"
#include "handset/frame.h"

namespace {

constexpr int kDogSize = 12;
constexpr int kSpiderSize = 13;
constexpr int kTitleWidth = 156;
constexpr int kTitleHeight = 77;
// The thread hangs from the spider's middle column.
constexpr int kThreadColumn = 7;

// Draws a size x size picture at (x, y), skipping keyed pixels and every
// pixel that falls outside the frame; mirrored reads each row right to left.
// A sprite wholly inside the frame's width is drawn from its prepared chunks
// (the rows above and below the frame left out), any other pixel by pixel.
void DrawClippedSprite(const uint16_t* picture, int size, int x, int y, bool mirrored, const MaskedPicture& prepared)
{
    if (drawTarget == nullptr || picture == nullptr) {
        return;
    }
    if (prepared.source == picture && x >= 0 && x + size <= kFrameWidth) {
        const int firstRow = y < 0 ? -y : 0;
        const int lastRow = y + size > kFrameHeight ? kFrameHeight - 1 - y : size - 1;
        if (firstRow > lastRow ||
            DrawMaskedRows(prepared, static_cast<int64_t>(y) * kFrameWidth + x, firstRow, lastRow))
            return;
    }
    for (int r = 0; r < size; ++r) {
        const int frameY = y + r;
        if (frameY < 0 || frameY >= kFrameHeight) {
            continue;
        }
        for (int c = 0; c < size; ++c) {
            const int frameX = x + c;
            if (frameX < 0 || frameX >= kFrameWidth) {
                continue;
            }
            const uint16_t s = picture[r * size + (mirrored ? size - 1 - c : c)];
            if (s != ColourKey) {
                drawTarget[frameY * kFrameWidth + frameX] = s;
            }
        }
    }
}

}  // namespace

void DrawDogSprite(int index, int x, int y, int mirrored)
{
    if (index < 0 || index >= static_cast<int>(dogSprites.size())) {
        return;
    }
    DrawClippedSprite(dogSprites[index], kDogSize, x, y, mirrored != 0, preparedDogs[index][mirrored != 0 ? 1 : 0]);
}

void DrawSpiderSprite(int frame, int x, int y)
{
    if (frame < 0 || frame >= static_cast<int>(spiderSprites.size())) {
        return;
    }
    DrawClippedSprite(spiderSprites[frame], kSpiderSize, x, y, false, preparedSpiders[frame]);
}

void DrawSpiderOnThread(int frame, int x, int y)
{
    // The thread is drawn in the key colour, which is an ordinary colour in
    // the frame. Callers keep it inside the frame; a stray one is dropped.
    int64_t offset = static_cast<int64_t>(x) + kThreadColumn;
    for (int row = 0; row < y; ++row, offset += kFrameWidth) PutFramePixel(offset, ColourKey);
    DrawSpiderSprite(frame, x, y);
}

void DrawTitle(int x, int y)
{
    if (titleImage == nullptr) {
        return;
    }
    if (preparedTitle.source == titleImage &&
        DrawMaskedRows(preparedTitle, static_cast<int64_t>(y) * kFrameWidth + x, 0, kTitleHeight - 1))
        return;
    for (int r = 0; r < kTitleHeight; ++r) {
        for (int c = 0; c < kTitleWidth; ++c) {
            const uint16_t s = titleImage[r * kTitleWidth + c];
            if (s != ColourKey) {
                PutFramePixel((static_cast<int64_t>(y) + r) * kFrameWidth + x + c, s);
            }
        }
    }
}
