// The desktop game's command line (GNU-style, through getopt_long), its
// usage text, and the table of every option and setting that drives both.
#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/common/excerpt.h"
#include "platform/common/folders.h"
#include "platform/desktop/options.h"

DesktopOptions desktopOptions;

const std::vector<OptionEntry> kOptionTable = {
    {kOptHelp, "help", nullptr, "print this help and exit", nullptr, nullptr},
    {kOptVersion, "version", nullptr, "print the version and exit", nullptr, nullptr},
    {kOptFullScreen, "fullscreen", nullptr, "start full screen", "window", "fullscreen"},
    {kOptWindow, "window", nullptr, "start in a window (the default)", nullptr, nullptr},
    {kOptScale, "scale", "N", "show the 176 x 220 picture N times as large (1 to 16)", "window", "scale"},
    {kOptMute, "mute", nullptr, "start with the sound off", "sound", "mute"},
    {kOptNoPause, "no-pause-on-focus-loss", nullptr, "play on while another window has the focus", "window",
     "pause_on_focus_loss"},
    {kOptData, "data", "DIR", "read Graph/ and Sound/ from DIR", nullptr, nullptr},
    {kOptRecord, "record", "FILE", "write the game's keys to FILE as a key script", nullptr, nullptr},
    {kOptReplay, "replay", "FILE", "watch the recorded game or kept run in FILE", nullptr, nullptr},
    {kOptVerify, "verify", "FILE", "replay a kept run without a window and check its claim", nullptr, nullptr},
    {kOptRuns, "runs", nullptr, "list the kept runs: rank, score, name, date, verdict", nullptr, nullptr},
    {kOptShare, "share", "FILE", "print a link to the web page that replays the run", nullptr, nullptr},
    {kOptPageAddress, "page-address", "URL", "the web page of --share (default http://127.0.0.1:8000/)", "share",
     "page_address"},
    {kSetKeys, nullptr, nullptr, "the keyboard's keys of each handset key", "keys", "up"},
    {kSetDeadZone, nullptr, nullptr, "how far a controller's stick must move", "gamepad", "dead_zone"},
};
constexpr bool SameText(const char* a, const char* b)
{
    return *a == *b && (*a == '\0' || SameText(a + 1, b + 1));
}
static_assert(kMaxScale == 16, "the help of --scale names the largest scale");
static_assert(SameText(kDefaultPageAddress, "http://127.0.0.1:8000/"), "the help of --page-address names the default");

const OptionEntry* SettingNamed(const std::string& section, const std::string& setting)
{
    for (const OptionEntry& entry : kOptionTable) {
        if (entry.section == nullptr || section != entry.section) continue;
        if (entry.id == kSetKeys) {
            for (int handsetKey = 0; handsetKey < kHandsetKeyCount; ++handsetKey)
                if (setting == HandsetKeyName(handsetKey)) return &entry;
            continue;
        }
        if (setting == entry.setting) return &entry;
    }
    return nullptr;
}

namespace {

// getopt_long's list, made from the table.
std::vector<option> LongOptions()
{
    std::vector<option> options;
    for (const OptionEntry& entry : kOptionTable)
        if (entry.longName != nullptr)
            options.push_back(
                option{entry.longName, entry.argument != nullptr ? required_argument : no_argument, nullptr, entry.id});
    options.push_back(option{nullptr, 0, nullptr, 0});
    return options;
}

const std::vector<option> kLongOptions = LongOptions();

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
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 1 || value > kMaxScale) return 0;
    return static_cast<int>(value);
}

// The long option that takes no value and was given one (--mute=yes), by
// the value getopt_long leaves in optopt; nullptr when there is none.
const char* NamedFlag(char** argv)
{
    const std::string written = argv[optind - 1];
    if (written.compare(0, 2, "--") != 0 || written.find('=') == std::string::npos || optopt == 0) return nullptr;
    for (const option& entry : kLongOptions)
        if (entry.name != nullptr && entry.val == optopt && entry.has_arg == no_argument) return entry.name;
    return nullptr;
}

// The option getopt_long just refused: a short one by its letter, a long
// one as written (without any =VALUE).
// A word of the command line in a message: quoted, short and escaped.
std::string Quoted(const std::string& word)
{
    return QuotedExcerpt(word, kExcerptChars, '\'');
}

std::string Offending(char** argv)
{
    const std::string written = argv[optind - 1];
    if (written.compare(0, 2, "--") == 0) return written.substr(0, written.find('='));
    if (optopt > 0 && optopt < 256) return std::string("-") + static_cast<char>(optopt);
    return written;
}

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv)
{
    CommandLine result;
    optind = 0;  // a fresh scan every time (GNU)
    opterr = 0;  // our own one-line messages
    for (;;) {
        optopt = 0;
        const int option = getopt_long(argc, argv, ":h", kLongOptions.data(), nullptr);
        if (option == -1) break;
        switch (option) {
        case 'h': result.action = kShowHelp; return result;
        case 'V': result.action = kShowVersion; return result;
        case kOptFullScreen: result.fullScreen = 1; break;
        case kOptWindow: result.fullScreen = 0; break;
        case kOptScale:
            result.scale = ParseScale(optarg);
            if (result.scale == 0)
                return Bad("--scale wants a whole number from 1 to " + std::to_string(kMaxScale) + ", not " +
                           Quoted(optarg));
            break;
        case kOptMute: result.mute = true; break;
        case kOptNoPause: result.noPauseOnFocusLoss = true; break;
        case kOptData:
            if (!IsFolder(optarg)) return Bad("--data: no folder " + Quoted(optarg));
            result.dataDir = optarg;
            break;
        case kOptRecord: result.recordPath = optarg; break;
        case kOptReplay: result.replayPath = optarg; break;
        case kOptVerify:
        case kOptShare:
        case kOptRuns:
            if (result.action != kRunGame) return Bad("--verify, --runs and --share cannot be used together");
            result.action = option == kOptVerify ? kVerifyRun : option == kOptShare ? kShareRun : kListRuns;
            if (option != kOptRuns) result.runPath = optarg;
            break;
        case kOptPageAddress:
            if (!IsPageAddress(optarg))
                return Bad("--page-address wants an http:// or https:// address, not " + Quoted(optarg));
            result.pageAddress = optarg;
            break;
        case ':': return Bad("option " + Quoted(Offending(argv)) + " needs a value");
        default:
            if (const char* flag = NamedFlag(argv)) return Bad(std::string("option '--") + flag + "' takes no value");
            return Bad("unknown option " + Quoted(Offending(argv)));
        }
    }
    if (optind < argc) return Bad("unexpected argument " + Quoted(argv[optind]));
    if (!result.recordPath.empty() && !result.replayPath.empty())
        return Bad("--record and --replay cannot be used together");
    return result;
}

void ApplyCommandLine(const CommandLine& commandLine, DesktopOptions* options)
{
    if (commandLine.fullScreen >= 0) options->fullScreen = commandLine.fullScreen == 1;
    if (commandLine.scale > 0) options->scale = commandLine.scale;
    if (commandLine.mute) options->muted = true;
    if (commandLine.noPauseOnFocusLoss) options->pauseOnFocusLoss = false;
    if (!commandLine.dataDir.empty()) options->dataDir = commandLine.dataDir;
    if (!commandLine.recordPath.empty()) options->recordPath = commandLine.recordPath;
    if (!commandLine.replayPath.empty()) options->replayPath = commandLine.replayPath;
    if (!commandLine.pageAddress.empty()) options->pageAddress = commandLine.pageAddress;
}

bool IsPageAddress(const std::string& address)
{
    const bool scheme = address.compare(0, 7, "http://") == 0 || address.compare(0, 8, "https://") == 0;
    if (!scheme || address.size() > 2000 || address.find('#') != std::string::npos) return false;
    for (char c : address)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
    return true;
}

const ExitStatusEntry kExitStatusTable[4] = {
    {0, "the game ended; a second copy brought the running one forward;\n"
        "     --verify: the run is verified; --runs: every kept run verifies;\n"
        "     --share: the link is printed"},
    {1, "the game could not start (no display, no instance lock), or\n"
        "     --record could not write the whole recording"},
    {2, "a bad option or value; a --record, --replay, --verify or --share\n"
        "     file that cannot be used; --share: a run too long for a link"},
    {3, "--replay: the game did not follow the recording; --verify: the run\n"
        "     is not verified; --runs: a kept run does not verify"},
};

std::string UsageText(const std::string& settingsPath)
{
    std::string text =
        "Usage: pelkodog [OPTION]...\n"
        "Pelko-Dog: a dog climbs a spider web, row by row, past six spiders.\n"
        "\n"
        "Options:\n";
    // Each option's line: its names, then its help from column 29 (on a line
    // of its own when the names are longer).
    constexpr size_t kHelpColumn = 29;
    for (const OptionEntry& entry : kOptionTable) {
        if (entry.longName == nullptr) continue;
        std::string names = entry.id == 'h' ? "  -h, --" : "      --";
        names += entry.longName;
        if (entry.argument != nullptr) names += std::string(" ") + entry.argument;
        if (names.size() < kHelpColumn)
            names.resize(kHelpColumn, ' ');
        else
            names += "\n" + std::string(kHelpColumn, ' ');
        text += names + entry.help + "\n";
    }
    text +=
        "\n"
        "Keys:\n"
        "  arrow keys                 Up, Down, Left, Right\n"
        "  X, Escape                  A (in play: back to the menu)\n"
        "  Z                          B\n"
        "  Enter, keypad Enter, Space Start\n"
        "  C                          C (the handset's key that does nothing)\n"
        "  P, Pause                   the pause menu (sound, full screen, scale, ...), resume\n"
        "  F1                         the keys as bound now\n"
        "  M                          sound off and on\n"
        "  F11, Alt+Enter             full screen on and off\n"
        "  F12                        save a screenshot\n"
        "  A gamepad's d-pad or left stick, A, B and Start do the same; Back pauses.\n"
        "  In play the dog walks on by itself and climbs at the end of a row that\n"
        "  leads up; after each climb it waits at the end of its new row until Left\n"
        "  or Right sets it going.\n"
        "  In name entry, letters, digits and Backspace type on the name keyboard.\n"
        "  The pause menu's Keys page binds every key anew.\n"
        "\n"
        "Settings file (read at start, never written by the game; the command\n"
        "line wins over it):\n  ";
    text += settingsPath.empty() ? std::string("(none: neither XDG_CONFIG_HOME nor HOME is set)") : settingsPath;
    text += "\n\nExit status:\n";
    for (const ExitStatusEntry& entry : kExitStatusTable)
        text += "  " + std::to_string(entry.status) + "  " + entry.meaning + "\n";
    return text;
}
