// The headless runner's command line. Every option takes one value; an option
// the runner does not know, a missing or empty value and a value out of range
// are each refused with their own message.
#include "runner_args.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/common/excerpt.h"

// Turns argv into a RunnerSettings in one left-to-right pass, and holds the two texts the runner
// prints about its options. ParseRunnerArgs looks each word up with KnownOption, takes the next
// word as its value, then checks and stores it in a chain of branches. The first problem ends the
// pass, and what earlier options stored stays in settings. --verify and --keys both write
// keysPath, so each branch checks for the other; --table is checked against --verify only after
// the loop, so those two may come in either order.
const char kRunnerUsage[] =
    "usage: pelkodog-headless [--data DIR] [--keys FILE] [--frames N] [--start-tick MS]\n"
    "                         [--shot FRAME:FILE.png]... [--trace FILE]\n"
    "                         [--record FILE] [--keep-runs DIR] [--stream-from FRAME]\n"
    "       pelkodog-headless [--data DIR] --verify RUN [--table FILE]\n";

// Repeats the usage lines of kRunnerUsage word for word, so a change to the options goes into both
// texts. The default quoted for --start-tick is the initial startTick in RunnerSettings.
const char kRunnerHelp[] =
    "usage: pelkodog-headless [--data DIR] [--keys FILE] [--frames N] [--start-tick MS]\n"
    "                         [--shot FRAME:FILE.png]... [--trace FILE]\n"
    "                         [--record FILE] [--keep-runs DIR] [--stream-from FRAME]\n"
    "       pelkodog-headless [--data DIR] --verify RUN [--table FILE]\n"
    "The whole game with no window and a virtual clock that moves 31 ms a frame.\n"
    "\n"
    "  --data DIR            the folder holding Graph/ and Sound/ (default: beside the runner)\n"
    "  --keys FILE           a key script or a recorded game (at most 4 MB): \"FRAME down KEY\",\n"
    "                        \"FRAME up KEY\" or \"FRAME close\" a line, '#' starts a comment\n"
    "  --frames N            stop after N frames\n"
    "  --start-tick MS       the tick count at start (default 100000)\n"
    "  --shot FRAME:FILE.png the frame as presented at the end of FRAME (-1: the loading screen)\n"
    "  --trace FILE          one JSON object a frame: the game's variables and the frame's hash\n"
    "  --record FILE         keep the game's own recording in FILE, as the desktop does\n"
    "  --keep-runs DIR       each game that enters the table leaves its run in DIR (run-N.run)\n"
    "  --stream-from FRAME   write frames FRAME on to stdout, raw, for the desktop's viewer\n"
    "  --verify RUN          replay a kept run and print whether it scored what it claims\n"
    "  --table FILE          with --verify: the rank in this high-score table too\n"
    "  --help                print this help and exit\n"
    "\n"
    "Exit status: 0, 2 for bad arguments or a bad script, 3 when a recorded game differs\n"
    "(--verify: 0 verified, 3 not, 2 a file that is no run or one of other rules).\n";

namespace {

// Both bounds are inclusive. value is written before the checks, so it counts only on true: "12x"
// leaves 12 in it and returns false.
bool ParseNumber(const std::string& text, long long minimum, long long maximum, long long& value)
{
    // strtoll would read empty text as 0 with end on the terminator, which would pass wherever 0
    // is in range.
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a stale error would
    // refuse a good number.
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= minimum && value <= maximum;
}

// False also when stat fails, so a missing script passes here and is reported when main reads it.
bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool KnownOption(const std::string& option)
{
    // Each name needs its own branch in ParseRunnerArgs: the last else there treats whatever is
    // left as --shot.
    static const char* const kOptions[] = {"--data",   "--keys",   "--frames",    "--start-tick",  "--shot", "--trace",
                                           "--verify", "--record", "--keep-runs", "--stream-from", "--table"};
    for (const char* known : kOptions)
        if (option == known) return true;
    return false;
}

}  // namespace

bool ParseRunnerArgs(int argc, const char* const* argv, RunnerSettings& settings, std::string& problem)
{
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Stops the pass at once, so later words and the --table check are skipped. After an
        // option that wants a value it is just that value: "--data --help" names a folder.
        if (option == "--help" || option == "-h") {
            settings.showHelp = true;
            return true;
        }
        // An unknown option is named as such, even as the last word.
        if (!KnownOption(option)) {
            problem = "unknown option " + EscapedExcerpt(option);
            return false;
        }
        // Only the end of argv counts as missing. A value may begin with a dash, as "--shot
        // -1:load.png" needs.
        if (i + 1 >= argc) {
            problem = "missing value after " + option;
            return false;
        }
        const std::string value = argv[++i];
        long long number = 0;
        if (option == "--verify" || option == "--record" || option == "--keep-runs" || option == "--table") {
            if (value.empty()) {
                problem = option + " takes a " + (option == "--keep-runs" ? "folder" : "file") + " name";
                return false;
            }
            if (option == "--table") {
                settings.tablePath = value;
            } else if (option == "--verify") {
                // Catches --keys given first. Empty can stand for "not given" because both options
                // refuse an empty value.
                if (!settings.keysPath.empty()) {
                    problem = "--verify and --keys cannot be used together";
                    return false;
                }
                settings.verify = true;
                settings.keysPath = value;
            } else if (option == "--record") {
                settings.recordPath = value;
            } else {
                settings.runsDir = value;
            }
        } else if (option == "--data" || option == "--keys" || option == "--trace") {
            // An empty name would quietly mean "none" (no keys, no trace).
            if (value.empty()) {
                problem = option + " takes a " + (option == "--data" ? "folder" : "file") + " name";
                return false;
            }
            if (option == "--data") {
                settings.dataDir = value;
            } else if (option == "--keys") {
                // Tests the flag, not keysPath, so a repeated --keys is allowed and the last one
                // stands.
                if (settings.verify) {
                    problem = "--verify and --keys cannot be used together";
                    return false;
                }
                // Reading a folder gives no text: the run would go on without keys.
                if (IsFolder(value)) {
                    problem = "--keys names a folder, not a key script: " + EscapedExcerpt(value);
                    return false;
                }
                settings.keysPath = value;
            } else {
                settings.tracePath = value;
            }
        } else if (option == "--stream-from") {
            // The upper limit fits a 32-bit long, so the cast below loses nothing.
            if (!ParseNumber(value, 0, 1000000000LL, number)) {
                problem = "--stream-from takes a frame number >= 0";
                return false;
            }
            settings.streamFrom = static_cast<long>(number);
        } else if (option == "--frames") {
            // 0 is a real limit, unlike the default -1: the run then ends at the loading screen,
            // frame -1.
            if (!ParseNumber(value, 0, 1000000000LL, number)) {
                problem = "--frames takes a whole number >= 0";
                return false;
            }
            settings.frameLimit = static_cast<long>(number);
        } else if (option == "--start-tick") {
            if (!ParseNumber(value, 0, 0xFFFFFFFFLL, number)) {
                problem = "--start-tick takes 0 to 4294967295";
                return false;
            }
            settings.startTick = static_cast<uint32_t>(number);
            // The value alone cannot show this, since a user may type the default 100000; main
            // lets a recording's start tick replace it only when this is false.
            settings.startTickGiven = true;
        } else {  // --shot
            // The first colon splits, so the path may hold more: "-1:a:b.png" gives frame -1 and
            // path "a:b.png". With ":b.png" the frame text is empty and ParseNumber refuses it.
            const size_t colon = value.find(':');
            if (colon == std::string::npos || !ParseNumber(value.substr(0, colon), -1, 1000000000LL, number) ||
                colon + 1 == value.size()) {
                problem = "--shot takes FRAME:FILE.png with FRAME -1 or more";
                return false;
            }
            // A repeated --shot adds a picture, where a repeated --frames replaces the number.
            settings.shots.push_back(Shot{static_cast<long>(number), value.substr(colon + 1)});
        }
    }
    if (!settings.tablePath.empty() && !settings.verify) {
        problem = "--table goes with --verify";
        return false;
    }
    return true;
}
