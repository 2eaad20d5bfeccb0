// Kept runs: the game tells the platform when a finished game has entered
// the table, so that the platform can keep the recording that proves it.
#pragma once

#include <cstdint>

// The table has just been saved with a new entry: its place (1 = top), its
// 12-byte name field as stored, the game's score, the webs it climbed and
// the file the table went to ("" when it could not be saved). Called by the
// name-entry screen right after saving.
void PlatTableEntrySaved(int rank, const char* nameField, int32_t score, int32_t webs, const char* tablePath);
