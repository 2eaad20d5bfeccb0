// The game in progress: spiders, dog, webs, score, lives and the row clock.
#pragma once

#include <array>
#include <cstdint>

constexpr int kSpiderCount = 6;

extern std::array<int16_t, kSpiderCount> spiderY;
extern std::array<int16_t, kSpiderCount> spiderVelocity;
extern std::array<int16_t, kSpiderCount> spiderFrame;
extern int16_t spiderSpeed;
extern int16_t spiderAnimTick;

extern int16_t dogX;
extern int16_t dogY;
extern int16_t dogRow;
extern int16_t dogMotion;
extern int16_t dogPose;
extern int16_t dogAnimTick;
extern int16_t climbStep;
extern int16_t dogCaught;
extern int16_t catchingSpider;

extern int16_t stage;
extern int16_t score;
extern int16_t lives;
extern uint32_t rowStartTick;
extern uint8_t showYourScore;

// Puts every variable of the game into the state of a fresh game.
void NewGame();

// The webs completed in this game: every seventh drops the floor back to
// stage 0 and makes the spiders 2 faster than the 3 a game starts with.
int32_t WebsClimbed();

// score += points and lives += count, stopping at 32767 instead of wrapping.
void AddToScore(int points);
void AddLives(int count);
