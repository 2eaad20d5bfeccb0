// The main menu with its four items and the chase of a dog and a spider.
#pragma once

#include <cstdint>

extern int32_t menuItem;
extern int16_t chaseDirection;
extern int16_t chasePosition;
extern int16_t chaseDogFrame;

void MainMenuFrame();

// The menu's fixed layer: the background above the strips, the title at (13, 30).
void DrawMainMenuFixedLayer();
