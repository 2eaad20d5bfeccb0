// Draws each screen's fixed layer once into a frame of our own and keeps its
// rows; a frame then copies them.
#include "screens/fixed_layers.h"

#include <vector>

#include "gfx/draw_target.h"
#include "handset/frame.h"
#include "screens/help_screen.h"
#include "screens/main_menu.h"
#include "screens/name_entry.h"
#include "screens/panel_layer.h"
#include "screens/score_table_screen.h"

void DrawFixedLayer(PreparedLayer layer)
{
    switch (layer) {
    case MenuTopLayer: DrawMainMenuFixedLayer(); break;
    case TableTopLayer: DrawHighScoresFixedLayer(); break;
    case HelpTopLayer: DrawHelpFixedLayer(); break;
    case NameEntryTopLayer: DrawNewHighScoreFixedLayer(); break;
    case PanelWithOkLayer: DrawPanelWithOk(); break;
    // A layer without a case here leaves the frame as it was.
    default: break;
    }
}

void PrepareFixedLayers()
{
    std::vector<uint16_t> scratch(kFramePixels, 0);
    // The layer routines draw through the global drawTarget, so it points at scratch for the loop
    // and the caller's frame stays untouched.
    uint16_t* const savedTarget = drawTarget;
    drawTarget = scratch.data();
    for (int i = 0; i < kPreparedLayerCount; ++i) {
        const PreparedLayer layer = static_cast<PreparedLayer>(i);
        if (PreparedLayerHasPictures(layer)) DrawFixedLayer(layer);
        // Runs even when drawing was skipped; scratch is not cleared between layers, so it then
        // still holds earlier pixels.
        KeepPreparedLayer(layer, scratch.data());
    }
    // Must come before scratch is freed on return, or drawTarget would dangle.
    drawTarget = savedTarget;
}
