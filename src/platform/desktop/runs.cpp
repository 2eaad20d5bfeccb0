// Kept runs on the desktop: written like the high-score table (a temporary
// renamed over the target, never through a link), one file per table
// entry; a run whose entry has left the table goes with it.
#include "platform/desktop/runs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/common/excerpt.h"
#include "platform/common/folders.h"
#include "platform/common/run_record.h"
#include "platform/common/run_verdicts.h"
#include "platform/desktop/process.h"
#include "platform/platform.h"

#ifndef PELKODOG_VERSION
#define PELKODOG_VERSION "unknown"
#endif

namespace {

struct KeptRun {
    std::string path;
    RunClaim claim;
    int rank = 0;  // its entry's place in the table now; 0: none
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

// The runs in folder that read as whole runs; the others (a torn or damaged
// file, a FIFO under a run's name) go to unreadable, as "path: problem".
std::vector<KeptRun> ReadKeptRuns(const std::string& folder, std::vector<std::string>* unreadable = nullptr)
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
        if (ReadRunFile(run.path, recording, run.claim, problem) == 0)
            runs.push_back(run);
        else if (unreadable != nullptr)
            unreadable->push_back(run.path + ": " + problem);
    }
    closedir(directory);
    // Oldest first: of two runs of the same name and score, the older one
    // belongs to the entry above.
    std::sort(runs.begin(), runs.end(), [](const KeptRun& a, const KeptRun& b) {
        return a.claim.date != b.claim.date ? a.claim.date < b.claim.date : a.path < b.path;
    });
    return runs;
}

// Gives each run the place of the entry of the 200-byte table it belongs
// to (name and score), each entry taking at most one run, the older first.
void MatchRuns(std::vector<KeptRun>& runs, const uint8_t* table)
{
    for (int entry = 0; entry < 10; ++entry) {
        const uint8_t* record = table + 20 * entry;
        std::string name;
        for (int i = 0; i < 12 && record[i] != 0; ++i) name += static_cast<char>(record[i]);
        const int32_t score = static_cast<int32_t>(record[12] | record[13] << 8 | record[14] << 16 |
                                                   static_cast<uint32_t>(record[15]) << 24);
        for (KeptRun& run : runs) {
            if (run.rank != 0 || run.claim.name != name || run.claim.score != score) continue;
            run.rank = entry + 1;
            break;
        }
    }
}

// The 200 bytes of the table at path, when it holds a whole table.
bool ReadTable(const std::string& path, std::string& table)
{
    std::string reason;
    return PlatReadWholeFile(path, 200, &table, &reason) == kWholeReadDone && table.size() == 200;
}

// The table the runs in folder belong to: the one beside them when it is a
// whole table, else the one named by fallbackPath (the table that sent its
// runs to the player's folder), else the game's own table in memory.
std::string TableForRuns(const std::string& folder, const std::string& fallbackPath)
{
    std::string table;
    if (ReadTable(folder.substr(0, folder.size() - 5) + "/highscore.dat", table)) return table;
    if (!fallbackPath.empty() && ReadTable(fallbackPath, table)) return table;
    const uint8_t* own = RunRecordTable();
    return own != nullptr ? std::string(reinterpret_cast<const char*>(own), 200) : std::string();
}

// Removes the runs no entry of the table belongs to.
void PruneRuns(const std::string& folder, const std::string& table)
{
    if (table.size() != 200) return;
    std::vector<KeptRun> runs = ReadKeptRuns(folder);
    MatchRuns(runs, reinterpret_cast<const uint8_t*>(table.data()));
    for (size_t i = 0; i < runs.size(); ++i)
        if (runs[i].rank == 0 && unlink(runs[i].path.c_str()) != 0)
            PlatReport("cannot remove the run " + runs[i].path + ": " + std::strerror(errno));
}

enum KeepOutcome { kKept, kNoFolder, kNotKept };

// Writes the run into folder under a name nothing holds. kNoFolder (said
// only when quiet is unset) when the folder cannot take a new file.
KeepOutcome KeepRunIn(const std::string& folder, const std::string& text, const RunClaim& claim, bool quiet)
{
    // Runs are written into the folder itself, never through a link.
    struct stat info {};
    if (lstat(folder.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        PlatReport("cannot keep the game's run: " + folder + " is no folder (a link is not followed)");
        return kNotKept;
    }
    std::vector<std::string> made;
    if (!PlatMakePrivateFolders(folder, &made)) {
        if (!quiet) PlatReport("cannot keep the game's run: no folder " + folder);
        return kNoFolder;
    }
    // What a save killed on its way left; no save of ours is under way in
    // the folder while its lock can be had alone.
    PlatRemoveStaleRunTemporaries(folder, ".run");
    // A name taken by anything (a run, a link, a FIFO, a folder, another
    // copy's run written a moment ago) is never replaced: the next free one
    // is taken, and none is left after -99.
    const std::string stem = folder + "/" + RunFileStem(claim);
    bool kept = false;
    bool failed = false;
    for (int n = 1; n < 100 && !kept && !failed; ++n) {
        const std::string path = n == 1 ? stem + ".run" : stem + "-" + std::to_string(n) + ".run";
        const PlatFile file = PlatOpenForNewFile(path);
        if (file == kInvalidFile) {
            failed = !PlatNameWasTaken();
            continue;
        }
        const size_t written = PlatWriteFile(file, text.data(), text.size());
        kept = PlatCloseFile(file) && written == text.size();
        failed = !kept && !PlatNameWasTaken();
    }
    if (kept) return kKept;
    PlatRemoveEmptyFolders(made);
    if (!failed) {
        PlatReport("cannot keep the game's run in " + folder + ": every name for it is taken");
        return kNotKept;
    }
    if (!quiet) PlatReport("cannot keep the game's run in " + folder);
    return kNoFolder;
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
    // Under the table's lock: no other copy saves a table, keeps a run or
    // prunes meanwhile, so what is pruned is what no entry on disk holds.
    PlatLockFolderOf(tablePath);
    std::string folder = RunsFolderFor(tablePath);
    const std::string user = PlatUserDataFolder();
    const std::string userRuns = user.empty() ? std::string() : user + "/runs";
    // A table saved in place, in a folder that takes no new file, keeps its
    // runs in the player's own folder.
    const bool canMove = !userRuns.empty() && userRuns != folder;
    KeepOutcome outcome = KeepRunIn(folder, text, claim, canMove);
    if (outcome == kNoFolder && canMove) {
        outcome = KeepRunIn(userRuns, text, claim, false);
        if (outcome == kKept) {
            PlatReportOnce("the game's runs are kept in " + userRuns + " instead");
            folder = userRuns;
        }
    }
    if (outcome == kKept || outcome == kNotKept) PruneRuns(folder, TableForRuns(folder, tablePath));
    PlatUnlockFolder();
}

namespace {

// Runs the verifier on path; its verdict line goes to verdict (when
// captured) or straight to stdout. Returns its exit code, 2 when it could
// not run.
int RunVerifier(const std::string& path, const std::string& dataFolder, std::string* verdict,
                const std::string& tablePath = "")
{
    const std::string verifier = ProgramFolder() + "/pelkodog-headless";
    if (access(verifier.c_str(), X_OK) != 0) {
        const std::string problem = "cannot verify: no verifier " + verifier + " beside the game";
        if (verdict != nullptr)
            *verdict = problem;
        else
            std::printf("%s: %s\n", EscapedExcerpt(path, 4096).c_str(), EscapedLine(problem).c_str());
        return 2;
    }
    std::vector<std::string> words = {verifier};
    if (!dataFolder.empty()) words.insert(words.end(), {"--data", dataFolder});
    words.insert(words.end(), {"--verify", path});
    if (!tablePath.empty()) words.insert(words.end(), {"--table", tablePath});
    int out = -1;
    const pid_t child = StartChildProgram(words, verdict != nullptr ? &out : nullptr);
    if (child < 0) return 2;
    if (verdict != nullptr) {
        char buffer[4096];
        ssize_t got;
        while ((got = read(out, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
            if (got > 0 && verdict->size() < 64 * 1024) verdict->append(buffer, static_cast<size_t>(got));
        close(out);
        while (!verdict->empty() && verdict->back() == '\n') verdict->pop_back();
        // The line is "PATH: verdict".
        const std::string shownPath = EscapedExcerpt(path, 4096) + ": ";
        if (verdict->compare(0, shownPath.size(), shownPath) == 0) verdict->erase(0, shownPath.size());
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

std::string Base64Url(const std::string& bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t n = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8 |
                           static_cast<uint8_t>(bytes[i + 2]);
        out += digits[n >> 18];
        out += digits[(n >> 12) & 63];
        out += digits[(n >> 6) & 63];
        out += digits[n & 63];
    }
    if (i < bytes.size()) {
        uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        out += digits[n >> 18];
        out += digits[(n >> 12) & 63];
        if (i + 1 < bytes.size()) out += digits[(n >> 6) & 63];
    }
    return out;
}

// Raw DEFLATE (no zlib or gzip wrapper), as CompressionStream("deflate-raw").
std::string DeflateRaw(const std::string& text)
{
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return std::string();
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::string();
}

// An entry as the built-in table has it: never played, so it has no run.
bool IsBuiltInEntry(const uint8_t* record)
{
    static const char kBuiltInName[12] = "Pelko-Dog";
    for (int i = 0; i < 12; ++i)
        if (record[i] != static_cast<uint8_t>(kBuiltInName[i])) return false;
    const int32_t score =
        static_cast<int32_t>(record[12] | record[13] << 8 | record[14] << 16 | static_cast<uint32_t>(record[15]) << 24);
    const bool reservedZero = (record[16] | record[17] | record[18] | record[19]) == 0;
    return reservedZero && score >= 10 && score <= 100 && score % 10 == 0;
}

// Every kept run with its entry's place, and (path empty) every entry of the
// game's table that keeps no run, built-in ones left out.
std::vector<KeptRun> AllKeptRuns(const std::string& dataFolder, std::vector<std::string>* unreadable)
{
    std::vector<std::string> folders;
    const std::string user = PlatUserDataFolder();
    if (!user.empty()) folders.push_back(user + "/runs");
    const std::string game = dataFolder.empty() ? ProgramFolder() : dataFolder;
    const std::string gameTablePath = game + "/Graph/highscore.dat";
    folders.push_back(game + "/Graph/runs");
    // The table the game reads: the player's copy when it is whole.
    std::string gameTable;
    if (user.empty() || !ReadTable(user + "/highscore.dat", gameTable)) ReadTable(gameTablePath, gameTable);
    bool entryHasRun[10] = {};
    std::vector<KeptRun> runs;
    for (const std::string& folder : folders) {
        std::vector<KeptRun> some = ReadKeptRuns(folder, unreadable);
        // The table beside them (or the one that sent them to the player's
        // folder) says which entry each belongs to now.
        const std::string table = TableForRuns(folder, gameTablePath);
        if (table.size() == 200) MatchRuns(some, reinterpret_cast<const uint8_t*>(table.data()));
        if (!gameTable.empty() && table == gameTable)
            for (const KeptRun& run : some)
                if (run.rank > 0) entryHasRun[run.rank - 1] = true;
        runs.insert(runs.end(), some.begin(), some.end());
    }
    for (int entry = 0; entry < 10 && gameTable.size() == 200; ++entry) {
        const uint8_t* record = reinterpret_cast<const uint8_t*>(gameTable.data()) + 20 * entry;
        if (entryHasRun[entry] || IsBuiltInEntry(record)) continue;
        KeptRun missing;
        for (int i = 0; i < 12 && record[i] != 0; ++i) missing.claim.name += static_cast<char>(record[i]);
        missing.claim.score = static_cast<int32_t>(record[12] | record[13] << 8 | record[14] << 16 |
                                                   static_cast<uint32_t>(record[15]) << 24);
        missing.rank = entry + 1;
        runs.push_back(missing);
    }
    std::stable_sort(runs.begin(), runs.end(), [](const KeptRun& a, const KeptRun& b) {
        return a.claim.score != b.claim.score ? a.claim.score > b.claim.score : a.claim.date < b.claim.date;
    });
    return runs;
}

}  // namespace

int SdlVerifyRun(const std::string& path, const std::string& dataFolder, const std::string& tablePath)
{
    return RunVerifier(path, dataFolder, nullptr, tablePath);
}

namespace {

// A run that verifies is listed as such, with what of its start the game
// never gives when there is something.
std::string Shown(int code, const std::string& verdict)
{
    if (code != 0) return verdict;
    const size_t but = verdict.find("; but ");
    return "verifies" + (but == std::string::npos ? std::string() : verdict.substr(but));
}

}  // namespace

int SdlListRuns(const std::string& dataFolder)
{
    std::vector<std::string> unreadable;
    const std::vector<KeptRun> runs = AllKeptRuns(dataFolder, &unreadable);
    if (runs.empty() && unreadable.empty()) {
        std::printf("no kept runs (a game that enters the high-score table keeps one)\n");
        return 0;
    }
    if (!runs.empty()) std::printf("%-4s %7s  %-12s %-20s %s\n", "rank", "score", "name", "date", "verdict");
    int failed = 0;
    // A run judged before is not replayed again: its verdict is kept, tied
    // to its bytes. Only the runs listed now stay in the cache.
    const std::string cachePath = RunVerdictsPath();
    const std::vector<KeptVerdict> cached = LoadRunVerdicts(cachePath);
    std::vector<KeptVerdict> keep;
    bool judgedAfresh = false;
    for (const KeptRun& run : runs) {
        if (run.path.empty()) {  // an entry whose run is gone, or was never kept
            std::printf("%-4d %7s  %-12s %-20s %s\n", run.rank, GroupedNumber(run.claim.score).c_str(),
                        EncodeRunName(run.claim.name).c_str(), "-", "no run kept for this entry");
            continue;
        }
        std::string text;
        std::string reason;
        const bool readable = PlatReadWholeFile(run.path, kRunFileLimit, &text, &reason) == kWholeReadDone;
        const std::string key =
            RunVerdictKey(text, dataFolder.empty() ? ProgramFolder() : dataFolder, PELKODOG_VERSION);
        const KeptVerdict* known = readable ? FindRunVerdict(cached, key) : nullptr;
        std::string verdict;
        const int code = known != nullptr ? known->code : RunVerifier(run.path, dataFolder, &verdict);
        if (known != nullptr) verdict = known->verdict;
        judgedAfresh = judgedAfresh || known == nullptr;
        if (readable && (code == 0 || code == 3) && !verdict.empty()) keep.push_back(KeptVerdict{key, code, verdict});
        if (code != 0) ++failed;
        const std::string rank = run.rank > 0 ? std::to_string(run.rank) : "-";
        std::printf("%-4s %7s  %-12s %-20s %s\n      %s\n", rank.c_str(), GroupedNumber(run.claim.score).c_str(),
                    ShownName(run.claim.name).c_str(), run.claim.date.c_str(),
                    EscapedLine(Shown(code, verdict)).c_str(), EscapedExcerpt(run.path, 4096).c_str());
    }
    if (!cachePath.empty() && (judgedAfresh || keep.size() != cached.size())) SaveRunVerdicts(cachePath, keep);
    // A kept run that cannot be read is no run that verifies: it is listed too.
    for (const std::string& line : unreadable) std::printf("%s\n", EscapedExcerpt(line, 4096).c_str());
    return failed == 0 && unreadable.empty() ? 0 : 3;
}

std::string ShareLinkFor(const std::string& runText, const std::string& pageAddress)
{
    return pageAddress + "#run=" + Base64Url(DeflateRaw(CompactRecordingText(runText)));
}

int SdlShareRun(const std::string& path, const std::string& pageAddress)
{
    // Read once, through the one reader of outside files, and shared only
    // when it is a whole run.
    std::string text;
    std::string reason;
    const PlatWholeRead read = PlatReadWholeFile(path, kRunFileLimit, &text, &reason);
    Recording recording;
    RunClaim claim;
    std::string problem = "cannot read the run: " + (read == kWholeReadMissing ? std::string("no such file") : reason);
    const int code = read == kWholeReadDone ? ParseRunText(text, recording, claim, problem) : 2;
    if (code != 0) {
        std::fprintf(stderr, "pelkodog: %s\n", EscapedLine(path + ": " + problem).c_str());
        return code;
    }
    // The page takes no link whose run is longer than this: a longer link
    // would be printed as if it worked and then be refused there.
    const std::string link = ShareLinkFor(text, pageAddress);
    const size_t data = link.size() - pageAddress.size() - 5;
    if (data > kShareLinkLimit) {
        std::fprintf(
            stderr,
            "pelkodog: %s: cannot share the run: its link would carry %zu KiB, more than the %zu KiB the page takes\n",
            EscapedLine(path).c_str(), (data + 1023) / 1024, kShareLinkLimit / 1024);
        return 2;
    }
    std::printf("%s\n", link.c_str());
    return 0;
}
