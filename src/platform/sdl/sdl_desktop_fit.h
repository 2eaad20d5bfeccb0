// The window on the desktop: its scale, its size, the usable area and full
// screen.
#pragma once

// The whole scale the window opens at: wanted (0: the largest that fits),
// but never larger than the desktop shows, which is said on stderr.
int SdlWindowScale(int wanted);

// The largest whole scale at which the picture and reserve pixels more of
// height fit usableWidth x usableHeight (at least 1).
int SdlFittingScale(int usableWidth, int usableHeight, int reserve);

// Full screen (F11, Alt+Enter, --fullscreen): the desktop's own, or where
// nothing grants it (X with no window manager) the window covering the
// desktop. SdlForgetFullScreen: the window is gone.
bool SdlFullScreen();
void SdlSetFullScreen(bool full);
void SdlForgetFullScreen();

// The window's size in its own points; false (and 0 x 0) without a window.
bool SdlWindowSize(int* width, int* height);
// Gives the window this size (nothing without a window).
void SdlSetWindowSize(int width, int height);
// The usable area of the display the window is on (the first display
// without a window); false when the desktop does not say.
bool SdlUsableArea(int* width, int* height);
