// The main menu: background, title, the four item strips with the chosen one
// inverted, the dog chased by a spider across the screen, and the keys.
#include "screens/main_menu.h"

#include "game/game_state.h"
#include "gfx/assets.h"
#include "gfx/draw_target.h"
#include "gfx/prepared_art.h"
#include "gfx/sprites.h"
#include "gfx/text.h"
#include "handset/keys.h"
#include "handset/loop_state.h"
#include "platform/platform.h"
#include "screens/game_start.h"

int32_t menuItem = 0;
int16_t chaseDirection = 0;
int16_t chasePosition = 0;
int16_t chaseDogFrame = 0;

namespace {

constexpr int kItemCount = 4;
constexpr int kStripTop = 128;
constexpr int kStripHeight = 23;
constexpr int kChaseCycle = 400;
constexpr int kSpiderLag = 70;  // the spider runs this far behind the dog

struct MenuText {
    const char* text;
    int x;
    int y;
};
constexpr MenuText kItemTexts[kItemCount] = {
    {"PLAY GAME", 17, 131},
    {"HIGH SCORES", 1, 154},
    {"HELP", 57, 177},
    {"EXIT", 57, 200},
};

// A sprite is drawn only while some of its 16-pixel box is on the screen.
bool OnScreen(int x)
{
    return x > -16 && x < 176;
}

void DrawChase()
{
    int position = chasePosition;
    int chaseDogX = 0;
    int chaseSpiderX = 0;
    int mirrored = 0;
    if (chaseDirection == 0) {
        chaseDogX = position;
        chaseSpiderX = position - kSpiderLag;
        mirrored = 1;
    } else {
        chaseDogX = 176 - position;
        chaseSpiderX = 176 + kSpiderLag - position;
        mirrored = 0;
    }
    if (OnScreen(chaseDogX)) DrawDogSprite(chaseDogFrame, chaseDogX, 117, mirrored);
    // The spider wriggles: a new random image in every frame it is seen.
    if (OnScreen(chaseSpiderX)) DrawSpiderSprite(PlatRandom() % 5, chaseSpiderX, 115);

    position = (position + 2) % kChaseCycle;
    chasePosition = static_cast<int16_t>(position);
    chaseDogFrame = static_cast<int16_t>((position / 3) % 2);
    if (position == 0) chaseDirection = static_cast<int16_t>(chaseDirection == 0 ? 1 : 0);
}

void ChooseItem()
{
    PlayClip(barkClip);
    switch (menuItem) {
    case 0:
        NoteGameStart();
        NewGame();
        screen = Play;
        break;
    case 1: screen = HighScores; break;
    case 2: screen = Help; break;
    case 3: quitRequested = 1; break;
    default: break;
    }
}

}  // namespace

void DrawMainMenuFixedLayer()
{
    CopyImageRows(backgroundImage, 0, kStripTop);
    DrawTitle(13, 30);
}

void MainMenuFrame()
{
    // The four strips cover the background from row 128 on. Above them the
    // background and the title never change: prepared once at loading.
    if (!CopyPreparedLayer(MenuTopLayer)) DrawMainMenuFixedLayer();
    for (int item = 0; item < kItemCount; ++item) {
        int top = kStripTop + kStripHeight * item;
        if (item == menuItem) {
            CopyImageRowsInverted(panelImage, top, kStripHeight);
        } else {
            CopyImageRows(panelImage, top, kStripHeight);
        }
    }
    for (const MenuText& item : kItemTexts) DrawLargeText(item.text, item.x, item.y);

    DrawChase();

    // The highlight moves on releases only and does not wrap around.
    if (TakeUpRelease() && menuItem > 0) {
        --menuItem;
        PlayClip(clickClip);
    }
    if (TakeDownRelease() && menuItem < kItemCount - 1) {
        ++menuItem;
        PlayClip(clickClip);
    }
    if (TakeStartPress()) ChooseItem();
}
