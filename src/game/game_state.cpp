// The game in progress and the making of a fresh game.
#include "game/game_state.h"

#include "handset/loop_state.h"
#include "platform/platform.h"

std::array<int16_t, kSpiderCount> spiderY{};
std::array<int16_t, kSpiderCount> spiderVelocity{};
std::array<int16_t, kSpiderCount> spiderFrame{};
int16_t spiderSpeed = 0;
int16_t spiderAnimTick = 0;  // runs on from game to game; NewGame leaves it

int16_t dogX = 0;
int16_t dogY = 0;
int16_t dogRow = 0;
int16_t dogMotion = 0;
int16_t dogPose = 0;
int16_t dogAnimTick = 0;
int16_t climbStep = 0;
int16_t dogCaught = 0;
int16_t catchingSpider = 0;

int16_t stage = 0;
int16_t score = 0;
int16_t lives = 0;
uint32_t rowStartTick = 0;
uint8_t showYourScore = 0;

void NewGame()
{
    screen = Play;
    spiderSpeed = 3;
    quitRequested = 0;

    stage = 0;
    dogRow = 0;
    dogY = 185;
    dogX = 3;
    dogPose = 5;
    dogAnimTick = 0;
    dogMotion = 0;
    climbStep = 0;

    // One draw per spider, left to right: these are the only draws of a new game.
    for (int i = 0; i < kSpiderCount; i++) {
        spiderY[i] = 0;
        int r = PlatRandom();
        spiderFrame[i] = 0;
        spiderVelocity[i] = static_cast<int16_t>(2 + r % spiderSpeed);
    }

    lives = 3;
    score = 0;
    showYourScore = 0;
    catchingSpider = 0;
    rowStartTick = ReadTickCount();
    dogCaught = 0;
}

int32_t WebsClimbed()
{
    return stage + 7 * ((spiderSpeed - 3) / 2);
}

// Mend (wrong result): a long game used to wrap score and lives round to
// negative numbers; they now stop at 32767 (and lives at -32768 going down).
static int16_t ClampTo16Bits(int value)
{
    if (value > 32767) return 32767;
    if (value < -32768) return -32768;
    return static_cast<int16_t>(value);
}

void AddToScore(int points)
{
    score = ClampTo16Bits(score + points);
}

void AddLives(int count)
{
    lives = ClampTo16Bits(lives + count);
}
