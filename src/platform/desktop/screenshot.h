// F12: the game's picture as a PNG file in the player's pictures folder.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// The text of the user-dirs.dirs file at path, read through the game's file
// reader: never blocking (a FIFO or device is refused), a link followed as
// the desktop's own tools do, at most 64 kB. "" when the file is missing or
// empty, or refused (said once on stderr, naming the file and the reason).
std::string ReadUserDirsFile(const std::string& path);

// XDG_PICTURES_DIR from the text of a user-dirs.dirs file, with $HOME
// replaced by home; "" when the file does not set it.
std::string PicturesDirFromUserDirs(const std::string& userDirs, const std::string& home);

// "pelkodog-YYYYMMDD-HHMMSS.png", with "-N" before ".png" for N of 2 or more.
std::string ScreenshotName(const std::tm& when, int number);

// The 176 x 220 RGB565 frame as 0xAARRGGBB pixels, each scale x scale.
std::vector<uint32_t> ScaleFrameToArgb(const uint16_t* frame, int scale);

// Puts png into folder under the first free name of pelkodog-STAMP.png,
// -2, ... -999 (stamp from when), through a temporary beside it, never
// replacing or writing through anything there; leaves nothing behind when
// it fails. Returns the line for stderr (without "pelkodog: "): where the
// picture went, or why it was not saved.
std::string StoreScreenshot(const std::string& folder, const std::tm& when, const std::vector<uint8_t>& png);

// The notice over the picture for a line of StoreScreenshot's (or another
// line about a screenshot): the file's name before its folder (a long folder
// is what a short notice cuts), the home folder as "~".
std::string ScreenshotNotice(const std::string& line);

// Saves the game's last picture at the window's whole scale (at least 2):
// copies it at once and writes it on a worker thread, which says on stderr,
// and in a notice over the picture, where it went.
void SdlSaveScreenshot();

// Waits (a few seconds at most) until the screenshots taken are written;
// runs by itself when the program ends.
void SdlFinishScreenshots();
