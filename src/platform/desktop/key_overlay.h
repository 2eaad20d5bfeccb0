// The key overlay (F1, and Keys in the pause menu): every handset key with
// the keyboard keys and gamepad buttons bound to it now, what the keys do,
// and the desktop's own keys, drawn over the dimmed frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/sdl_keymap.h"

// One line of the overlay: up to three columns, or a whole-width text.
struct KeyOverlayLine {
    enum Kind { kTitle, kHeading, kKey, kNote, kCommand, kFooter, kGap } kind;
    std::string first;   // the handset key, or the desktop's key
    std::string second;  // the keyboard keys, or what the desktop's key does
    std::string third;   // the gamepad's buttons
};

// The lines for the keys bound in table, keyboard names as SDL gives them.
std::vector<KeyOverlayLine> KeyOverlayLines(const KeyBindingTable& table);

// The keyboard keys bound to handsetKey in table, as "X, Escape"
// ("none" when no key is bound).
std::string BoundKeyNames(const KeyBindingTable& table, int handsetKey);

// Draws the overlay over frame (176 x 220 RGB565) into picture; frame is
// left as it is.
void DrawKeyOverlay(const uint16_t* frame, uint16_t* picture, const KeyBindingTable& table);
