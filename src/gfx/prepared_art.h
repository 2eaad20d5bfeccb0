// The sprites and the title prepared once after loading, as masked chunks
// (see masked_pixels.h), so that drawing them tests no key and no bounds
// pixel by pixel.
#pragma once

#include <array>

#include "gfx/masked_pixels.h"

extern std::array<std::array<MaskedPicture, 2>, 4> preparedDogs;  // [index][mirrored]
extern std::array<MaskedPicture, 5> preparedSpiders;
extern MaskedPicture preparedTitle;

// The menu's first 128 rows: the background with the title drawn over it at
// (13, 30), and the pictures it was made from (null: not prepared).
constexpr int kMenuBackdropRows = 128;
extern std::array<uint16_t, 176 * kMenuBackdropRows> menuBackdrop;
extern const uint16_t* menuBackdropBackground;
extern const uint16_t* menuBackdropTitle;

// Prepares the dog, spider and title pictures and the menu's backdrop as
// they are now. Called once
// the pictures are loaded; whoever changes a picture's pixels afterwards
// prepares again. A picture whose buffer is not the one prepared is drawn
// pixel by pixel.
void PrepareArt();
