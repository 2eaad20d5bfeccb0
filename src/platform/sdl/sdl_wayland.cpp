// The look at a Wayland display before SDL starts on it.
//
// SDL 2.26 takes a seat for granted: on a compositor that offers none (weston's
// headless backend) its start-up writes through a null pointer and the game
// dies of SIGSEGV before it could say a word. So the game asks the compositor
// first, over a connection of its own, what it offers, and plays elsewhere or
// ends with its line where SDL could not live.
//
// The frame: where the compositor offers to draw it (xdg-decoration), SDL is
// kept away from libdecor. Asked to decorate itself there (cage does, being a
// kiosk), SDL would drop its window and make it anew through libdecor, and
// cage never shows the second one: the screen stayed black. Elsewhere
// (weston, GNOME) libdecor and its plugin draw the title bar.
//
// libwayland-client is opened here, not linked: the game also runs where it
// is missing.
#include "platform/sdl/sdl_wayland.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "platform/plat_report.h"

namespace {

// libwayland-client's own types, seen from outside.
struct wl_proxy;
struct wl_display;
struct wl_interface {
    const char* name;
    int version;
};

struct WaylandCalls {
    wl_display* (*connect)(const char*);
    void (*disconnect)(wl_display*);
    int (*roundtrip)(wl_display*);
    wl_proxy* (*marshalConstructor)(wl_proxy*, uint32_t, const wl_interface*, ...);
    wl_proxy* (*marshalConstructorVersioned)(wl_proxy*, uint32_t, const wl_interface*, uint32_t, ...);
    int (*addListener)(wl_proxy*, void (**)(void), void*);
    const wl_interface* registryInterface;
    const wl_interface* seatInterface;
};

bool FindCalls(void* library, WaylandCalls* calls)
{
    calls->connect = reinterpret_cast<wl_display* (*)(const char*)>(dlsym(library, "wl_display_connect"));
    calls->disconnect = reinterpret_cast<void (*)(wl_display*)>(dlsym(library, "wl_display_disconnect"));
    calls->roundtrip = reinterpret_cast<int (*)(wl_display*)>(dlsym(library, "wl_display_roundtrip"));
    calls->marshalConstructor = reinterpret_cast<wl_proxy* (*)(wl_proxy*, uint32_t, const wl_interface*, ...)>(
        dlsym(library, "wl_proxy_marshal_constructor"));
    calls->marshalConstructorVersioned =
        reinterpret_cast<wl_proxy* (*)(wl_proxy*, uint32_t, const wl_interface*, uint32_t, ...)>(
            dlsym(library, "wl_proxy_marshal_constructor_versioned"));
    // The library's own, not the game's wrapper of SDL's keyboards.
    calls->addListener =
        reinterpret_cast<int (*)(wl_proxy*, void (**)(void), void*)>(dlsym(library, "wl_proxy_add_listener"));
    calls->registryInterface = static_cast<const wl_interface*>(dlsym(library, "wl_registry_interface"));
    calls->seatInterface = static_cast<const wl_interface*>(dlsym(library, "wl_seat_interface"));
    return calls->connect != nullptr && calls->disconnect != nullptr && calls->roundtrip != nullptr &&
           calls->marshalConstructor != nullptr && calls->marshalConstructorVersioned != nullptr &&
           calls->addListener != nullptr && calls->registryInterface != nullptr && calls->seatInterface != nullptr;
}

struct Look {
    WaylandOffer offer;
    uint32_t seatName = 0;
};

void OnGlobal(void* data, wl_proxy*, uint32_t name, const char* interface, uint32_t)
{
    Look* look = static_cast<Look*>(data);
    if (std::strcmp(interface, "wl_compositor") == 0) look->offer.compositor = true;
    if (std::strcmp(interface, "xdg_wm_base") == 0) look->offer.shell = true;
    if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) look->offer.serverFrames = true;
    if (std::strcmp(interface, "wl_seat") == 0 && !look->offer.seat) {
        look->offer.seat = true;
        look->seatName = name;
    }
}

void OnGlobalRemove(void*, wl_proxy*, uint32_t) {}

constexpr uint32_t kSeatKeyboard = 2;  // wl_seat.capabilities: keyboard

void OnSeatCapabilities(void* data, wl_proxy*, uint32_t capabilities)
{
    static_cast<Look*>(data)->offer.keyboard = (capabilities & kSeatKeyboard) != 0;
}

// What the compositor on the display SDL would reach offers.
WaylandOffer LookAtDisplay()
{
    Look look;
    void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return look.offer;
    WaylandCalls calls{};
    wl_display* display = FindCalls(library, &calls) ? calls.connect(nullptr) : nullptr;
    if (display != nullptr) {
        look.offer.reached = true;
        wl_proxy* registry = calls.marshalConstructor(reinterpret_cast<wl_proxy*>(display), 1 /* get_registry */,
                                                      calls.registryInterface, nullptr);
        static void (*registryListener[])(void) = {reinterpret_cast<void (*)(void)>(OnGlobal),
                                                   reinterpret_cast<void (*)(void)>(OnGlobalRemove)};
        if (registry != nullptr && calls.addListener(registry, registryListener, &look) == 0 &&
            calls.roundtrip(display) >= 0 && look.offer.seat) {
            // Version 1 of the seat: its capabilities and nothing else.
            wl_proxy* seat = calls.marshalConstructorVersioned(registry, 0 /* bind */, calls.seatInterface, 1,
                                                               look.seatName, calls.seatInterface->name, 1, nullptr);
            static void (*seatListener[])(void) = {reinterpret_cast<void (*)(void)>(OnSeatCapabilities)};
            if (seat != nullptr && calls.addListener(seat, seatListener, &look) == 0) calls.roundtrip(display);
        }
        calls.disconnect(display);  // and every object made on it
    }
    dlclose(library);
    return look.offer;
}

// Where SDL, as the environment leaves it, goes.
enum SdlHeading {
    kHeadsElsewhere,   // a driver named, not Wayland's; or a socket handed over
    kHeadsForWayland,  // Wayland's asked for by name, or no X display named
    kWaylandIfXFails,  // X11 first (SDL 2.26's order), Wayland if X cannot be reached
};

SdlHeading WhereSdlHeads()
{
    // A socket handed over can be connected once only: SDL's.
    if (std::getenv("WAYLAND_SOCKET") != nullptr) return kHeadsElsewhere;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && driver[0] != '\0')
        return SDL_strcasecmp(driver, "wayland") == 0 ? kHeadsForWayland : kHeadsElsewhere;
    const char* x = std::getenv("DISPLAY");
    if (x == nullptr || x[0] == '\0') return kHeadsForWayland;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland != nullptr && wayland[0] != '\0' ? kWaylandIfXFails : kHeadsElsewhere;
}

}  // namespace

WaylandChoice ChooseWaylandPath(const WaylandOffer& offer, const std::string& name, const std::string& xDisplay)
{
    WaylandChoice choice;
    if (!offer.reached) return choice;
    const char* lack = nullptr;
    if (!offer.compositor || !offer.shell)
        lack = "offers no desktop windows (no xdg shell)";
    else if (!offer.seat)
        lack = "has no seat: no keyboard or controller can reach a window there";
    if (lack == nullptr) {
        choice.path = kWaylandPlay;
        choice.compositorFrames = offer.serverFrames;
        return choice;
    }
    const std::string display = "the Wayland display " + (name.empty() ? std::string("wayland-0") : name);
    if (!xDisplay.empty()) {
        choice.path = kWaylandUseX11;
        choice.line = display + " " + lack + "; playing on the X display " + xDisplay + " instead";
    } else {
        choice.path = kWaylandUnusable;
        choice.line = display + " " + lack + "; the game cannot play there";
    }
    return choice;
}

bool SdlPrepareWayland()
{
    const SdlHeading heading = WhereSdlHeads();
    if (heading == kHeadsElsewhere) return true;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const char* x = std::getenv("DISPLAY");
    const WaylandChoice choice = ChooseWaylandPath(LookAtDisplay(), name != nullptr ? name : "", x != nullptr ? x : "");
    if (heading == kWaylandIfXFails) {
        // SDL goes to X anyway; only an X that fails must not lead it on to
        // a Wayland display it cannot live on.
        if (choice.path == kWaylandUseX11) SDL_setenv("SDL_VIDEODRIVER", "x11", 1);
        if (choice.path == kWaylandPlay && choice.compositorFrames)
            SDL_setenv("SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR", "0", 0);
        return true;
    }
    if (!choice.line.empty()) PlatReport(choice.line);
    switch (choice.path) {
    case kWaylandAsIs: return true;
    case kWaylandUnusable: return false;
    case kWaylandUseX11: SDL_setenv("SDL_VIDEODRIVER", "x11", 1); return true;
    case kWaylandPlay: break;
    }
    // The player's own setting wins.
    if (choice.compositorFrames) SDL_setenv("SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR", "0", 0);
    return true;
}
