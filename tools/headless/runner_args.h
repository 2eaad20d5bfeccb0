// The headless runner's command line: the options, their defaults and the
// checks on their values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Shot {
    long frame;
    std::string path;
};

struct RunnerSettings {
    std::string dataDir;
    std::string keysPath;
    long frameLimit = -1;
    uint32_t startTick = 100000;
    bool startTickGiven = false;  // --start-tick wins over a recording's
    std::vector<Shot> shots;
    std::string tracePath;
    bool showHelp = false;   // --help: print kRunnerHelp and do nothing else
    bool verify = false;     // --verify FILE: keysPath is a run to check
    std::string tablePath;   // --table FILE: with --verify, a table to rank the run in too
    std::string recordPath;  // --record FILE: the game's own recording, as the desktop keeps it
    std::string runsDir;     // --keep-runs DIR: each run that recording makes, a file in DIR
    long streamFrom = -1;    // --stream-from F: frames F on, raw, to stdout (the desktop's viewer)
};

// The usage lines printed under a problem with the command line.
extern const char kRunnerUsage[];
// What --help prints: the usage and a line on each option.
extern const char kRunnerHelp[];

// Reads the options argv[1] .. argv[argc - 1] into settings, which holds the
// defaults on entry. False on the first bad option, with problem saying which
// and why in one line; settings may then be partly filled.
bool ParseRunnerArgs(int argc, const char* const* argv, RunnerSettings& settings, std::string& problem);
