// The start of a game, for runs that hold one game: the few values that
// outlive a game or a frame, gathered when the menu chooses PLAY GAME and
// put back by a replay before its first frame (the keys by the replay's own
// messages).
#include "screens/game_start.h"

#include "game/game_state.h"
#include "handset/keys.h"
#include "handset/loop_state.h"
#include "platform/platform.h"
#include "screens/name_entry.h"

namespace {

int32_t* const keyboardValues[] = {&shiftOn, &capsOn, &keyColumn, &keyRow, &cursorSlideX, &cursorSlideY};
int32_t* const keyValues[] = {&upHeld,   &downHeld,     &leftHeld,   &rightHeld,   &aPressed,
                              &bPressed, &startPressed, &upReleased, &downReleased};
static_assert(sizeof keyboardValues / sizeof keyboardValues[0] == sizeof PlatGameStart::keyboard / sizeof(int32_t),
              "every value of the name keyboard is kept");
static_assert(sizeof keyValues / sizeof keyValues[0] == sizeof PlatGameStart::keys / sizeof(int32_t),
              "every key flag and latch is kept");

}  // namespace

void NoteGameStart()
{
    PlatGameStart start;
    start.menuTick = frameStartTick;
    start.spiderAnimTick = spiderAnimTick;
    for (int i = 0; i < 6; ++i) start.keyboard[i] = *keyboardValues[i];
    for (int i = 0; i < 9; ++i) start.keys[i] = *keyValues[i];
    PlatGameStarting(start);
}

bool StartRecordedGame()
{
    PlatGameStart start;
    if (!PlatTakeGameStart(start)) return false;
    spiderAnimTick = static_cast<int16_t>(start.spiderAnimTick);
    for (int i = 0; i < 6; ++i) *keyboardValues[i] = start.keyboard[i];
    // The keys are not set here: the replay's first messages make them
    // (GameStartKeyEvents), in the pump before the first frame, with that
    // frame's own, which loading has already dispatched by now.
    // The menu made this game in its frame, whose tick every reading gave.
    NewGame();
    rowStartTick = start.menuTick;
    frameStartTick = start.menuTick;
    screen = Play;
    return true;
}
