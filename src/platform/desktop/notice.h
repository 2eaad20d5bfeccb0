// Short notices over the picture (a screenshot saved, the sound turned off,
// a choice that could not be kept...): a line or three at the top of the
// window for about two seconds. They are drawn into a copy of what is
// shown, never into the game's frame, so no screenshot, hash or recording
// ever holds one.
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t kNoticeMs = 2000;
constexpr uint32_t kFirstStartHintMs = 5000;  // "F1: keys", at the first start

// Shows text from now for milliseconds, in place of any notice showing.
// Safe to call from any thread.
void SdlShowNotice(const std::string& text, uint32_t milliseconds = kNoticeMs);

// The text of the notice showing now ("" when none).
std::string SdlNoticeText();

// The picture to show for picture (176 x 220 RGB565): picture itself when
// no notice shows, else a copy of it with the notice drawn over it: at the
// top, or atFoot at the bottom, where it leaves the heading of the pause
// menu or the key overlay and the menu's items clear.
const uint16_t* SdlWithNotice(const uint16_t* picture, bool atFoot = false);

// Ends the notice showing now if its text is text (the first start's
// "F1: keys" once the keys are on the screen).
void SdlEndNotice(const std::string& text);

// True once after a notice's time ran out: the window still shows it until
// the next picture (the pause picture is drawn again for it).
bool SdlTakeNoticeEnded();

// path with the player's home folder written as "~", for a notice.
std::string ShortPath(const std::string& path);

// A line meant for stderr as a notice says it: capitalised, every path in it
// under the home folder short.
std::string NoticeOfLine(const std::string& line);

// Shows a fault line (PlatReport's) as a notice: set while the window exists.
void SdlShowReportNotice(const std::string& message);

// Draws text as a notice into picture (176 x 220 RGB565), in a band at the
// top or atFoot at the bottom.
void DrawNotice(uint16_t* picture, const std::string& text, bool atFoot = false);

// The first start's hint.
constexpr const char* kFirstStartHint = "F1: keys";
