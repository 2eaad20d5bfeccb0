// The free dog: drawn, animated, walked along its row or climbed up the web,
// the points of rows and webs, the Left and Right keys and the catch test.
#include "game/dog.h"

#include <cstdlib>

#include "game/game_state.h"
#include "gfx/assets.h"
#include "gfx/sprites.h"
#include "handset/keys.h"
#include "handset/loop_state.h"

// Poses come in pairs (0-1 facing left, 2-3 climbing, 4-5 facing right);
// the animation swaps within the pair.
static int16_t SwapPoseInPair(int16_t pose)
{
    return static_cast<int16_t>(pose ^ 1);
}

static void WalkRight()
{
    if (dogX < 161) {
        dogX = static_cast<int16_t>(dogX + 2);
    } else {
        dogMotion = 0;
        dogPose = 4;
        if (dogRow % 2 == 0) BeginClimb();
    }
    if (dogPose < 4) dogPose = 4;
}

static void WalkLeft()
{
    if (dogX > 3) {
        dogX = static_cast<int16_t>(dogX - 2);
    } else {
        dogMotion = 0;
        dogPose = 0;
        if (dogRow % 2 != 0) BeginClimb();
    }
    if (dogPose > 1) dogPose = 1;
}

static void Climb()
{
    if (climbStep < 9) {
        dogY = static_cast<int16_t>(dogY - 2);
        climbStep = static_cast<int16_t>(climbStep + 1);
        if (dogPose != 2 && dogPose != 3) dogPose = 2;
        return;
    }
    // The dog has arrived on its new row: the row clock starts again and the
    // dog faces along the row.
    rowStartTick = ReadTickCount();
    dogMotion = 0;
    dogPose = (dogRow % 2 != 0) ? 0 : 4;
    if (dogRow >= 11) FinishWeb();
}

static void ReadDirectionKeys()
{
    if (dogMotion == 2) return;  // a climb, once begun, is always finished
    if (IsLeftHeld()) {
        dogMotion = -1;
    } else if (IsRightHeld()) {
        dogMotion = 1;
    }
}

static void TestForCatch()
{
    for (int i = 0; i < kSpiderCount; i++) {
        if (std::abs(dogY - spiderY[i] - 1) < 15 && std::abs(dogX - 26 * i - 16) < 10) {
            AddLives(-1);
            dogCaught = 1;
            dogMotion = 0;
            spiderVelocity[i] = -6;
            catchingSpider = static_cast<int16_t>(i);
            PlayClip(dieClip);
        }
    }
}

void UpdateDog()
{
    if (dogPose < 4) {
        DrawDogSprite(dogPose, dogX, dogY, 0);
    } else {
        DrawDogSprite(dogPose - 4, dogX, dogY, 1);
    }

    if (dogMotion != 0) {
        dogAnimTick = static_cast<int16_t>(dogAnimTick + 1);
        if (dogAnimTick > 3) {
            dogAnimTick = 0;
            dogPose = SwapPoseInPair(dogPose);
        }
    }

    switch (dogMotion) {
    case 1: WalkRight(); break;
    case -1: WalkLeft(); break;
    case 2: Climb(); break;
    default: break;
    }

    ReadDirectionKeys();
    TestForCatch();
}

void BeginClimb()
{
    dogRow = static_cast<int16_t>(dogRow + 1);
    dogMotion = 2;
    climbStep = 0;
    AddToScore(5);
    // Unsigned difference, so a tick counter that wrapped during the row
    // still gives the right time.
    uint32_t elapsed = ReadTickCount() - rowStartTick;
    if (elapsed < 10000) AddToScore(static_cast<int>((10000 - elapsed) / 1000));
}

void FinishWeb()
{
    stage = static_cast<int16_t>(stage + 1);
    AddToScore(50);
    if (stage > 6) {
        // The seventh web: the floor drops back and the spiders get faster.
        AddToScore(100);
        spiderSpeed = static_cast<int16_t>(spiderSpeed + 2);
        stage = 0;
    }
    dogRow = stage;
    dogY = static_cast<int16_t>(185 - 13 * stage);
    dogX = (stage % 2 != 0) ? 161 : 3;
    AddLives(1);
}
