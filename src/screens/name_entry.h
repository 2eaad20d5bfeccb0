// The new-high-score screen and its on-screen name keyboard.
#pragma once

#include <cstdint>

extern int32_t shiftOn;
extern int32_t capsOn;
extern int32_t keyColumn;
extern int32_t keyRow;
extern int32_t cursorSlideX;
extern int32_t cursorSlideY;

// The two layouts: four rows of 11 bytes, characters then zeros.
extern const char lowerLayout[4][11];
extern const char upperLayout[4][11];

void NewHighScoreFrame();

// The screen's fixed layer: the backdrop and "NEW HIGHSCORE!" at 12 x 16 at (4, 2).
void DrawNewHighScoreFixedLayer();
void NameKeyboardFrame();
