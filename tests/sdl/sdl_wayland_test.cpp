// The way the game takes on a Wayland display, by what the compositor
// offers, and the whole scale that fits the desktop with the window's frame.
#include <gtest/gtest.h>

#include "platform/sdl/sdl_desktop_fit.h"
#include "platform/sdl/sdl_wayland.h"

namespace {

WaylandOffer Offer(bool shell, bool seat, bool serverFrames)
{
    WaylandOffer offer;
    offer.reached = true;
    offer.compositor = true;
    offer.shell = shell;
    offer.seat = seat;
    offer.keyboard = seat;
    offer.serverFrames = serverFrames;
    return offer;
}

TEST(WaylandPathTest, WhatTheCompositorOffersDecidesTheWay)
{
    struct Case {
        const char* what;
        WaylandOffer offer;
        const char* xDisplay;
        WaylandPath path;
        bool compositorFrames;
        const char* line;
    };
    const Case cases[] = {
        {"nothing answered: SDL's own choice", WaylandOffer{}, "", kWaylandAsIs, false, ""},
        {"sway, cage: the compositor's frame", Offer(true, true, true), "", kWaylandPlay, true, ""},
        {"weston, GNOME: libdecor's frame", Offer(true, true, false), ":0", kWaylandPlay, false, ""},
        {"weston's headless backend: no seat, nothing else", Offer(true, false, false), "", kWaylandUnusable, false,
         "the Wayland display wayland-1 has no seat: no keyboard or controller can reach a window there; the game "
         "cannot play there"},
        {"no seat, an X display too", Offer(true, false, false), ":5", kWaylandUseX11, false,
         "the Wayland display wayland-1 has no seat: no keyboard or controller can reach a window there; playing on "
         "the X display :5 instead"},
        {"no shell", Offer(false, true, true), "", kWaylandUnusable, false,
         "the Wayland display wayland-1 offers no desktop windows (no xdg shell); the game cannot play there"},
    };
    for (const Case& c : cases) {
        const WaylandChoice choice = ChooseWaylandPath(c.offer, "wayland-1", c.xDisplay);
        EXPECT_EQ(choice.path, c.path) << c.what;
        EXPECT_EQ(choice.compositorFrames, c.compositorFrames) << c.what;
        EXPECT_EQ(choice.line, c.line) << c.what;
    }
    // A seat that has no keyboard yet: one may join, and controllers work.
    WaylandOffer noKeyboard = Offer(true, true, true);
    noKeyboard.keyboard = false;
    EXPECT_EQ(ChooseWaylandPath(noKeyboard, "", "").path, kWaylandPlay);
    EXPECT_NE(ChooseWaylandPath(Offer(true, false, false), "", "").line.find("wayland-0"), std::string::npos);
}

TEST(WindowFitTest, TheScaleLeavesRoomForTheFrame)
{
    struct Case {
        int width, height, reserve, scale;
    };
    const Case cases[] = {
        {1200, 900, 64, 3},   // weston: a 900 px output, its 32 px panel and a title bar
        {1200, 900, 0, 4},    // the same without them would not fit: 880 + 64 > 900
        {1280, 1024, 64, 4},  // sway's output
        {1024, 768, 32, 3},   // Xvfb with a window manager's title bar
        {1920, 1048, 32, 4},  // a full-HD work area less a panel
        {176, 220, 32, 1},    // never below 1
        {100, 100, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SdlFittingScale(c.width, c.height, c.reserve), c.scale)
            << c.width << " x " << c.height << " less " << c.reserve;
}

}  // namespace
