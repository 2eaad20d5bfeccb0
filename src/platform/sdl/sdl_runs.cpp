// Kept runs on the desktop: written like the high-score table (a temporary
// renamed over the target, never through a link), one file per table
// entry; a run whose entry has left the table goes with it.
#include "platform/sdl/sdl_runs.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/common/folders.h"
#include "platform/common/run_record.h"
#include "platform/platform.h"

namespace {

struct KeptRun {
    std::string path;
    RunClaim claim;
};

bool EndsWith(const std::string& text, const char* tail)
{
    const size_t length = std::strlen(tail);
    return text.size() >= length && text.compare(text.size() - length, length, tail) == 0;
}

// "2026-12-22T12:34:56Z" and 1234: "20261222-123456-1234".
std::string RunFileStem(const RunClaim& claim)
{
    std::string digits;
    for (char c : claim.date)
        if (c >= '0' && c <= '9') digits += c;
    if (digits.size() != 14) digits = "00000000000000";
    return digits.substr(0, 8) + "-" + digits.substr(8) + "-" + std::to_string(claim.score);
}

std::vector<KeptRun> ReadKeptRuns(const std::string& folder)
{
    std::vector<KeptRun> runs;
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) return runs;
    while (const dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name[0] == '.' || !EndsWith(name, ".run")) continue;
        KeptRun run;
        run.path = folder + "/" + name;
        Recording recording;
        std::string problem;
        if (ReadRunFile(run.path, recording, run.claim, problem) == 0) runs.push_back(run);
    }
    closedir(directory);
    // Oldest first: of two runs of the same name and score, the older one
    // belongs to the entry above.
    std::sort(runs.begin(), runs.end(), [](const KeptRun& a, const KeptRun& b) {
        return a.claim.date != b.claim.date ? a.claim.date < b.claim.date : a.path < b.path;
    });
    return runs;
}

// Removes the runs no entry of the 200-byte table matches (name and score),
// each entry taking at most one run.
void PruneRuns(const std::string& folder, const uint8_t* table)
{
    std::vector<KeptRun> runs = ReadKeptRuns(folder);
    std::vector<bool> matched(runs.size(), false);
    for (int entry = 0; entry < 10; ++entry) {
        const uint8_t* record = table + 20 * entry;
        std::string name;
        for (int i = 0; i < 12 && record[i] != 0; ++i) name += static_cast<char>(record[i]);
        const int32_t score = static_cast<int32_t>(record[12] | record[13] << 8 | record[14] << 16 |
                                                   static_cast<uint32_t>(record[15]) << 24);
        for (size_t i = 0; i < runs.size(); ++i) {
            if (matched[i] || runs[i].claim.name != name || runs[i].claim.score != score) continue;
            matched[i] = true;
            break;
        }
    }
    for (size_t i = 0; i < runs.size(); ++i)
        if (!matched[i] && unlink(runs[i].path.c_str()) != 0)
            PlatReport("cannot remove the run " + runs[i].path + ": " + std::strerror(errno));
}

}  // namespace

std::string RunsFolderFor(const std::string& tablePath)
{
    const size_t slash = tablePath.find_last_of('/');
    return (slash == std::string::npos ? std::string(".") : tablePath.substr(0, slash)) + "/runs";
}

void SdlKeepRun(const std::string& tablePath, const std::string& text, const RunClaim& claim)
{
    if (tablePath.empty()) return;  // the entry itself was not kept
    const std::string folder = RunsFolderFor(tablePath);
    std::vector<std::string> made;
    if (!PlatMakePrivateFolders(folder, &made)) {
        PlatReport("cannot keep the game's run: no folder " + folder);
        return;
    }
    std::string path = folder + "/" + RunFileStem(claim) + ".run";
    for (int n = 2; PlatRegularFileSize(path) >= 0 && n < 100; ++n)
        path = folder + "/" + RunFileStem(claim) + "-" + std::to_string(n) + ".run";
    const PlatFile file = PlatOpenForWrite(path);
    bool kept = file != kInvalidFile;
    if (kept) {
        const size_t written = PlatWriteFile(file, text.data(), text.size());
        kept = PlatCloseFile(file) && written == text.size();
    }
    if (!kept) {
        PlatRemoveEmptyFolders(made);
        PlatReport("cannot keep the game's run in " + folder);
    }
    const uint8_t* table = RunRecordTable();
    if (table != nullptr) PruneRuns(folder, table);
}
