// Kept runs: the game tells the platform when a finished game has entered
// the table, so that the platform can keep the recording that proves it, and
// where each game starts from, so that the run can start at the game.
#pragma once

#include <cstdint>

// The table has just been saved with a new entry: its place (1 = top), its
// 12-byte name field as stored, the game's score, the webs it climbed and
// the file the table went to ("" when it could not be saved). Called by the
// name-entry screen right after saving.
void PlatTableEntrySaved(int rank, const char* nameField, int32_t score, int32_t webs, const char* tablePath);

// What a game chosen on the menu starts from besides its table and the
// random numbers (the platform knows where those stand): the values the
// game keeps from earlier frames and games, and the keys as they stand.
// Everything else a game reads is set by its new game.
struct PlatGameStart {
    uint32_t menuTick = 0;  // the tick of the menu frame that chose the game
    int32_t spiderAnimTick = 0;
    // The name keyboard: shiftOn, capsOn, keyColumn, keyRow, cursorSlideX, cursorSlideY.
    int32_t keyboard[6] = {};
    // upHeld, downHeld, leftHeld, rightHeld, aPressed, bPressed, startPressed, upReleased, downReleased.
    int32_t keys[9] = {};
};

// The menu chose PLAY GAME and is about to make the new game; the game's
// first frame is the next one. Called by the menu.
void PlatGameStarting(const PlatGameStart& start);

// A replay of a run that starts at a game: true once, after loading, with
// what that game started from (the platform has put the random numbers
// where they stood and the table is the run's).
bool PlatTakeGameStart(PlatGameStart& start);
