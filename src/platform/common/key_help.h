// What the handset's keys do, in words a player reads: the lines of the key
// overlay. Shared by every backend that shows the keys.
#pragma once

struct KeyHelpLine {
    const char* text;  // at most 29 letters: one line of the overlay font across the picture
};

// What the keys do, one line each.
inline constexpr KeyHelpLine kKeyHelp[] = {
    {"Left, Right: turn the dog;"}, {"it waits at each row's end"}, {"Start: choose, or type a key"},
    {"A: back. A or B: keep name"}, {"Name: type on the keyboard"},
};
