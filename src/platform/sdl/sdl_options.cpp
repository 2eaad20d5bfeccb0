// The desktop game's command line (GNU-style, through getopt_long) and its
// usage text.
#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/common/folders.h"
#include "platform/sdl/sdl_options.h"

// Turns argv into a CommandLine record and lays that record over a DesktopOptions.
// ParseCommandLine writes only to its own result, so a refused or help-only command line leaves
// the options as they were until the caller passes the record to ApplyCommandLine. Choices not
// given keep marker values (-1, 0, false or ""), which ApplyCommandLine skips; settings must
// therefore be in the options before it runs. UsageText stands apart and must be kept in step with
// the option table by hand.
DesktopOptions desktopOptions;

namespace {

// Starts above every character value, so a long option's code cannot be mistaken for a letter such
// as 'h', nor for the ':' and '?' that getopt_long returns on errors.
enum LongOnly { kOptFullScreen = 256, kOptWindow, kOptScale, kOptMute, kOptNoPause, kOptData, kOptRecord, kOptReplay };

// With a null flag pointer, getopt_long returns the last column. 'V' is just such a code: it is
// not among the short options, so -V is refused. The all-zero row ends the table and must stay
// last.
const option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"fullscreen", no_argument, nullptr, kOptFullScreen},
    {"window", no_argument, nullptr, kOptWindow},
    {"scale", required_argument, nullptr, kOptScale},
    {"mute", no_argument, nullptr, kOptMute},
    {"no-pause-on-focus-loss", no_argument, nullptr, kOptNoPause},
    {"data", required_argument, nullptr, kOptData},
    {"record", required_argument, nullptr, kOptRecord},
    {"replay", required_argument, nullptr, kOptReplay},
    {nullptr, 0, nullptr, 0},
};

// Starts from a fresh record, so choices read before the error are dropped.
CommandLine Bad(std::string error)
{
    CommandLine result;
    result.action = kBadCommandLine;
    result.error = std::move(error);
    return result;
}

// A whole number from 1 to kMaxScale, or 0.
int ParseScale(const char* text)
{
    // strtol sets errno on overflow but does not clear it on success, so an old error would refuse
    // a good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // "3" gives 3; "3x" stops at the x, "" has no digits and "17" is over the limit, so all three
    // give 0.
    if (errno != 0 || end == text || *end != '\0' || value < 1 || value > kMaxScale) return 0;
    return static_cast<int>(value);
}

// The option getopt_long just refused: a short one by its letter, a long
// one as written (without any =VALUE).
std::string Offending(char** argv)
{
    const std::string written = argv[optind - 1];
    // "--colour=red" is reported as "--colour".
    if (written.compare(0, 2, "--") == 0) return written.substr(0, written.find('='));
    // Long options' codes start at 256 and have no letter to show.
    if (optopt > 0 && optopt < 256) return std::string("-") + static_cast<char>(optopt);
    return written;
}

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv)
{
    CommandLine result;
    // The 0 also makes getopt_long drop what it remembers of an earlier argv.
    optind = 0;  // a fresh scan every time (GNU)
    opterr = 0;  // our own one-line messages
    for (;;) {
        optopt = 0;
        // The leading ':' makes a missing value come back as ':' instead of '?', which gives it a
        // message of its own.
        const int option = getopt_long(argc, argv, ":h", kLongOptions, nullptr);
        if (option == -1) break;
        switch (option) {
        // Returns at once, so what follows is not checked: "--help --bogus" shows the help, while
        // "--bogus --help" is an error.
        case 'h': result.action = kShowHelp; return result;
        case 'V': result.action = kShowVersion; return result;
        case kOptFullScreen: result.fullScreen = 1; break;
        case kOptWindow: result.fullScreen = 0; break;
        case kOptScale:
            result.scale = ParseScale(optarg);
            // 0 also means "not given" in the record, so it must not pass from here as a choice.
            if (result.scale == 0)
                return Bad("--scale wants a whole number from 1 to " + std::to_string(kMaxScale) + ", not '" + optarg +
                           "'");
            break;
        case kOptMute: result.mute = true; break;
        case kOptNoPause: result.noPauseOnFocusLoss = true; break;
        case kOptData:
            if (!IsFolder(optarg)) return Bad(std::string("--data: no folder '") + optarg + "'");
            result.dataDir = optarg;
            break;
        case kOptRecord: result.recordPath = optarg; break;
        case kOptReplay: result.replayPath = optarg; break;
        case ':': return Bad("option '" + Offending(argv) + "' needs a value");
        default: return Bad("unknown option '" + Offending(argv) + "'");
        }
    }
    // GNU getopt_long moves plain words behind the options, so any left over start at optind, even
    // one written first.
    if (optind < argc) return Bad(std::string("unexpected argument '") + argv[optind] + "'");
    // Tested after the loop, so the order of the two does not matter.
    if (!result.recordPath.empty() && !result.replayPath.empty())
        return Bad("--record and --replay cannot be used together");
    return result;
}

void ApplyCommandLine(const CommandLine& commandLine, DesktopOptions* options)
{
    // Three states, so that --window (0) can undo a full screen choice already in the options,
    // while -1 leaves it alone.
    if (commandLine.fullScreen >= 0) options->fullScreen = commandLine.fullScreen == 1;
    if (commandLine.scale > 0) options->scale = commandLine.scale;
    // The flags work one way: without --mute, a muted setting stays muted.
    if (commandLine.mute) options->muted = true;
    if (commandLine.noPauseOnFocusLoss) options->pauseOnFocusLoss = false;
    if (!commandLine.dataDir.empty()) options->dataDir = commandLine.dataDir;
    if (!commandLine.recordPath.empty()) options->recordPath = commandLine.recordPath;
    if (!commandLine.replayPath.empty()) options->replayPath = commandLine.replayPath;
}

std::string UsageText(const std::string& settingsPath)
{
    std::string text =
        "Usage: pelkodog [OPTION]...\n"
        "Pelko-Dog: a dog climbs a spider web, row by row, past six spiders.\n"
        "\n"
        "Options:\n"
        "  -h, --help                 print this help and exit\n"
        "      --version              print the version and exit\n"
        "      --fullscreen           start full screen\n"
        "      --window               start in a window (the default)\n"
        "      --scale N              show the 176 x 220 picture N times as large (1 to " +
        std::to_string(kMaxScale) +
        ")\n"
        "      --mute                 start with the sound off\n"
        "      --no-pause-on-focus-loss\n"
        "                             play on while another window has the focus\n"
        "      --data DIR             read Graph/ and Sound/ from DIR\n"
        "      --record FILE          write the game's keys to FILE as a key script\n"
        "      --replay FILE          play the recorded game in FILE\n"
        "\n"
        "Keys:\n"
        "  arrow keys                 Up, Down, Left, Right\n"
        "  X, Escape                  A (in play: back to the menu)\n"
        "  Z                          B\n"
        "  Enter, keypad Enter, Space Start\n"
        "  P, Pause                   pause and resume\n"
        "  M                          sound off and on\n"
        "  F11, Alt+Enter             full screen on and off\n"
        "  F12                        save a screenshot\n"
        "  A gamepad's d-pad or left stick, A, B and Start do the same.\n"
        "\n"
        "Settings file (read at start, never written by the game; the command\n"
        "line wins over it):\n  ";
    // An empty path means no settings file could be placed, and the reason is printed instead.
    text += settingsPath.empty() ? std::string("(none: neither XDG_CONFIG_HOME nor HOME is set)") : settingsPath;
    text += "\n";
    return text;
}
