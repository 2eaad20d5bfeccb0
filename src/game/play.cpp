// One frame of play: the background with its steps, the six spiders, the
// carried dog, the free dog, the panel with lives and score, and A back to
// the menu.
#include "game/play.h"

#include <cstdio>

#include "game/dog.h"
#include "game/game_state.h"
#include "gfx/assets.h"
#include "gfx/draw_target.h"
#include "gfx/sprites.h"
#include "gfx/text.h"
#include "handset/keys.h"
#include "handset/loop_state.h"
#include "platform/platform.h"
#include "scores/high_score_table.h"

static void DrawBackground()
{
    // The background's rows that the steps below cover whole are not copied
    // first: the frame comes out the same, with less to copy.
    const int coveredRows = stepImage != nullptr && stage > 0 ? 13 * stage : 0;
    CopyImageRows(backgroundImage, 0, coveredRows < 197 ? 197 - coveredRows : 0);
    CopyImageRows(panelImage, 197, 23);
    // One step per finished web of this cycle, stacked up from the panel.
    for (int k = 1; k <= stage; k++) CopyImageRows(stepImage, 197 - 13 * k, 13);
}

static void MoveSpiders()
{
    int floor = 184 - 13 * stage;
    for (int i = 0; i < kSpiderCount; i++) {
        if (spiderAnimTick >= 3) spiderFrame[i] = static_cast<int16_t>((spiderFrame[i] + 1) % 5);

        // Drawn where the last frame left it; the move follows.
        DrawSpiderOnThread(spiderFrame[i], 15 + 26 * i, spiderY[i]);
        spiderY[i] = static_cast<int16_t>(spiderY[i] + spiderVelocity[i]);

        if (spiderY[i] > floor) {
            spiderY[i] = static_cast<int16_t>(floor);
            int r = PlatRandom();
            spiderVelocity[i] = static_cast<int16_t>(-1 - r % spiderSpeed);
        }
        if (spiderY[i] < 0) {
            spiderY[i] = 0;
            int r = PlatRandom();
            spiderVelocity[i] = static_cast<int16_t>(1 + r % spiderSpeed);
            if (dogCaught == 1 && catchingSpider == i) ResolveCatchAtTop();
        }
    }
}

static void DrawCarriedDog()
{
    dogX = static_cast<int16_t>(15 + 26 * catchingSpider);
    dogY = static_cast<int16_t>(spiderY[catchingSpider] + 10);
    int r = PlatRandom();
    DrawDogSprite(r % 2, dogX, dogY, dogMotion == 1);
    // While carried, dogMotion is the mirror flag: the dog turns every frame.
    dogMotion = static_cast<int16_t>(1 - dogMotion);
}

static void DrawPanel()
{
    for (int j = 0; j < lives; j++) {
        int x = 160 - 20 * j;
        if (x > 60) DrawDogSprite(0, x, 202, 1);
    }
    // After the icons, so the fifth digit lies over the fifth icon.
    char text[16];
    std::snprintf(text, sizeof text, "%.5d", score);
    DrawLargeText(text, 10, 202);
}

void ResolveCatchAtTop()
{
    if (lives == -1) {
        showYourScore = 1;
        if (static_cast<int32_t>(score) > highScores[kHighScoreCount - 1].score) {
            nameLength = 0;
            nameBuffer.fill(0);
            screen = NewHighScore;
        } else {
            screen = HighScores;
        }
    }

    // Back to the start end of the row it was caught on. The height steps by
    // 13 per row, not the 18 of a climb, so above a stage's first row the dog
    // comes back lower than where it walked.
    if (dogRow % 2 != 0) {
        dogX = 162;
        dogPose = 0;
    } else {
        dogX = 3;
        dogPose = 4;
    }
    dogY = static_cast<int16_t>(185 - 13 * dogRow);
    dogAnimTick = 0;
    dogMotion = 0;
    climbStep = 0;
    dogCaught = 0;
}

void PlayFrame()
{
    DrawBackground();

    spiderAnimTick = static_cast<int16_t>(spiderAnimTick + 1);
    MoveSpiders();
    if (spiderAnimTick >= 3) spiderAnimTick = 0;

    if (dogCaught == 1) DrawCarriedDog();
    if (dogCaught == 0) UpdateDog();

    DrawPanel();

    if (TakeAPress()) screen = MainMenu;
}
