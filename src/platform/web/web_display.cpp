// The direct display in the web page: the game's frame goes into memory of
// our own (176 x 220 RGB565, rows one after another) and from there, at each
// presentation, onto the page's 176 x 220 canvas, which the page scales by a
// whole number with CSS.
#include <emscripten.h>

#include <array>

#include "platform/common/frame_hash.h"
#include "platform/common/recording.h"
#include "platform/platform.h"
#include "platform/web/web_backend.h"

namespace {

constexpr int kDisplayRowBytes = kPictureWidth * 2;

std::array<uint16_t, kPictureWidth * kPictureHeight> displayPixels;
bool displayOpen = false;
int presentations = 0;

}  // namespace

// The hash of the frame last shown, for the page's window.pelko.hash: made
// only when asked for, in the replay's format (1 when none plays).
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t WebShownFrameHash()
{
    return HashFrameFor(WebReplaying() ? WebReplayFormat() : kRecordingFormatFnv, displayPixels.data());
}

void WebResetPresentations()
{
    presentations = 0;
}

int PlatOpenDisplay(PlatWindow, uint32_t)
{
    displayPixels.fill(0);
    displayOpen = true;
    return 1;
}

int PlatCloseDisplay()
{
    const bool wasOpen = displayOpen;
    displayOpen = false;
    return wasOpen ? 1 : 0;
}

bool PlatPictureWanted()
{
    return true;  // the canvas shows every frame
}

PlatDisplayProperties PlatGetDisplayProperties()
{
    return PlatDisplayProperties{kPictureWidth, kPictureHeight, 2, kDisplayRowBytes, 16, 0};
}

void* PlatBeginDraw()
{
    return displayPixels.data();
}

int PlatEndDraw()
{
    const int presentation = presentations++;
    WebNotePresentation();
    if (!displayOpen) return 0;
    WebKeepHighScores();
    WebRunsPresented(displayPixels.data());
    const int frame = static_cast<int>(FrameOfPresentation(presentation));
    if (presentation >= kFirstFramePresentation) WebWatchFrameDue(frame);
    // A fast replay draws only the frames the browser will show.
    if (WebTurnDue() || PlatQuitPending()) web_present(displayPixels.data(), kPictureWidth, kPictureHeight);
    if (presentation >= kFirstFramePresentation) web_frame_shown(frame, PlatGetTickCount());
    if (WebReplaying()) WebReplayPresented(presentation, displayPixels.data());
    return 1;
}
