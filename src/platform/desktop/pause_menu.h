// The pause menu: P (or Pause, or the window losing the focus) opens it over
// the dimmed frame. Resume, Sound, Full screen, Scale, Pause on focus loss,
// Keys (the key overlay) and Quit, chosen with the handset's keys (keyboard
// or gamepad) or the mouse. What the player changes here is kept across
// runs (choices).
#pragma once

#include <cstdint>
#include <string>

#include "platform/desktop/keys_page.h"

enum PauseMenuItem {
    kMenuResume,
    kMenuSound,
    kMenuFullScreen,
    kMenuScale,
    kMenuPauseOnFocusLoss,
    kMenuKeys,
    kMenuQuit,
    kMenuItemCount
};

// What the player does to the menu.
enum PauseMenuInput { kInputUp, kInputDown, kInputLeft, kInputRight, kInputChoose, kInputBack, kInputKeys };

// What the menu then asks the desktop to do.
enum PauseMenuAction {
    kActionNone,
    kActionRedraw,  // only the picture changed
    kActionResume,
    kActionToggleSound,
    kActionToggleFullScreen,
    kActionScaleDown,
    kActionScaleUp,  // from the largest scale: back to 1
    kActionTogglePauseOnFocusLoss,
    kActionQuit,
    kActionWaitForBinding,   // the Keys page waits for the key or button of its row
    kActionRestoreBindings,  // the Keys page's Defaults
};

struct PauseMenuState {
    int selected = kMenuResume;
    bool showingKeys = false;
    bool keysFromMenu = false;     // closing the key overlay goes back to the menu, else resumes
    bool showingKeysPage = false;  // the Keys page, where every key is bound anew
    KeysPageState keysPage;
};

// The values the menu shows.
struct PauseMenuValues {
    bool soundOn = true;
    bool fullScreen = false;
    int scale = 1;
    bool pauseOnFocusLoss = true;
};

// One input: moves the highlight, opens or closes the key overlay, or names
// what is to be done. Up and Down wrap around; Left and Right change the
// highlighted value; Back resumes (or leaves the key overlay).
PauseMenuAction StepPauseMenu(PauseMenuState* state, PauseMenuInput input);

// True for the inputs a held key repeats (Up and Down: the highlight).
bool PauseMenuInputRepeats(PauseMenuInput input);

// The input a handset key code stands for in the menu, or -1.
int PauseMenuInputOfCode(int16_t code);

// The text of item as the menu shows it.
std::string PauseMenuItemText(int item, const PauseMenuValues& values);

// The item under picture point (x, y), or -1.
int PauseMenuItemAt(int x, int y);

// While the Keys page waits for a key or a button: what one pressed does
// (Escape cancels), the page's own state and the bindings changed as the
// page's rules say. True when the bindings changed. The running menu hands
// the keyboard's and the pad's presses here, and a test can too.
bool KeysPageTakeKey(SDL_Keycode key);
bool KeysPageTakeButton(int button);

// Draws the menu over frame (176 x 220 RGB565) into picture.
void DrawPauseMenu(const uint16_t* frame, uint16_t* picture, const PauseMenuState& state,
                   const PauseMenuValues& values);

// --- the running game ----------------------------------------------------

// The menu as it is now (reset to Resume by every new pause).
PauseMenuState& SdlPauseMenu();

// A handset key pressed while paused (keyboard or gamepad); repeat for the
// keyboard's repeats of a held key, which only move the highlight.
void SdlPauseMenuKey(int16_t code, bool repeat);

// F1: the key overlay, pausing the game first when it runs.
void SdlShowKeyOverlay();

// The mouse while paused, at window point (x, y); clicked for a left
// button press.
void SdlPauseMenuMouse(int x, int y, bool clicked);

// The pause ends (or the window goes) while the Keys page waits: the wait
// ends, and the keys go their usual way again.
void SdlEndKeysPageWait();

// Draws the pause picture as the menu stands now into picture.
void DrawPausePicture(const uint16_t* frame, uint16_t* picture);
