// A small X11 tool for the desktop tests, built by the test scripts with
// g++ -lX11: finds the top-level windows with a given title and reports or
// closes them the way a window manager's close button does.
//   x_window count TITLE      prints how many windows have that title
//   x_window wait TITLE SECS  waits until one exists; exit 1 on timeout
//   x_window geometry TITLE   prints WIDTHxHEIGHT+X+Y of the first one
//   x_window class TITLE      prints its WM_CLASS as "name,class"
//   x_window close TITLE      sends it WM_DELETE_WINDOW; exit 1 when none
//   x_window press TITLE KEYSYM    sends it a press of that key (an X
//                                  keysym name such as Return or Down)
//   x_window release TITLE KEYSYM  sends it a release of that key
//   x_window key TITLE KEYSYM      a press, 100 ms, a release (a test that
//                                  watches the frame log sends press and
//                                  release itself, a frame or more apart)
// A window that goes away while the tool looks at it counts as not there,
// and the display is retried for a few seconds before the tool gives up.
//   x_window unfocus TITLE    takes the keyboard focus from it (to the root
//                             window), as clicking another window would
//   x_window minsize TITLE    prints the smallest size it asks the window
//                             manager for, as WIDTHxHEIGHT (0x0: none)
//   x_window panel TITLE HEIGHT  maps a dock of that title across the top of
//                             the screen, HEIGHT pixels high, that keeps the
//                             space from other windows (_NET_WM_STRUT_PARTIAL),
//                             as a desktop's panel does; runs until killed
//   x_window drag-from-gone TITLE  moves a drag over it on behalf of a drag
//                             source window that is already gone (made and
//                             destroyed here), as a dying file manager
//                             would: the window's answer meets no window
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Windows come and go while the tool walks the tree (a copy of the game
// starting or ending): an error about a window that no longer exists only
// means that window is not there. Xlib's default handler would end the tool.
int IgnoreVanishedWindows(Display*, XErrorEvent* error)
{
    if (error->error_code == BadWindow || error->error_code == BadDrawable || error->error_code == BadMatch) return 0;
    char text[128];
    XGetErrorText(error->display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "x_window: X error: %s\n", text);
    return 0;
}

// Opens the display, retrying for up to five seconds: a server under load
// may take a moment to accept a new client.
Display* OpenDisplay()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        Display* display = XOpenDisplay(nullptr);
        if (display != nullptr) return display;
        usleep(50000);
    }
    return nullptr;
}

void FindTitled(Display* display, Window window, const char* title, std::vector<Window>* found)
{
    char* name = nullptr;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
        if (std::strcmp(name, title) == 0) found->push_back(window);
        XFree(name);
    }
    Window root;
    Window parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) FindTitled(display, children[i], title, found);
    if (children != nullptr) XFree(children);
}

std::vector<Window> Titled(Display* display, const char* title)
{
    std::vector<Window> found;
    FindTitled(display, DefaultRootWindow(display), title, &found);
    return found;
}

// A window that goes away while the tree is walked (SDL makes and drops a
// probe window at start-up) answers with BadWindow: not a reason to end.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: x_window count|wait|geometry|class|close|press|release|key|unfocus|minsize|panel|drag-from-gone "
            "TITLE [SECS|KEYSYM|HEIGHT]\n");
        return 2;
    }
    const std::string command = argv[1];
    const char* title = argv[2];
    XSetErrorHandler(IgnoreVanishedWindows);
    Display* display = OpenDisplay();
    if (display == nullptr) {
        std::fprintf(stderr, "x_window: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreXError);
    int result = 0;
    std::vector<Window> windows = Titled(display, title);
    if (command == "panel" && argc > 3) {
        const int height = std::atoi(argv[3]);
        const int width = DisplayWidth(display, DefaultScreen(display));
        const Window panel =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0x404040);
        XStoreName(display, panel, title);
        // Where it is, not where a window manager would place it.
        XSizeHints place{};
        place.flags = USPosition | PPosition;
        XSetWMNormalHints(display, panel, &place);
        const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
        const Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
        XChangeProperty(display, panel, type, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&dock), 1);
        // left, right, top, bottom, then the start and end of each along its edge
        const long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0};
        XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
        XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(strut), 4);
        XMapWindow(display, panel);
        XSync(display, False);
        for (;;) pause();
    } else if (command == "count") {
        std::printf("%zu\n", windows.size());
    } else if (command == "wait") {
        const double seconds = argc > 3 ? std::atof(argv[3]) : 10.0;
        for (int waited = 0; windows.empty() && waited < seconds * 20; ++waited) {
            usleep(50000);
            windows = Titled(display, title);
        }
        result = windows.empty() ? 1 : 0;
    } else if (windows.empty()) {
        std::fprintf(stderr, "x_window: no window titled \"%s\"\n", title);
        result = 1;
    } else if (command == "geometry") {
        XWindowAttributes attributes{};
        int x = 0;
        int y = 0;
        Window child;
        if (XGetWindowAttributes(display, windows[0], &attributes) != 0 &&
            XTranslateCoordinates(display, windows[0], DefaultRootWindow(display), 0, 0, &x, &y, &child) != 0) {
            std::printf("%dx%d+%d+%d\n", attributes.width, attributes.height, x, y);
        } else {
            result = 1;
        }
    } else if (command == "class") {
        XClassHint hint{};
        if (XGetClassHint(display, windows[0], &hint)) {
            std::printf("%s,%s\n", hint.res_name, hint.res_class);
            XFree(hint.res_name);
            XFree(hint.res_class);
        } else {
            result = 1;
        }
    } else if (command == "close") {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = windows[0];
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, windows[0], False, NoEventMask, &event);
        XSync(display, False);
    } else if (command == "unfocus") {
        XSetInputFocus(display, DefaultRootWindow(display), RevertToPointerRoot, CurrentTime);
        XSync(display, False);
    } else if (command == "minsize") {
        XSizeHints hints{};
        long supplied = 0;
        if (XGetWMNormalHints(display, windows[0], &hints, &supplied) && (hints.flags & PMinSize) != 0) {
            std::printf("%dx%d\n", hints.min_width, hints.min_height);
        } else {
            std::printf("0x0\n");
        }
    } else if (command == "drag-from-gone") {
        const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XDestroyWindow(display, gone);
        XSync(display, False);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = windows[0];
        event.xclient.message_type = XInternAtom(display, "XdndPosition", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(gone);
        event.xclient.data.l[2] = (10 << 16) | 10;
        event.xclient.data.l[3] = CurrentTime;
        event.xclient.data.l[4] = static_cast<long>(XInternAtom(display, "XdndActionCopy", False));
        XSendEvent(display, windows[0], False, NoEventMask, &event);
        XSync(display, False);
        usleep(500000);  // the id stays ours, and so unused, while the game answers
    } else if ((command == "press" || command == "release" || command == "key") && argc > 3) {
        const KeyCode keycode = XKeysymToKeycode(display, XStringToKeysym(argv[3]));
        if (keycode == 0) {
            std::fprintf(stderr, "x_window: no key %s\n", argv[3]);
            result = 2;
        }
        for (int type : {KeyPress, KeyRelease}) {
            if (keycode == 0) break;
            if ((type == KeyPress && command == "release") || (type == KeyRelease && command == "press")) continue;
            if (type == KeyRelease && command == "key") usleep(100000);
            XEvent event{};
            event.xkey.type = type;
            event.xkey.display = display;
            event.xkey.window = windows[0];
            event.xkey.root = DefaultRootWindow(display);
            event.xkey.subwindow = None;
            event.xkey.time = CurrentTime;
            event.xkey.same_screen = True;
            event.xkey.keycode = keycode;
            XSendEvent(display, windows[0], True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
            XSync(display, False);
        }
    } else {
        std::fprintf(stderr, "x_window: unknown command %s\n", command.c_str());
        result = 2;
    }
    XCloseDisplay(display);
    return result;
}
