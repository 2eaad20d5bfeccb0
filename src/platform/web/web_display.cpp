// The direct display in the web page: the game's frame goes into memory of
// our own (176 x 220 RGB565, rows one after another) and from there, at each
// presentation, onto the page's 176 x 220 canvas, which the page scales by a
// whole number with CSS. The canvas's RGBA pixels are made here, in compiled
// code, and handed to the page as they lie in memory: the page's script has
// nothing to convert (which, before its code warms up, cost it milliseconds
// a frame at the start).
#include <emscripten.h>

#include <array>

#include "platform/common/frame_hash.h"
#include "platform/common/recording.h"
#include "platform/platform.h"
#include "platform/web/web_backend.h"

namespace {

constexpr int kDisplayRowBytes = kPictureWidth * 2;

std::array<uint16_t, kPictureWidth * kPictureHeight> displayPixels;
// What the canvas shows now: a frame the same as it is not put there again,
// which spares the browser the picture's conversion, upload and compositing.
std::array<uint16_t, kPictureWidth * kPictureHeight> canvasPixels;
// The canvas's picture, a pixel's R, G, B and A bytes one after another.
std::array<uint32_t, kPictureWidth * kPictureHeight> canvasRgba;
bool canvasKnown = false;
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
    canvasKnown = false;
}

namespace {

// An RGB565 value as the canvas's bytes (little-endian: R first, A last),
// each channel widened by repeating its top bits.
uint32_t CanvasPixel(uint32_t p)
{
    const uint32_t r = (p >> 11) & 31;
    const uint32_t g = (p >> 5) & 63;
    const uint32_t b = p & 31;
    return 0xFF000000u | (b << 3 | b >> 2) << 16 | (g << 2 | g >> 4) << 8 | (r << 3 | r >> 2);
}

// Each RGB565 value's canvas pixel, worked out once: a frame is then one
// look-up a pixel.
std::array<uint32_t, 65536> canvasColour;
bool canvasColourMade = false;

void PresentOnCanvas()
{
    if (canvasKnown && canvasPixels == displayPixels) return;
    if (!canvasColourMade) {
        for (uint32_t p = 0; p < canvasColour.size(); ++p) canvasColour[p] = CanvasPixel(p);
        canvasColourMade = true;
    }
    for (size_t i = 0; i < displayPixels.size(); ++i) canvasRgba[i] = canvasColour[displayPixels[i]];
    web_present(reinterpret_cast<uint8_t*>(canvasRgba.data()), kPictureWidth, kPictureHeight);
    canvasPixels = displayPixels;
    canvasKnown = true;
}

}  // namespace

int PlatOpenDisplay(PlatWindow, uint32_t)
{
    displayPixels.fill(0);
    canvasKnown = false;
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
    if (WebTurnDue() || PlatQuitPending()) PresentOnCanvas();
    if (presentation >= kFirstFramePresentation) web_frame_shown(frame, PlatGetTickCount());
    if (WebReplaying()) WebReplayPresented(presentation, displayPixels.data());
    return 1;
}
