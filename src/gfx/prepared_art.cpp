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

// Two kinds of cache live here: chunked sprites tagged with the buffer they came from, and
// snapshots of finished screen rows. PrepareArt builds the first and empties the second;
// KeepPreparedLayer then fills a layer and records its sources, which CopyPreparedLayer checks
// against the current globals before using the pixels. Pictures are compared by address, so pixels
// changed in place go unnoticed until PrepareArt runs again.
std::array<std::array<MaskedPicture, 2>, 4> preparedDogs;
std::array<MaskedPicture, 5> preparedSpiders;
MaskedPicture preparedTitle;

namespace {

struct Layer {
    std::vector<uint16_t> pixels;  // rows x 176, empty when not prepared
    // What it was made from.
    const uint16_t* picture = nullptr;
    const uint16_t* title = nullptr;
    const uint16_t* font = nullptr;
    // PrepareGlyphs raises this count on each run, so a layer drawn with earlier glyphs is
    // rejected even if fontImage has the same address.
    uint32_t glyphs = 0;
    // The one-bit font as it was, for a layer drawn with it (it may change
    // in place).
    std::vector<uint8_t> smallFont;
};

// What each layer is: its frame rows, the picture it starts from, and what
// else it is drawn with. One row a layer, in the order of PreparedLayer.
struct LayerMaking {
    PreparedLayer layer;
    int top;
    int rows;
    uint16_t* const* picture;
    bool withTitle;      // the title over it
    bool withFont;       // text in the image font
    bool withSmallFont;  // text in the one-bit font
};
constexpr LayerMaking kLayerMakings[] = {
    {MenuTopLayer, 0, 128, &backgroundImage, true, false, false},
    {TableTopLayer, 0, 197, &backdropImage, false, true, false},
    {HelpTopLayer, 0, 197, &backdropImage, false, true, true},
    {NameEntryTopLayer, 0, 197, &backdropImage, false, true, false},
    {PanelWithOkLayer, 197, 23, &panelImage, false, true, false},
};
constexpr bool InLayerOrder()
{
    for (int i = 0; i < kPreparedLayerCount; ++i)
        if (kLayerMakings[i].layer != i) return false;
    return true;
}
static_assert(sizeof kLayerMakings / sizeof kLayerMakings[0] == kPreparedLayerCount && InLayerOrder(),
              "a row for each layer, in the order of PreparedLayer");

std::array<Layer, kPreparedLayerCount> layers;

void Prepare(MaskedPicture& prepared, const uint16_t* picture, int width, int height, bool mirrored)
{
    // Resetting leaves source null, so no chunks of an earlier picture can be drawn.
    if (picture == nullptr) {
        prepared = MaskedPicture();
        return;
    }
    std::vector<int32_t> cells(static_cast<size_t>(width) * height);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            // Mirroring is settled here, so drawing needs no direction: at width 12, column 0
            // takes source column 11.
            const uint16_t s = picture[r * width + (mirrored ? width - 1 - c : c)];
            // Widened to 32 bits, a pixel is 0 to 65535 and cannot be mistaken for the -1 of a
            // keyed one.
            cells[r * width + c] = s == ColourKey ? -1 : s;
        }
    }
    // The tag is the picture itself, not the temporary cells, because the sprite routines compare
    // it with the buffer they are asked to draw.
    PrepareMaskedPicture(prepared, picture, cells.data(), width, height);
}

bool LayerIsCurrent(const Layer& prepared, PreparedLayer layer)
{
    const LayerMaking& making = kLayerMakings[layer];
    return !prepared.pixels.empty() && prepared.picture == *making.picture &&
           (!making.withTitle || prepared.title == titleImage) &&
           (!making.withFont || (prepared.font == fontImage && prepared.glyphs == glyphPreparations)) &&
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
    const LayerMaking& making = kLayerMakings[which];
    return *making.picture != nullptr && (!making.withTitle || titleImage != nullptr);
}

void KeepPreparedLayer(PreparedLayer which, const uint16_t* frame)
{
    if (which < 0 || which >= kPreparedLayerCount) return;
    const LayerMaking& making = kLayerMakings[which];
    Layer& layer = layers[which];
    layer.pixels.clear();
    layer.picture = *making.picture;
    layer.title = titleImage;
    layer.font = fontImage;
    layer.glyphs = glyphPreparations;
    if (making.withSmallFont) {
        layer.smallFont.assign(bitmapFont.begin(), bitmapFont.end());
    } else {
        layer.smallFont.clear();
    }
    if (frame == nullptr || !PreparedLayerHasPictures(which)) return;
    const uint16_t* rows = frame + making.top * kFrameWidth;
    layer.pixels.assign(rows, rows + making.rows * kFrameWidth);
}

void ForgetPreparedArt()
{
    for (auto& pair : preparedDogs)
        for (MaskedPicture& picture : pair) picture = MaskedPicture();
    for (MaskedPicture& picture : preparedSpiders) picture = MaskedPicture();
    preparedTitle = MaskedPicture();
    // Empty pixels alone make LayerIsCurrent fail; top and rows stay, as they are set only once.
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
    CopyImageRows(layer.pixels.data(), kLayerMakings[which].top, kLayerMakings[which].rows);
    return true;
}
