// The dog, the spider (alone or on its thread) and the title picture, drawn
// with the colour key; dog and spider are clipped to the frame.
#pragma once

void DrawDogSprite(int index, int x, int y, int mirrored);
void DrawSpiderSprite(int frame, int x, int y);
void DrawSpiderOnThread(int frame, int x, int y);
void DrawTitle(int x, int y);
