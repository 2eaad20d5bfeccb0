// The desktop program: starts the SDL backend, runs the game's entry as the
// handset's system would (shown normally) and shuts the backend down.
#define SDL_MAIN_HANDLED  // our main is the program's, on every system

#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_record.h"
#include "screens/high_score_table.h"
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

int main(int argc, char** argv)
{
    // --- recorded games: a minimal reading of --record FILE and --replay FILE,
    // to be folded into the full option parser.
    const char* recordPath = nullptr;
    const char* replayPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        const bool record = std::strcmp(argv[i], "--record") == 0;
        if ((!record && std::strcmp(argv[i], "--replay") != 0) || i + 1 >= argc || recordPath || replayPath) {
            std::fputs("pelkodog: usage: pelkodog [--record FILE | --replay FILE]\n", stderr);
            return 2;
        }
        (record ? recordPath : replayPath) = argv[++i];
    }
    // --- end of the recorded games' options

    InstallQuitSignals();
    BackendSession session;
    if (!session.started) {
        std::fputs("pelkodog: no display found (set DISPLAY or WAYLAND_DISPLAY, or run: xvfb-run ./play.sh)\n", stderr);
        return 1;
    }
    // The table as loading leaves it is the recording's starting table.
    if (recordPath && !SdlStartRecording(recordPath, reinterpret_cast<const uint8_t*>(highScores.data()))) return 2;
    if (replayPath && !SdlStartReplay(replayPath)) return 2;
    return SdlFinishRecording(GameEntry(kShowNormal));
}
