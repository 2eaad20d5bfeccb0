// The help page: how to play, the controls and the game's own lines.
#include "screens/help_screen.h"

#include "gfx/assets.h"
#include "gfx/draw_target.h"
#include "gfx/prepared_art.h"
#include "gfx/text.h"
#include "handset/keys.h"
#include "handset/loop_state.h"
#include "screens/panel_layer.h"

namespace {

struct HelpRow {
    int x;
    int y;
    const char* text;
};

// The first eight rows are 21 characters each, spaces included, so that
// every one of them spans the same 168 pixels.
constexpr HelpRow kHelpRows[] = {
    {4, 20, "Help pelko-dog to get"},  {4, 35, "  to the top of the  "},  {4, 50, "spiderweb, avoid any "},
    {4, 65, "contact with spiders."},  {4, 80, "CONTROLS:            "},  {4, 95, "Left pad : Move left "},
    {4, 110, "Right pad: Move Right"}, {4, 125, "                     "}, {4, 140, "Pelko-Dog 1.0"},
    {8, 155, "Licence: MIT"},          {4, 170, "(c) Pelko-Dog authors"},
};

constexpr uint32_t kWhite = 0xFFFF;

}  // namespace

void DrawHelpRows()
{
    for (const HelpRow& row : kHelpRows) DrawSmallText(row.text, row.x, row.y, kWhite);
}

void DrawHelpFixedLayer()
{
    CopyImageRows(backdropImage, 0, 197);
    DrawLargeText("HELP", 56, 4);
    DrawHelpRows();
}

void HelpFrame()
{
    // The panel covers the backdrop's last 23 rows. The page never changes:
    // the backdrop with the heading and the text, and the panel with OK, are
    // prepared once at loading.
    if (!CopyPreparedLayer(HelpTopLayer)) DrawHelpFixedLayer();
    ShowPanelWithOk();

    if (TakeAPress() || TakeBPress() || TakeStartPress()) {
        PlayClip(barkClip);
        screen = MainMenu;
    }
}
