// Where a game chosen on the menu starts from: handed to the platform as the
// game is chosen (a kept run starts at the game's first frame), and taken
// back from it by a replay of such a run, which then plays on from there.
#pragma once

// Tells the platform what the game about to be made starts from. Called by
// the menu right before its NewGame.
void NoteGameStart();

// A replay of a run that starts at a game: puts the game where that one
// started (the values it kept, the keys, a new game made at the menu's
// tick) and selects play. False, with nothing changed, for any other start.
bool StartRecordedGame();
