// The look at a Wayland display before SDL starts on it, and what the game
// does with what it finds: SDL 2.26 cannot live on every compositor (no seat
// ends it with a crash inside its start-up), and the way the window gets its
// frame depends on what the compositor offers.
#pragma once

#include <string>

// What a Wayland display offers, as its globals tell.
struct WaylandOffer {
    bool reached = false;       // a compositor answered on the socket
    bool compositor = false;    // wl_compositor: surfaces at all
    bool shell = false;         // xdg_wm_base: windows with a title and a close request
    bool seat = false;          // wl_seat: where keyboards, pointers and touch come from
    bool keyboard = false;      // the seat has a keyboard now (one may join later)
    bool serverFrames = false;  // zxdg_decoration_manager_v1: the compositor draws the frame
};

enum WaylandPath {
    kWaylandAsIs,      // not the game's business: SDL chooses (no Wayland, or not asked for)
    kWaylandPlay,      // play on Wayland
    kWaylandUseX11,    // Wayland cannot be used; the X display is there too
    kWaylandUnusable,  // Wayland cannot be used and nothing else is there
};

struct WaylandChoice {
    WaylandPath path = kWaylandAsIs;
    bool compositorFrames = false;  // keep SDL away from libdecor: the compositor's frame
    std::string line;               // what the player is told, or empty
};

// The way to go for the display named name (the socket) with offer, when X
// display xDisplay (empty for none) is there too.
WaylandChoice ChooseWaylandPath(const WaylandOffer& offer, const std::string& name, const std::string& xDisplay);

// Looks at the Wayland display SDL is about to use, when it is about to use
// one, and sets SDL's hints for what it found. False (with the one line said
// on stderr) when the game cannot play on any display.
bool SdlPrepareWayland();

// How many keyboards SDL has been given on Wayland so far, through the
// game's wrapper of their handlers (sdl_wayland_keyboard.cpp).
int SdlWaylandKeyboardsWrapped();
