// The screens' fixed layers: what a screen draws first in every frame and
// never changes (a backdrop with its heading, the panel with "OK", the
// menu's background with the title). Each screen exports the routine that
// draws its layer; PrepareFixedLayers draws them all once at loading into a
// frame of its own and keeps their rows (gfx/prepared_art), and
// ShowFixedLayer copies them whole, or draws them again when the pictures or
// fonts they were made from have changed.
#pragma once

#include "gfx/prepared_art.h"

// The panel with "OK" at (72, 201), shared by the table, help and name-entry screens.
void DrawPanelWithOk();

// Draws layer as its screen does, into the frame rows of drawTarget.
void DrawFixedLayer(PreparedLayer layer);

// Draws and keeps every layer from the pictures and fonts as they are now.
// Called at loading after PrepareArt; whoever changes a picture's pixels
// afterwards prepares again.
void PrepareFixedLayers();

// Puts layer into the frame: its prepared rows, else drawn afresh.
void ShowFixedLayer(PreparedLayer layer);
