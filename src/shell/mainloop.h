// The paced frame loop, the screen dispatch and the frame timer.
#pragma once

#include <cstdint>

enum ScreenId : int8_t { Play = 0, HighScores = 1, MainMenu = 2, NewHighScore = 3, Help = 4 };

extern int8_t screen;
extern int8_t quitRequested;
extern uint32_t frameStartTick;

// Loads everything, runs frames until the quit request, releases everything.
void RunGame();

// The platform's tick count in milliseconds.
uint32_t ReadTickCount();

// Stores the current tick count in frameStartTick.
void StartFrameTimer();

// Milliseconds since frameStartTick, wrap-safe, as a signed number.
int32_t TimeSinceFrameStart();

// Calls the routine of the current screen; nothing for values outside 0 to 4.
void DispatchScreen();
