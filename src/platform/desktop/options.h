// The player's choices for the desktop game: the settings file, then the
// command line over it, gathered in one record that the backend reads.
#pragma once

#include <string>
#include <vector>

#include "platform/sdl/sdl_keymap.h"

// What ./web.sh serves by default.
constexpr const char* kDefaultPageAddress = "http://127.0.0.1:8000/";

// Which bindings the settings file fixes: their keys are its, and the
// pause menu's Keys page leaves them alone.
struct FixedBindings {
    bool keys[kBindActionCount] = {};
};

struct DesktopOptions {
    bool fullScreen = false;
    int scale = 0;  // the window's whole scale; 0: the largest that fits the desktop
    bool muted = false;
    bool pauseOnFocusLoss = true;
    KeyBindingTable keys = DefaultKeyBindings();
    FixedBindings fixedKeys;  // the [keys] lines of the settings file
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

// Every choice the player has, on the command line and in the settings file,
// one entry each. The table makes getopt_long's list and the options of
// --help, and names the settings the file may hold; a test checks that the
// README and the manual page name every entry. Each entry carries its
// value's kind and range and, for a setting, its setter: one parser reads
// the command line, the settings file and the kept choices alike. To add an
// option: an entry here, its case in ParseCommandLine when the command line
// takes it, and its lines in README.md and packaging/pelkodog.6.
enum OptionId {
    kOptHelp = 'h',
    kOptVersion = 'V',
    kOptFullScreen = 256,
    kOptWindow,
    kOptScale,
    kOptMute,
    kOptNoPause,
    kOptData,
    kOptRecord,
    kOptReplay,
    kOptVerify,
    kOptTable,
    kOptRuns,
    kOptShare,
    kOptPageAddress,
    kSetKeys,      // [keys] up, down, ..., start
    kSetDeadZone,  // [gamepad] dead_zone
};

// What a choice's value is, on the command line, in the settings file and
// in the kept choices.
enum ChoiceKind {
    kValueNone,     // a command-line option that takes none
    kValueFlag,     // yes or no: yes, true, on, 1; no, false, off, 0 (any case)
    kValueNumber,   // a whole number from low to high
    kValueAddress,  // an http:// or https:// address (IsPageAddress)
    kValueFolder,   // a folder that exists
    kValueText,     // any text (a file's name)
    kValueKeys,     // key names, comma-separated (the settings file's [keys])
};

// A value read by ParseChoiceValue.
struct ChoiceValue {
    bool flag = false;
    int number = 0;
    std::string text;
};

struct OptionEntry {
    int id;                // an OptionId (getopt_long's value for an option)
    const char* longName;  // --NAME on the command line; nullptr: a setting only
    const char* argument;  // the name of its value in --help; nullptr: it takes none
    const char* help;      // its line in --help
    const char* section;   // [section] setting = ... in the settings file;
    const char* setting;   //   nullptr: the command line only
    ChoiceKind kind;       // the value of the setting, and of the option when it takes one
    int low;               // kValueNumber: the range
    int high;
    // Puts a setting's value into options; nullptr for the command line's
    // own options (and [keys], which ApplySetting reads per handset key).
    void (*set)(DesktopOptions* options, const ChoiceValue& value);
};

extern const std::vector<OptionEntry> kOptionTable;

// The entry of an OptionId (every id has one).
const OptionEntry& OptionEntryOf(int id);

// Reads text as a value of kind (low to high for a number): "" when it is
// one, else what such a value is, for the message: "yes or no", "a whole
// number from 1 to 16", "an http:// or https:// address", "a folder".
std::string ParseChoiceValue(ChoiceKind kind, int low, int high, const char* text, ChoiceValue* value);
std::string ParseChoiceValue(const OptionEntry& entry, const char* text, ChoiceValue* value);

// The entry of a setting of the file ([keys] takes every handset key's
// name); nullptr when there is none.
const OptionEntry* SettingNamed(const std::string& section, const std::string& setting);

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
    std::string runPath;    // for kVerifyRun and kShareRun
    std::string tablePath;  // --table, with --verify: a table to rank the run in too
    std::string pageAddress;
};

// Reads the GNU-style options (getopt_long) of argv.
CommandLine ParseCommandLine(int argc, char** argv);

// Puts what the command line gave over options.
void ApplyCommandLine(const CommandLine& commandLine, DesktopOptions* options);

// True for an address a share link may start with: http:// or https://,
// printable, no fragment of its own.
bool IsPageAddress(const std::string& address);

// Every exit status the program gives, and when: --help prints them, the
// manual page's EXIT STATUS names the same (a test holds the two together).
struct ExitStatusEntry {
    int status;
    const char* meaning;
};
extern const ExitStatusEntry kExitStatusTable[4];

// The usage text of --help: options, keys and the settings file's path.
std::string UsageText(const std::string& settingsPath);

// The settings file: $XDG_CONFIG_HOME/pelkodog/pelkodog.conf when
// XDG_CONFIG_HOME is an absolute path, else ~/.config/pelkodog/pelkodog.conf;
// "" when neither can be found.
std::string SettingsPath();

// Reads the settings file at path into options. A missing file changes
// nothing and is no error; each bad line adds one warning naming the file and
// the line, and is otherwise ignored.
// The ids of the settings it set go into *given when given is not nullptr.
void LoadSettings(const std::string& path, DesktopOptions* options, std::vector<std::string>* warnings,
                  std::vector<int>* given = nullptr);
