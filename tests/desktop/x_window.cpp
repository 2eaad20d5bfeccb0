// A small X11 tool for the desktop tests, built by the test scripts with
// g++ -lX11: finds the top-level windows with a given title and reports or
// closes them the way a window manager's close button does.
//   x_window count TITLE      prints how many windows have that title
//   x_window wait TITLE SECS  waits until one exists; exit 1 on timeout
//   x_window geometry TITLE   prints WIDTHxHEIGHT+X+Y of the first one
//   x_window class TITLE      prints its WM_CLASS as "name,class"
//   x_window close TITLE      sends it WM_DELETE_WINDOW; exit 1 when none
//   x_window key TITLE KEYSYM sends it a press and a release of that key
//                             (an X keysym name such as Return or Down)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void FindTitled(Display* display, Window window, const char* title, std::vector<Window>* found)
{
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name != nullptr) {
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
        std::fprintf(stderr, "usage: x_window count|wait|geometry|class|close TITLE [SECS]\n");
        return 2;
    }
    const std::string command = argv[1];
    const char* title = argv[2];
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x_window: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreXError);
    int result = 0;
    std::vector<Window> windows = Titled(display, title);
    if (command == "count") {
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
        XGetWindowAttributes(display, windows[0], &attributes);
        int x = 0;
        int y = 0;
        Window child;
        XTranslateCoordinates(display, windows[0], DefaultRootWindow(display), 0, 0, &x, &y, &child);
        std::printf("%dx%d+%d+%d\n", attributes.width, attributes.height, x, y);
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
        XFlush(display);
    } else if (command == "key" && argc > 3) {
        const KeyCode keycode = XKeysymToKeycode(display, XStringToKeysym(argv[3]));
        if (keycode == 0) {
            std::fprintf(stderr, "x_window: no key %s\n", argv[3]);
            result = 2;
        }
        for (int type : {KeyPress, KeyRelease}) {
            if (keycode == 0) break;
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
            XFlush(display);
            usleep(100000);  // held across a frame or more, as a finger would
        }
    } else {
        std::fprintf(stderr, "x_window: unknown command %s\n", command.c_str());
        result = 2;
    }
    XCloseDisplay(display);
    return result;
}
