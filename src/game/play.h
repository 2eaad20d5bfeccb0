// One frame of play: background, spiders, the carried dog, the free dog,
// the panel with lives and score, and A back to the menu.
#pragma once

void PlayFrame();

// The catching spider has carried the dog to the top: end the game or put
// the dog back at the start of its row.
void ResolveCatchAtTop();
