// What the handset's keys do, in words a player reads: the lines of the key
// overlay, and a short label for each key on each screen (for on-screen
// buttons). Shared by every backend that shows the keys.
#pragma once

struct KeyHelpLine {
    const char* text;  // at most 29 letters: one line of the overlay font across the picture
};

// What the keys do, one line each.
inline constexpr KeyHelpLine kKeyHelp[] = {
    {"Left, Right: turn the dog"},
    {"Start: choose; type the key"},
    {"A: back; A or B: keep name"},
    {"Name: type on the keyboard"},
};

// The handset keys by index, in the order of the handset's key list.
enum KeyHelpKey { kHelpUp, kHelpDown, kHelpLeft, kHelpRight, kHelpA, kHelpB, kHelpC, kHelpStart, kHelpKeyCount };

// A label of at most 6 letters for what key does on screen (the game's
// screen numbers: 0 play, 1 high scores, 2 main menu, 3 new high score,
// 4 help); "" where the key does nothing there.
const char* KeyLabel(int screen, int key);
