// The player's choices for the desktop game: the settings file, then the
// command line over it, gathered in one record that the backend reads.
#pragma once

#include <string>
#include <vector>

#include "platform/sdl/sdl_keymap.h"

// What ./web.sh serves by default.
constexpr const char* kDefaultPageAddress = "http://127.0.0.1:8000/";

struct DesktopOptions {
    bool fullScreen = false;
    int scale = 0;  // the window's whole scale; 0: the largest that fits the desktop
    bool muted = false;
    bool pauseOnFocusLoss = true;
    KeyBindingTable keys = DefaultKeyBindings();
    int stickDeadZone = kDefaultStickDeadZone;
    std::string dataDir;  // the folder holding Graph/ and Sound/; "": beside the program
    // --record FILE and --replay FILE, kept here for the game's recorder:
    // the input to write as a key script, or a key script to play in place
    // of the keyboard. "" when not asked for.
    std::string recordPath;
    std::string replayPath;
    // The web page a share link opens (--page-address, [share] page_address).
    std::string pageAddress = kDefaultPageAddress;
};

// The options the running game uses (set by main before the backend starts).
extern DesktopOptions desktopOptions;

constexpr int kMaxScale = 16;

enum CommandLineAction { kRunGame, kShowHelp, kShowVersion, kBadCommandLine, kVerifyRun, kListRuns, kShareRun };

// What the command line says; each choice is kept only when given, so that
// it can override the settings file.
struct CommandLine {
    CommandLineAction action = kRunGame;
    std::string error;    // for kBadCommandLine: the one line to print
    int fullScreen = -1;  // -1: not given; 0: --window; 1: --fullscreen
    int scale = 0;        // 0: not given
    bool mute = false;
    bool noPauseOnFocusLoss = false;
    std::string dataDir;
    std::string recordPath;
    std::string replayPath;
    std::string runPath;  // for kVerifyRun and kShareRun
    std::string pageAddress;
};

// Reads the GNU-style options (getopt_long) of argv.
CommandLine ParseCommandLine(int argc, char** argv);

// Puts what the command line gave over options.
void ApplyCommandLine(const CommandLine& commandLine, DesktopOptions* options);

// True for an address a share link may start with: http:// or https://,
// printable, no fragment of its own.
bool IsPageAddress(const std::string& address);

// The usage text of --help: options, keys and the settings file's path.
std::string UsageText(const std::string& settingsPath);

// The settings file: $XDG_CONFIG_HOME/pelkodog/pelkodog.conf when
// XDG_CONFIG_HOME is an absolute path, else ~/.config/pelkodog/pelkodog.conf;
// "" when neither can be found.
std::string SettingsPath();

// Reads the settings file at path into options. A missing file changes
// nothing and is no error; each bad line adds one warning naming the file and
// the line, and is otherwise ignored.
void LoadSettings(const std::string& path, DesktopOptions* options, std::vector<std::string>* warnings);
