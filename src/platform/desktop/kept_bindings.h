// The bindings of the pause menu's Keys page as choices.ini keeps them: a
// [keys] section with each action's keyboard keys (SDL's key names, as in
// pelkodog.conf) and a [buttons] section with its controller buttons (SDL's
// button names), one line an action, "-" for none.
#pragma once

#include <string>

#include "platform/desktop/options.h"
#include "platform/sdl/sdl_keymap.h"

// An action's name in the file: up, down, left, right, a, b, c, start,
// pause, fullscreen, screenshot, keys, mute.
const char* BindingFileName(int action);

// The two sections for table, every action in them.
std::string FormatBindings(const KeyBindingTable& table);

// One line of the file: true when it is a line of the two sections and
// names an action, which then has the line's keys or buttons in *table
// (names it does not know are passed over).
bool ParseBindingLine(const char* section, const char* name, const char* value, KeyBindingTable* table);

// The settings file wins: a key it binds to one of its actions is taken from
// every action it does not fix.
void SettleFixedBindings(DesktopOptions* options);
