// The desktop program: reads the kept choices, the settings file and the
// command line, starts the SDL backend, runs the game's entry as the
// handset's system would (shown normally) and shuts the backend down.
#define SDL_MAIN_HANDLED  // our main is the program's, on every system

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "handset/loop_state.h"
#include "platform/common/excerpt.h"
#include "platform/desktop/choices.h"
#include "platform/desktop/driver_link.h"
#include "platform/desktop/instance.h"
#include "platform/desktop/kept_bindings.h"
#include "platform/desktop/options.h"
#include "platform/desktop/process.h"
#include "platform/desktop/record.h"
#include "platform/desktop/runs.h"
#include "platform/desktop/viewer.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_name_typing.h"
#include "platform/sdl/sdl_sound.h"
#include "platform/sdl/sdl_startup.h"
#include "scores/high_score_table.h"
#include "screens/name_entry.h"
#include "shell/entry.h"

#ifndef PELKODOG_VERSION
#define PELKODOG_VERSION "unknown"
#endif

namespace {

constexpr int kShowNormal = 5;
constexpr int kExitBadCommandLine = 2;

// The game's name keyboard for the name typed on the desktop's keyboard
// (none while the window shows the replay viewer's frames).
bool ReadNameKeyboard(NameKeyboardView* view)
{
    if (screen != NewHighScore || SdlReplayRuns()) return false;
    view->row = keyRow;
    view->column = keyColumn;
    view->slideX = cursorSlideX;
    view->slideY = cursorSlideY;
    view->shift = shiftOn != 0;
    view->caps = capsOn != 0;
    view->length = nameLength;
    return true;
}

void InstallQuitSignals()
{
    struct sigaction action {};
    action.sa_handler = SdlQuitSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a sleeping frame wait wakes at once
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    // A display that dies as the game starts (while it shows its first
    // frames) leaves Xlib writing to a closed socket: SIGPIPE would end the
    // game inside that write, without a word, before the X library could
    // call the handler of a lost display. Ignored, the write fails and the
    // lost display is said as always. The runners it starts get the signal
    // back before their exec.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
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
    const CommandLine commandLine = ParseCommandLine(argc, argv);
    const std::string settingsPath = SettingsPath();
    switch (commandLine.action) {
    case kShowHelp: std::fputs(UsageText(settingsPath).c_str(), stdout); return 0;
    case kShowVersion: std::printf("pelkodog %s\n", PELKODOG_VERSION); return 0;
    case kBadCommandLine:
        std::fprintf(stderr, "pelkodog: %s\nTry 'pelkodog --help' for the options.\n",
                     EscapedLine(commandLine.error).c_str());
        return kExitBadCommandLine;
    case kRunGame:
    case kVerifyRun:
    case kListRuns:
    case kShareRun: break;
    }
    // The choices kept from the pause menu, then the settings file and the
    // command line over them.
    ApplyChoices(SdlLoadKeptChoices(), &desktopOptions);
    std::vector<std::string> warnings;
    std::vector<int> settingsGiven;
    LoadSettings(settingsPath, &desktopOptions, &warnings, &settingsGiven);
    SdlFindOverriddenChoices(settingsGiven, commandLine);
    for (const std::string& warning : warnings) std::fprintf(stderr, "%s\n", EscapedLine(warning).c_str());
    ApplyCommandLine(commandLine, &desktopOptions);
    SettleFixedBindings(&desktopOptions);
    SdlSetDataFolder(desktopOptions.dataDir);
    // The kept runs need no window.
    switch (commandLine.action) {
    case kVerifyRun: return SdlVerifyRun(commandLine.runPath, desktopOptions.dataDir, commandLine.tablePath);
    case kListRuns: return SdlListRuns(desktopOptions.dataDir);
    case kShareRun: return SdlShareRun(commandLine.runPath, desktopOptions.pageAddress);
    default: break;
    }

    InstallQuitSignals();
    SdlSetNameKeyboardReader(ReadNameKeyboard);
    ConnectDesktopProgram();
    BackendSession session;
    if (!session.started) {
        if (SdlStartToldWhy()) return 1;
        std::fputs("pelkodog: no display found: the game needs a graphical desktop (X11 or Wayland)\n", stderr);
        return 1;
    }
    SdlSetMuted(desktopOptions.muted);
    // The table as loading leaves it is the recording's starting table.
    const std::string& recordPath = desktopOptions.recordPath;
    const std::string& replayPath = desktopOptions.replayPath;
    SdlSetUpRecorder(reinterpret_cast<const uint8_t*>(highScores.data()));
    if (!recordPath.empty() && !SdlStartRecording(recordPath.c_str())) return kExitBadCommandLine;
    // A replay is watched in a viewer of its own: the game runs in the runner.
    if (!replayPath.empty()) return SdlRunViewer(replayPath, desktopOptions.dataDir);
    const int status = SdlFinishRecording(GameEntry(kShowNormal));
    return SdlLockRefused() ? 1 : status;
}
