// Fuzzes the headless runner's command line: any list of words is either
// taken, with every value in its range (or --help asked for), or refused
// with a problem to print.
//
// Input: the words, each ended by a zero byte (the last one need not be).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner_args.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> words{"pelkodog-headless"};
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    if (!word.empty()) words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    argv.push_back(nullptr);

    RunnerSettings settings;
    settings.dataDir = "/default";
    std::string problem;
    if (ParseRunnerArgs(static_cast<int>(words.size()), argv.data(), settings, problem)) {
        if (!problem.empty()) std::abort();
        if (settings.frameLimit < -1 || settings.frameLimit > 1000000000L) std::abort();
        if (settings.dataDir.empty()) std::abort();
        for (const Shot& shot : settings.shots)
            if (shot.frame < -1 || shot.path.empty()) std::abort();
        // Every option takes one value, up to a --help, which ends the line.
        size_t taken = words.size();
        if (settings.showHelp) {
            taken = 1;
            while (words[taken] != "--help" && words[taken] != "-h") taken += 2;
        }
        if (taken % 2 != 1) std::abort();
    } else if (problem.empty()) {
        std::abort();
    }
    return 0;
}
