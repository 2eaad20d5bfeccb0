// The direct display and the keys: the frame's way to the screen and the
// handset's key codes.
#pragma once

#include <array>
#include <cstdint>

#include "platform/plat_window.h"

// The handset's picture: 176 x 220 pixels of RGB565, row after row.
constexpr int kPictureWidth = 176;
constexpr int kPictureHeight = 220;
constexpr int kPicturePixels = kPictureWidth * kPictureHeight;

// The handset's key codes in the default key list.
constexpr int16_t kKeyCodeUp = 0x26;
constexpr int16_t kKeyCodeDown = 0x28;
constexpr int16_t kKeyCodeLeft = 0x25;
constexpr int16_t kKeyCodeRight = 0x27;
constexpr int16_t kKeyCodeA = 0xC1;
constexpr int16_t kKeyCodeB = 0xC2;
constexpr int16_t kKeyCodeC = 0xC3;
constexpr int16_t kKeyCodeStart = 0x0D;

// The eight codes in the order of the default key list (Up, Down, Left,
// Right, A, B, C, Start), and the names key scripts and settings give them.
constexpr std::array<int16_t, 8> kDefaultKeyCodes = {kKeyCodeUp, kKeyCodeDown, kKeyCodeLeft, kKeyCodeRight,
                                                     kKeyCodeA,  kKeyCodeB,    kKeyCodeC,    kKeyCodeStart};
constexpr std::array<const char*, 8> kDefaultKeyNames = {"up", "down", "left", "right", "a", "b", "c", "start"};

constexpr uint32_t kDisplayFullScreen = 1;
constexpr int kNormalKeys = 2;  // the key list of the portrait orientation

// One key of the list: its code and where it sits on the device.
struct PlatKeyEntry {
    int16_t code;
    int32_t x;
    int32_t y;
};

// Up, Down, Left, Right, A, B, C, Start, in that order.
struct PlatKeyList {
    PlatKeyEntry entries[8];
};

struct PlatDisplayProperties {
    uint32_t width;
    uint32_t height;
    int32_t xPitch;  // bytes from one display pixel to the next to its right
    int32_t yPitch;  // bytes from one display pixel to the one below it
    uint32_t bitsPerPixel;
    uint32_t format;
};

// Opens the display for the window; 0 on failure.
int PlatOpenDisplay(PlatWindow window, uint32_t flags);

// Closes the display; 0 on failure.
int PlatCloseDisplay();

// Opens the keys, so that they reach the window as key messages; 0 on failure.
int PlatOpenInput();

// The default key list for the given orientation.
PlatKeyList PlatGetDefaultKeys(int option);

// The layout of display memory.
PlatDisplayProperties PlatGetDisplayProperties();

// Opens display memory for drawing and returns where drawing starts.
void* PlatBeginDraw();

// Puts what was drawn on the screen; 0 on failure.
int PlatEndDraw();

// Whether anything looks at the picture of the frame about to run: false
// only while a check replays a run between the frames it compares. Such a
// frame is played but neither drawn nor copied to display memory.
bool PlatPictureWanted();
