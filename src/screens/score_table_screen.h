// The high-score table screen, with the last game's score after a game.
#pragma once

void HighScoresFrame();
