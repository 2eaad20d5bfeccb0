// The high-score table screen: the ten entries, the last game's score right
// after a game, and OK back to the menu.
#include "screens/score_table_screen.h"

#include <cstdio>
#include <cstring>

#include "game/game_state.h"
#include "gfx/assets.h"
#include "gfx/draw_target.h"
#include "gfx/prepared_art.h"
#include "gfx/text.h"
#include "handset/keys.h"
#include "handset/loop_state.h"
#include "platform/platform.h"
#include "scores/high_score_table.h"
#include "screens/panel_layer.h"

namespace {

constexpr uint32_t kWhite = 0xFFFF;
constexpr uint32_t kYellow = 0xFFE0;

}  // namespace

void DrawHighScoresFixedLayer()
{
    CopyImageRows(backdropImage, 0, 197);
    DrawLargeText("HIGH SCORES", 0, 4);
}

void HighScoresFrame()
{
    // The panel covers the backdrop's last 23 rows. The backdrop with the
    // heading, and the panel with OK, never change: prepared once at loading.
    if (!CopyPreparedLayer(TableTopLayer)) DrawHighScoresFixedLayer();

    for (int i = 0; i < kHighScoreCount; ++i) {
        int y = 18 + 16 * i;
        char scoreText[16];
        std::snprintf(scoreText, sizeof(scoreText), "%5d", static_cast<int>(highScores[i].score));
        // A name from the file may fill its whole field with no terminator.
        char nameText[sizeof(highScores[i].name) + 1] = {};
        std::memcpy(nameText, highScores[i].name, sizeof(highScores[i].name));
        // The top entry flickers: a new random colour in every frame.
        uint32_t colour = i == 0 ? static_cast<uint32_t>(PlatRandom()) & 0xFFFF : kWhite;
        // Each text twice, one pixel apart, makes it bold.
        DrawBoldSmallText(scoreText, 2, y, colour);
        DrawBoldSmallText(nameText, 50, y, colour);
    }

    if (showYourScore == 1) {
        char scoreText[16];
        std::snprintf(scoreText, sizeof(scoreText), "%d", static_cast<int>(score));
        DrawBoldSmallText("Your score = ", 2, 181, kYellow);
        DrawBoldSmallText(scoreText, 110, 181, kYellow);
    }

    ShowPanelWithOk();

    if (TakeAPress() || TakeBPress() || TakeStartPress()) {
        screen = MainMenu;
        PlayClip(barkClip);
        showYourScore = 0;
    }
}
