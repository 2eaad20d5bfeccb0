// The panel with "OK" that the table, help and name-entry screens share.
#include "screens/panel_layer.h"

#include "gfx/assets.h"
#include "gfx/draw_target.h"
#include "gfx/prepared_art.h"
#include "gfx/text.h"

void DrawPanelWithOk()
{
    CopyImageRows(panelImage, 197, 23);
    DrawLargeText("OK", 72, 201);
}

void ShowPanelWithOk()
{
    if (!CopyPreparedLayer(PanelWithOkLayer)) DrawPanelWithOk();
}
