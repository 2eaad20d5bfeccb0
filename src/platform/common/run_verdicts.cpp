// The cache of --runs: one line a verdict, "KEY CODE VERDICT".
#include "platform/common/run_verdicts.h"

#include <cstdio>
#include <sstream>

#include "platform/common/folders.h"
#include "platform/common/instance_link.h"
#include "platform/common/recording.h"
#include "platform/plat_files.h"
#include "platform/plat_folders.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

// Far more than the runs two tables keep (ten each); a longer file is no
// cache of ours.
constexpr size_t kVerdictsFileLimit = 256 * 1024;

// Lowercase only, as the "%016llx" in RunVerdictKey writes it. Loading and saving both ask this,
// so a key with a capital digit is dropped on either way.
bool IsKey(const std::string& word)
{
    return word.size() == 16 && word.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// "a/b/verdicts" gives "a/b"; a bare "verdicts" gives ".", the current folder.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

std::string RunVerdictsPath()
{
    const std::string state = XdgFolder("XDG_STATE_HOME", ".local/state");
    return state.empty() ? std::string() : state + "/pelkodog/verdicts";
}

// Hashes the joined parts with XXH3. The lengths keep "ab" + "c" ("2:ab1:c") apart from "a" + "bc"
// ("1:a2:bc"). A change of kGameBehaviour alone gives new keys, so verdicts kept under the old
// rules are no longer found.
std::string RunVerdictKey(const std::string& runText, const std::string& dataFolder, const std::string& version)
{
    // Every part with its length before it, so that no two sets of parts
    // make the same bytes.
    std::string parts;
    for (const std::string& part : {version, std::to_string(kGameBehaviour), dataFolder, runText})
        parts += std::to_string(part.size()) + ":" + part;
    // 16 digits and the closing zero. The padding to 16 matters: the loader cuts lines at fixed
    // columns.
    char key[17];
    std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(XXH3_64bits(parts.data(), parts.size())));
    return key;
}

std::vector<KeptVerdict> LoadRunVerdicts(const std::string& path)
{
    std::vector<KeptVerdict> verdicts;
    if (path.empty()) return verdicts;
    std::string text;
    std::string reason;
    if (PlatReadWholeFile(path, kVerdictsFileLimit, &text, &reason) != kWholeReadDone) return verdicts;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        KeptVerdict kept;
        kept.key = line.substr(0, 16);
        // Columns: key 0 to 15, space 16, code 17, space 18, verdict from 19. The length test
        // comes before the indexing, and 20 leaves the verdict at least one character.
        if (!IsKey(kept.key) || line.size() < 20 || line[16] != ' ' || (line[17] != '0' && line[17] != '3') ||
            line[18] != ' ')
            continue;
        kept.code = line[17] - '0';
        kept.verdict = line.substr(19);
        // A verdict is the verifier's one line of printable words.
        bool printable = !kept.verdict.empty();
        // The cast keeps bytes from 0x80 up: as a signed char they would be negative and fail the
        // test. A '\r' at the line's end does fail, and the line is dropped.
        for (char c : kept.verdict) printable = printable && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
        if (printable) verdicts.push_back(kept);
    }
    return verdicts;
}

// The pointer goes into verdicts, so it holds only until that vector changes. Of two entries with
// one key the first wins.
const KeptVerdict* FindRunVerdict(const std::vector<KeptVerdict>& verdicts, const std::string& key)
{
    for (const KeptVerdict& kept : verdicts)
        if (kept.key == key) return &kept;
    return nullptr;
}

bool SaveRunVerdicts(const std::string& path, const std::vector<KeptVerdict>& verdicts)
{
    if (path.empty()) return false;
    const std::string folder = FolderOf(path);
    std::vector<std::string> made;
    // made is handed on to PlatRemoveEmptyFolders when the file cannot be opened.
    PlatMakePrivateFolders(folder, &made);
    if (!IsSafeFolder(folder)) return false;
    std::string text;
    // An entry the loader could not read back is left out; a newline inside a verdict would break
    // its line in two.
    for (const KeptVerdict& kept : verdicts) {
        if (!IsKey(kept.key) || (kept.code != 0 && kept.code != 3) || kept.verdict.empty() ||
            kept.verdict.find('\n') != std::string::npos)
            continue;
        text += kept.key + " " + std::to_string(kept.code) + " " + kept.verdict + "\n";
    }
    const PlatFile file = PlatOpenForWrite(path);
    if (file == kInvalidFile) {
        PlatRemoveEmptyFolders(made);
        return false;
    }
    const bool written = PlatWriteFile(file, text.data(), text.size()) == text.size();
    // The close comes first in the test, so the file is closed even after a short write; both must
    // succeed.
    return PlatCloseFile(file) && written;
}
