// The high-score table screen, with the last game's score after a game.
#pragma once

void HighScoresFrame();

// The table's fixed layer: the backdrop and "HIGH SCORES" at (0, 4).
void DrawHighScoresFixedLayer();
