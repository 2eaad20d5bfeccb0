// Prepares the dog (as it is and mirrored), the spider frames and the title
// as masked chunks, the colour key becoming a cell that is not written; and
// keeps the rows of the screens' fixed layers as the screens drew them.
#include "gfx/prepared_art.h"

#include <cstring>
#include <vector>

#include "gfx/assets.h"
#include "gfx/draw_target.h"
#include "gfx/text.h"
#include "handset/frame.h"

std::array<std::array<MaskedPicture, 2>, 4> preparedDogs;
std::array<MaskedPicture, 5> preparedSpiders;
MaskedPicture preparedTitle;

namespace {

struct Layer {
    int top = 0;
    int rows = 0;
    std::vector<uint16_t> pixels;  // rows x 176, empty when not prepared
    // What it was made from.
    const uint16_t* picture = nullptr;
    const uint16_t* title = nullptr;
    const uint16_t* font = nullptr;
    uint32_t glyphs = 0;
    // The one-bit font as it was, for a layer drawn with it (it may change
    // in place).
    std::vector<uint8_t> smallFont;
};

Layer MakeLayer(int top, int rows)
{
    Layer layer;
    layer.top = top;
    layer.rows = rows;
    return layer;
}

std::array<Layer, kPreparedLayerCount> layers = {
    MakeLayer(0, 128), MakeLayer(0, 197), MakeLayer(0, 197), MakeLayer(0, 197), MakeLayer(197, 23),
};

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

// The picture a layer starts from.
const uint16_t* LayerPicture(PreparedLayer layer)
{
    switch (layer) {
    case MenuTopLayer: return backgroundImage;
    case PanelWithOkLayer: return panelImage;
    default: return backdropImage;
    }
}

bool LayerIsCurrent(const Layer& prepared, PreparedLayer layer)
{
    return !prepared.pixels.empty() && prepared.picture == LayerPicture(layer) &&
           (layer != MenuTopLayer || prepared.title == titleImage) &&
           (layer == MenuTopLayer || (prepared.font == fontImage && prepared.glyphs == glyphPreparations)) &&
           (prepared.smallFont.empty() ||
            std::memcmp(prepared.smallFont.data(), bitmapFont.data(), bitmapFont.size()) == 0);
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
    for (Layer& layer : layers) {
        layer.pixels.clear();
        layer.picture = nullptr;
    }
}

bool PreparedLayerHasPictures(PreparedLayer which)
{
    if (which < 0 || which >= kPreparedLayerCount) return false;
    return LayerPicture(which) != nullptr && (which != MenuTopLayer || titleImage != nullptr);
}

void KeepPreparedLayer(PreparedLayer which, const uint16_t* frame)
{
    if (which < 0 || which >= kPreparedLayerCount) return;
    Layer& layer = layers[which];
    layer.pixels.clear();
    layer.picture = LayerPicture(which);
    layer.title = titleImage;
    layer.font = fontImage;
    layer.glyphs = glyphPreparations;
    if (which == HelpTopLayer) {
        layer.smallFont.assign(bitmapFont.begin(), bitmapFont.end());
    } else {
        layer.smallFont.clear();
    }
    if (frame == nullptr || !PreparedLayerHasPictures(which)) return;
    const uint16_t* rows = frame + layer.top * kFrameWidth;
    layer.pixels.assign(rows, rows + layer.rows * kFrameWidth);
}

void ForgetPreparedArt()
{
    for (auto& pair : preparedDogs)
        for (MaskedPicture& picture : pair) picture = MaskedPicture();
    for (MaskedPicture& picture : preparedSpiders) picture = MaskedPicture();
    preparedTitle = MaskedPicture();
    for (Layer& layer : layers) {
        layer.pixels.clear();
        layer.picture = nullptr;
    }
}

bool CopyPreparedLayer(PreparedLayer which)
{
    if (which < 0 || which >= kPreparedLayerCount) return false;
    const Layer& layer = layers[which];
    if (!LayerIsCurrent(layer, which)) return false;
    CopyImageRows(layer.pixels.data(), layer.top, layer.rows);
    return true;
}
