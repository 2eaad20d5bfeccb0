// What never changes once the pictures and fonts are loaded, prepared once
// so that no frame redraws it pixel by pixel: the sprites and the title as
// masked chunks (see masked_pixels.h), and the rows of the screens' fixed
// layers (a backdrop with its heading, the panel with "OK", the menu's
// background with the title), which the screens draw with their own routines
// (screens/fixed_layers.h) and hand here to keep.
#pragma once

#include <array>
#include <cstdint>

#include "gfx/masked_pixels.h"

extern std::array<std::array<MaskedPicture, 2>, 4> preparedDogs;  // [index][mirrored]
extern std::array<MaskedPicture, 5> preparedSpiders;
extern MaskedPicture preparedTitle;

// The fixed layers, each a run of whole frame rows.
enum PreparedLayer {
    MenuTopLayer,       // rows 0-127: the background, the title at (13, 30)
    TableTopLayer,      // rows 0-196: the backdrop, "HIGH SCORES" at (0, 4)
    HelpTopLayer,       // rows 0-196: the backdrop, "HELP" at (56, 4), the page's text
    NameEntryTopLayer,  // rows 0-196: the backdrop, "NEW HIGHSCORE!" at 12 x 16 at (4, 2)
    PanelWithOkLayer,   // rows 197-219: the panel, "OK" at (72, 201)
    kPreparedLayerCount
};

// Prepares the sprites and the title from the pictures as they are now, and
// forgets every kept layer. Called once the pictures are loaded; whoever
// changes a picture's pixels afterwards prepares again. A picture whose
// buffer is not the one prepared is drawn pixel by pixel.
void PrepareArt();

// True when the pictures layer is drawn from are loaded (the menu's needs
// the title too).
bool PreparedLayerHasPictures(PreparedLayer layer);

// Keeps layer's rows of frame (176 x 220, as its screen drew them) together
// with the pictures and glyphs they were made from; keeps nothing when
// PreparedLayerHasPictures says no. A layer whose pictures or glyphs are not
// the ones it was made from is not used.
void KeepPreparedLayer(PreparedLayer layer, const uint16_t* frame);

// Forgets everything prepared; called when the pictures are released, so
// that a later buffer at the same address is never taken for a prepared one.
void ForgetPreparedArt();

// Copies a prepared layer into its frame rows; false, copying nothing, when
// it is not prepared for the current pictures and glyphs.
bool CopyPreparedLayer(PreparedLayer layer);
