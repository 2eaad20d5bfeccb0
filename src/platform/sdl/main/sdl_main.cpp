// The desktop program: starts the SDL backend, runs the game's entry as the
// handset's system would (shown normally) and shuts the backend down.
#define SDL_MAIN_HANDLED  // our main is the program's, on every system

#include <csignal>
#include <cstdio>

#include "platform/sdl/sdl_backend.h"
#include "shell/entry.h"

namespace {

constexpr int kShowNormal = 5;

void InstallQuitSignals()
{
    struct sigaction action {};
    action.sa_handler = SdlQuitSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a sleeping frame wait wakes at once
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

// Keeps SDL up exactly as long as the game runs, whichever way main leaves.
struct BackendSession {
    bool started = SdlStartBackend();
    ~BackendSession()
    {
        if (started) SdlStopBackend();
    }
};

}  // namespace

int main()
{
    InstallQuitSignals();
    BackendSession session;
    if (!session.started) {
        std::fputs("pelkodog: no display found (set DISPLAY or WAYLAND_DISPLAY, or run: xvfb-run ./play.sh)\n", stderr);
        return 1;
    }
    const int status = GameEntry(kShowNormal);
    return SdlLockRefused() ? 1 : status;
}
