// The game's heartbeat: load, then one frame every 31 ms or more until the
// quit request, then release.
#include "shell/mainloop.h"

#include "game/game_state.h"
#include "game/play.h"
#include "gfx/assets.h"
#include "gfx/data_dirs.h"
#include "gfx/draw_target.h"
#include "handset/frame.h"
#include "platform/platform.h"
#include "scores/high_score_table.h"
#include "screens/fixed_layers.h"
#include "screens/game_start.h"
#include "screens/help_screen.h"
#include "screens/main_menu.h"
#include "screens/name_entry.h"
#include "screens/score_table_screen.h"

void DispatchScreen()
{
    switch (screen) {
    case Play: PlayFrame(); break;
    case HighScores: HighScoresFrame(); break;
    case MainMenu: MainMenuFrame(); break;
    case NewHighScore: NewHighScoreFrame(); break;
    case Help: HelpFrame(); break;
    default: break;
    }
}

void LoadAssets()
{
    LoadAssetFiles();
    PrepareFixedLayers();
    FillBuiltInHighScores();
    LoadHighScores();
    NewGame();
    screen = MainMenu;
}

void RunGame()
{
    ResolveDataDirectories();
    LoadAssets();
    // A replay of a run plays on from where its game started.
    StartRecordedGame();
    if (frameBuffer != nullptr) ClearFrame(0);  // the window may be gone already
    for (;;) {
        // A frame starts at the first tick more than 30 ms after the previous
        // start. Rather than spin on the counter, sleep until that tick is
        // due and then check again.
        while (TimeSinceFrameStart() <= 30) PlatIdleUntil(frameStartTick + 31);
        StartFrameTimer();
        if (quitRequested == 1) break;
        // A window closed by the desktop ends the game like EXIT: its frame is
        // gone, so nothing more is drawn or presented.
        if (frameBuffer == nullptr || PlatQuitPending()) break;
        // A frame whose picture nobody looks at is played undrawn: every
        // screen draws its whole frame afresh from the pictures, so the next
        // frame that is drawn is the same as ever.
        pictureSkipped = !PlatPictureWanted();
        uint16_t* const target = drawTarget;
        if (pictureSkipped) drawTarget = nullptr;
        DispatchScreen();
        drawTarget = target;
        PresentAndPump();
        pictureSkipped = false;
    }
    FreeAssets();
}
