// Prepares the dog (as it is and mirrored), the spider frames and the title
// as masked chunks: the colour key becomes a cell that is not written.
#include "gfx/prepared_art.h"

#include <algorithm>
#include <vector>

#include "gfx/assets.h"
#include "gfx/draw_target.h"

std::array<std::array<MaskedPicture, 2>, 4> preparedDogs;
std::array<MaskedPicture, 5> preparedSpiders;
MaskedPicture preparedTitle;
std::array<uint16_t, 176 * kMenuBackdropRows> menuBackdrop{};
const uint16_t* menuBackdropBackground = nullptr;
const uint16_t* menuBackdropTitle = nullptr;

namespace {

void Prepare(MaskedPicture& prepared, const uint16_t* picture, int width, int height, bool mirrored)
{
    if (picture == nullptr) {
        prepared = MaskedPicture();
        return;
    }
    std::vector<int32_t> cells(static_cast<size_t>(width) * height);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const uint16_t s = picture[r * width + (mirrored ? width - 1 - c : c)];
            cells[r * width + c] = s == ColourKey ? -1 : s;
        }
    }
    PrepareMaskedPicture(prepared, picture, cells.data(), width, height);
}

}  // namespace

void PrepareArt()
{
    for (size_t i = 0; i < dogSprites.size(); ++i) {
        Prepare(preparedDogs[i][0], dogSprites[i], 12, 12, false);
        Prepare(preparedDogs[i][1], dogSprites[i], 12, 12, true);
    }
    for (size_t i = 0; i < spiderSprites.size(); ++i) Prepare(preparedSpiders[i], spiderSprites[i], 13, 13, false);
    Prepare(preparedTitle, titleImage, 156, 77, false);

    menuBackdropBackground = backgroundImage;
    menuBackdropTitle = titleImage;
    if (backgroundImage == nullptr || titleImage == nullptr) return;
    std::copy(backgroundImage, backgroundImage + menuBackdrop.size(), menuBackdrop.begin());
    for (int r = 0; r < 77; ++r) {
        for (int c = 0; c < 156; ++c) {
            const uint16_t s = titleImage[r * 156 + c];
            if (s != ColourKey) menuBackdrop[(30 + r) * 176 + 13 + c] = s;
        }
    }
}
