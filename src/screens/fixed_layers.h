// The screens' fixed layers: what a screen draws first in every frame and
// never changes (a backdrop with its heading, the panel with "OK", the
// menu's background with the title). Each screen exports the routine that
// draws its layer; PrepareFixedLayers draws them all once at loading into a
// frame of its own and keeps their rows (gfx/prepared_art), and
// each screen copies them whole (CopyPreparedLayer), or draws them again
// with its own routine when the pictures or fonts they were made from have
// changed.
#pragma once

#include "gfx/prepared_art.h"

// Draws layer as its screen does, into the frame rows of drawTarget.
void DrawFixedLayer(PreparedLayer layer);

// Draws and keeps every layer from the pictures and fonts as they are now.
// Called at loading after PrepareArt; whoever changes a picture's pixels
// afterwards prepares again.
void PrepareFixedLayers();
