// F12: the game's picture as a PNG file in the player's pictures folder.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// XDG_PICTURES_DIR from the text of a user-dirs.dirs file, with $HOME
// replaced by home; "" when the file does not set it.
std::string PicturesDirFromUserDirs(const std::string& userDirs, const std::string& home);

// "pelkodog-YYYYMMDD-HHMMSS.png", with "-N" before ".png" for N of 2 or more.
std::string ScreenshotName(const std::tm& when, int number);

// The 176 x 220 RGB565 frame as 0xAARRGGBB pixels, each scale x scale.
std::vector<uint32_t> ScaleFrameToArgb(const uint16_t* frame, int scale);

// Saves the game's last picture at the window's whole scale (at least 2) and
// says on stderr where it went.
void SdlSaveScreenshot();
