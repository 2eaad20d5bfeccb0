// What the frame loop shares with the screens and the game: which screen
// runs, the quit request, and the frame timer on the platform's tick count.
// It sits under everything but the platform layer; the loop itself
// (shell/mainloop.h) sits on top.
#pragma once

#include <cstdint>

enum ScreenId : int8_t { Play = 0, HighScores = 1, MainMenu = 2, NewHighScore = 3, Help = 4 };

extern int8_t screen;
extern int8_t quitRequested;
extern uint32_t frameStartTick;

// The platform's tick count in milliseconds.
uint32_t ReadTickCount();

// Stores the current tick count in frameStartTick.
void StartFrameTimer();

// Milliseconds since frameStartTick, wrap-safe, as a signed number.
int32_t TimeSinceFrameStart();
