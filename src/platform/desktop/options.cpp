// The desktop game's command line (GNU-style, through getopt_long), its
// usage text, and the table of every option and setting that drives both.
#include <getopt.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/common/excerpt.h"
#include "platform/common/folders.h"
#include "platform/desktop/options.h"

// Turns the program's arguments into a checked CommandLine and builds the --help text from the
// same rows. LongOptions makes getopt_long's list from kOptionTable; for an option with a value,
// ParseCommandLine looks up its row and ParseChoiceValue checks the text by kind and range. The
// first error ends the parse with a one-line message. Parsing leaves desktopOptions alone:
// ApplyCommandLine lays the given choices over a record afterwards, so it has to run after the
// settings file is read, or the file would win.
DesktopOptions desktopOptions;

// Each setting's setter is the lambda at the end of its row.
const std::vector<OptionEntry> kOptionTable = {
    {kOptHelp, "help", nullptr, "print this help and exit", nullptr, nullptr, kValueNone, 0, 0, nullptr},
    {kOptVersion, "version", nullptr, "print the version and exit", nullptr, nullptr, kValueNone, 0, 0, nullptr},
    {kOptFullScreen, "fullscreen", nullptr, "start full screen", "window", "fullscreen", kValueFlag, 0, 0,
     [](DesktopOptions* options, const ChoiceValue& value) { options->fullScreen = value.flag; }},
    {kOptWindow, "window", nullptr, "start in a window (the default)", nullptr, nullptr, kValueNone, 0, 0, nullptr},
    {kOptScale, "scale", "N", "show the 176 x 220 picture N times as large (1 to 16)", "window", "scale", kValueNumber,
     1, kMaxScale, [](DesktopOptions* options, const ChoiceValue& value) { options->scale = value.number; }},
    {kOptMute, "mute", nullptr, "start with the sound off", "sound", "mute", kValueFlag, 0, 0,
     [](DesktopOptions* options, const ChoiceValue& value) { options->muted = value.flag; }},
    {kOptNoPause, "no-pause-on-focus-loss", nullptr, "play on while another window has the focus", "window",
     "pause_on_focus_loss", kValueFlag, 0, 0,
     [](DesktopOptions* options, const ChoiceValue& value) { options->pauseOnFocusLoss = value.flag; }},
    {kOptData, "data", "DIR", "read Graph/ and Sound/ from DIR", nullptr, nullptr, kValueFolder, 0, 0, nullptr},
    {kOptRecord, "record", "FILE", "write the game's keys to FILE as a key script", nullptr, nullptr, kValueText, 0, 0,
     nullptr},
    {kOptReplay, "replay", "FILE", "watch the recorded game or kept run in FILE", nullptr, nullptr, kValueText, 0, 0,
     nullptr},
    {kOptVerify, "verify", "FILE", "replay a kept run without a window and check its claim", nullptr, nullptr,
     kValueText, 0, 0, nullptr},
    {kOptTable, "table", "FILE", "with --verify: the run's rank in the high-score table FILE too", nullptr, nullptr,
     kValueText, 0, 0, nullptr},
    {kOptRuns, "runs", nullptr, "list the kept runs: rank, score, name, date, verdict", nullptr, nullptr, kValueNone, 0,
     0, nullptr},
    {kOptShare, "share", "FILE", "print a link to the web page that replays the run", nullptr, nullptr, kValueText, 0,
     0, nullptr},
    {kOptPageAddress, "page-address", "URL", "the web page of --share (default http://127.0.0.1:8000/)", "share",
     "page_address", kValueAddress, 0, 0,
     [](DesktopOptions* options, const ChoiceValue& value) { options->pageAddress = value.text; }},
    {kSetKeys, nullptr, nullptr, "the keyboard's keys of each handset key", "keys", "up", kValueKeys, 0, 0, nullptr},
    {kSetDeadZone, nullptr, nullptr, "how far a controller's stick must move", "gamepad", "dead_zone", kValueNumber, 0,
     32767, [](DesktopOptions* options, const ChoiceValue& value) { options->stickDeadZone = value.number; }},
};

const OptionEntry& OptionEntryOf(int id)
{
    for (const OptionEntry& entry : kOptionTable)
        if (entry.id == id) return entry;
    return kOptionTable.front();  // every OptionId has its entry (a test checks)
}

// Writes just the field of value that belongs to kind, and only once the text has passed; on a
// refusal value keeps what it held. The returned phrase is a fragment for the caller's own
// message: "--scale wants " + "a whole number from 1 to 16" + ", not '20'".
std::string ParseChoiceValue(ChoiceKind kind, int low, int high, const char* text, ChoiceValue* value)
{
    switch (kind) {
    case kValueFlag:
        for (const char* yes : {"yes", "true", "on", "1"})
            if (strcasecmp(text, yes) == 0) return (value->flag = true), "";
        for (const char* no : {"no", "false", "off", "0"})
            if (strcasecmp(text, no) == 0) return (value->flag = false), "";
        return "yes or no";
    case kValueNumber: {
        // strtol sets errno on overflow but doesn't clear it on success, so an old error would
        // refuse a good number.
        errno = 0;
        char* end = nullptr;
        const long number = std::strtol(text, &end, 10);
        // end == text catches text without a number, *end anything left after it: "3x" stops at x
        // and is refused. The range is tested while the number is still a long, so the cast below
        // can't change it.
        if (errno != 0 || end == text || *end != '\0' || number < low || number > high)
            return "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
        value->number = static_cast<int>(number);
        return "";
    }
    case kValueAddress:
        if (!IsPageAddress(text)) return "an http:// or https:// address";
        value->text = text;
        return "";
    case kValueFolder:
        if (!IsFolder(text)) return "a folder";
        value->text = text;
        return "";
    case kValueText:
    case kValueKeys: value->text = text; return "";
    case kValueNone: break;
    }
    return "";
}

std::string ParseChoiceValue(const OptionEntry& entry, const char* text, ChoiceValue* value)
{
    return ParseChoiceValue(entry.kind, entry.low, entry.high, text, value);
}

// Compares the text at compile time, where == on the pointers would compare addresses. The shorter
// string ends the recursion: for "ab" and "abc" the third step sets '\0' against 'c' and gives
// false.
constexpr bool SameText(const char* a, const char* b)
{
    return *a == *b && (*a == '\0' || SameText(a + 1, b + 1));
}
// The help lines in the table are literals that repeat these two values, so a changed constant
// stops the build here until the text is brought into line.
static_assert(kMaxScale == 16, "the help of --scale names the largest scale");
static_assert(SameText(kDefaultPageAddress, "http://127.0.0.1:8000/"), "the help of --page-address names the default");

// One row stands for the whole [keys] section, so its own name "up" isn't compared: "left" matches
// through HandsetKeyName and gives that same row, and the caller must keep the name to know which
// key is meant. Elsewhere section and name must both match exactly, case included.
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
    // getopt_long knows the end of the list by an entry of zeros; without it the search would run
    // past the vector.
    options.push_back(option{nullptr, 0, nullptr, 0});
    return options;
}

// Has to stand below kOptionTable: both are filled at start-up, in the order of their definitions
// in this source file, and the list can't be built from a table not yet constructed.
const std::vector<option> kLongOptions = LongOptions();

CommandLine Bad(std::string error)
{
    CommandLine result;
    result.action = kBadCommandLine;
    result.error = std::move(error);
    return result;
}

// The long option that takes no value and was given one (--mute=yes), by
// the value getopt_long leaves in optopt; nullptr when there is none.
const char* NamedFlag(char** argv)
{
    const std::string written = argv[optind - 1];
    // optopt is 0 after a long name getopt_long doesn't know, such as --bogus=1; that is left to
    // the unknown-option message.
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
    // "--bogus=1" gives "--bogus"; without an '=' find returns npos and substr keeps the whole
    // word.
    if (written.compare(0, 2, "--") == 0) return written.substr(0, written.find('='));
    // Values below 256 are characters; the ids from 256 up belong to long options and must not be
    // cast to a letter.
    if (optopt > 0 && optopt < 256) return std::string("-") + static_cast<char>(optopt);
    return written;
}

// Puts an option's value into the command line's record; false for a
// second of --verify, --runs and --share.
bool TakeValue(int option, const ChoiceValue& value, CommandLine* result)
{
    switch (option) {
    case kOptScale: result->scale = value.number; break;
    case kOptData: result->dataDir = value.text; break;
    case kOptRecord: result->recordPath = value.text; break;
    case kOptReplay: result->replayPath = value.text; break;
    case kOptPageAddress: result->pageAddress = value.text; break;
    case kOptTable: result->tablePath = value.text; break;
    case kOptVerify:
    case kOptShare:
        // An action other than kRunGame means that one of the three exclusive options came
        // earlier, since --help and --version end the parse at once. A second --verify fails the
        // same test.
        if (result->action != kRunGame) return false;
        result->action = option == kOptVerify ? kVerifyRun : kShareRun;
        result->runPath = value.text;
        break;
    default: break;
    }
    return true;
}

// What --help says each key does: a handset key (command kCommandNone), or
// a desktop command (handsetKey -1).
struct UsageKey {
    int handsetKey;
    DesktopCommand command;
    const char* what;
};
// The order counts: UsageText joins handset keys on one line only when they are neighbours here,
// so a row put between the directions would split theirs.
constexpr UsageKey kUsageKeys[] = {
    {kHandsetUp, kCommandNone, "Up"},
    {kHandsetDown, kCommandNone, "Down"},
    {kHandsetLeft, kCommandNone, "Left"},
    {kHandsetRight, kCommandNone, "Right"},
    {kHandsetA, kCommandNone, "A (in play: back to the menu)"},
    {kHandsetB, kCommandNone, "B"},
    {kHandsetStart, kCommandNone, "Start"},
    {kHandsetC, kCommandNone, "C (the handset's key that does nothing)"},
    {-1, kCommandPause, "the pause menu (sound, full screen, scale, ...), resume"},
    {-1, kCommandKeys, "the keys as bound now"},
    {-1, kCommandMute, "sound off and on"},
    {-1, kCommandFullScreen, "full screen on and off"},
    {-1, kCommandScreenshot, "save a screenshot"},
};

// One line of the Keys block: the keys, then from column 29 what they do.
std::string KeyHelpLine(std::string keys, const std::string& what)
{
    // Two spaces of indent plus 27 make the 29 columns before the explanation. resize can also
    // cut, so the width is at least one more than the keys: 5 characters are padded to 27, but 30
    // to 31, which still leaves a space.
    constexpr size_t kWhatColumn = 27;
    keys.resize(std::max(kWhatColumn, keys.size() + 1), ' ');
    return "  " + keys + what + "\n";
}

}  // namespace

// The loop takes the options one by one and returns at the first bad one; the checks after it
// judge combinations, which needs everything read. getopt_long keeps its place in globals, so two
// calls must not overlap.
CommandLine ParseCommandLine(int argc, char** argv)
{
    CommandLine result;
    optind = 0;  // a fresh scan every time (GNU)
    opterr = 0;  // our own one-line messages
    for (;;) {
        // NamedFlag and Offending read optopt after a refusal and take 0 to mean that no known
        // option was named, so no old value may remain.
        optopt = 0;
        // The leading ':' makes a missing value come back as ':' and not as '?', so it gets a
        // message of its own. -h is the sole short option: --version arrives as 'V', but -V is
        // refused.
        const int option = getopt_long(argc, argv, ":h", kLongOptions.data(), nullptr);
        if (option == -1) break;
        switch (option) {
        // What follows isn't looked at: --help --bogus shows the help, while --bogus --help is an
        // error.
        case 'h': result.action = kShowHelp; return result;
        case 'V': result.action = kShowVersion; return result;
        case kOptFullScreen: result.fullScreen = 1; break;
        case kOptWindow: result.fullScreen = 0; break;
        case kOptMute: result.mute = true; break;
        case kOptNoPause: result.noPauseOnFocusLoss = true; break;
        case kOptRuns:
            if (result.action != kRunGame) return Bad("--verify, --runs and --share cannot be used together");
            result.action = kListRuns;
            break;
        case kOptScale:
        case kOptData:
        case kOptRecord:
        case kOptReplay:
        case kOptVerify:
        case kOptShare:
        case kOptTable:
        case kOptPageAddress: {
            const OptionEntry& entry = OptionEntryOf(option);
            ChoiceValue value;
            const std::string wants = ParseChoiceValue(entry, optarg, &value);
            // Has to come before the general message, which would take this refusal too: a bad
            // folder reads "--data: no folder 'x'".
            if (!wants.empty() && entry.kind == kValueFolder)
                return Bad(std::string("--") + entry.longName + ": no folder " + Quoted(optarg));
            if (!wants.empty())
                return Bad(std::string("--") + entry.longName + " wants " + wants + ", not " + Quoted(optarg));
            if (!TakeValue(option, value, &result)) return Bad("--verify, --runs and --share cannot be used together");
            break;
        }
        case ':': return Bad("option " + Quoted(Offending(argv)) + " needs a value");
        default:
            // getopt_long answers '?' both to --mute=yes and to an unknown name, so the flag is
            // tried first.
            if (const char* flag = NamedFlag(argv)) return Bad(std::string("option '--") + flag + "' takes no value");
            return Bad("unknown option " + Quoted(Offending(argv)));
        }
    }
    // Whether getopt_long moved plain words behind the options or stopped at the first one, what
    // is left from optind on belongs to no option.
    if (optind < argc) return Bad("unexpected argument " + Quoted(argv[optind]));
    // Tested after the loop because the two may come in either order, as may --table and --verify
    // below.
    if (!result.recordPath.empty() && !result.replayPath.empty())
        return Bad("--record and --replay cannot be used together");
    if (!result.tablePath.empty() && result.action != kVerifyRun) return Bad("--table goes with --verify");
    return result;
}

// A field is copied only when it differs from its not-given value: with a scale of 3 from the
// settings file and no --scale, 3 remains. The action and the paths of --verify, --share and
// --table have no place in DesktopOptions and stay behind.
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
    // Refuses the space, control characters, DEL and all bytes from 0x80 up, so non-ASCII text has
    // to be percent-encoded already. The cast reads those bytes as 128 to 255 even where char is
    // signed.
    for (char c : address)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
    return true;
}

// UsageText puts two spaces, the digit and two more spaces before each meaning; the five spaces
// after a line break keep the text in that column.
const ExitStatusEntry kExitStatusTable[4] = {
    {0,
     "the game ended; a second copy brought the running one forward;\n"
     "     --verify: the run is verified; --runs: every kept run verifies;\n"
     "     --share: the link is printed"},
    {1,
     "the game could not start (no display, no instance lock), or\n"
     "     --record could not write the whole recording"},
    {2,
     "a bad option or value; a --record, --replay, --verify or --share\n"
     "     file that cannot be used; --share: a run too long for a link"},
    {3,
     "--replay: the game did not follow the recording; --verify: the run\n"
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
        // "      --scale N" has 15 characters and is padded to 29. --no-pause-on-focus-loss comes
        // to 30, so its help goes on the next line; exactly 29 would too, as no space would be
        // left.
        if (names.size() < kHelpColumn)
            names.resize(kHelpColumn, ' ');
        else
            names += "\n" + std::string(kHelpColumn, ' ');
        text += names + entry.help + "\n";
    }
    text += "\nKeys:\n";
    // The handset's keys, those with the same default keys on one line
    // (the arrows), then the desktop's commands.
    std::string keys;
    std::string what;
    for (const UsageKey& usage : kUsageKeys) {
        const std::string words =
            usage.command == kCommandNone ? DefaultKeyWords(usage.handsetKey) : CommandKeyWords(usage.command);
        const bool sameKeys = words == keys && usage.command == kCommandNone;
        // A line is held back until a row with other keys arrives, since the next row may still
        // join it. At the first row keys is empty and nothing waits; the last line is written
        // after the loop.
        if (!sameKeys && !keys.empty()) text += KeyHelpLine(keys, what);
        what = sameKeys ? what + ", " + usage.what : usage.what;
        keys = words;
    }
    text += KeyHelpLine(keys, what);
    text +=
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
