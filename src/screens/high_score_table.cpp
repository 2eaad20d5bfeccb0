// The ten best scores: the built-in table, highscore.dat beside the
// executable (or in the player's data folder), and the insertion of a newly
// confirmed score. Also the name being typed for it.
#include "screens/high_score_table.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "gfx/data_dirs.h"
#include "platform/platform.h"

std::array<HighScoreEntry, kHighScoreCount> highScores{};
std::array<char, 20> nameBuffer{};
int32_t nameLength = 0;

namespace {

const char kHighScoreFileName[] = "highscore.dat";
const char kBuiltInName[] = "Pelko-Dog";

// Mend (lost data): an install in a read-only folder could never keep a new
// high score, so the table then lives in the player's data folder instead:
// $XDG_DATA_HOME/pelkodog/highscore.dat when XDG_DATA_HOME is an absolute
// path, else $HOME/.local/share/pelkodog/highscore.dat. The file there is the
// same 200 bytes. Empty when neither variable gives an absolute folder.
std::string UserDataFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/pelkodog";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share/pelkodog";
    return std::string();
}

std::string UserHighScorePath()
{
    std::string folder = UserDataFolder();
    if (folder.empty()) return folder;
    return folder + "/" + kHighScoreFileName;
}

bool FileExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// Creates every missing folder of path, each one readable by its owner only.
bool MakePrivateFolders(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::is_directory(path, error)) return true;
    if (path.has_parent_path() && path.parent_path() != path && !MakePrivateFolders(path.parent_path())) return false;
    if (!fs::create_directory(path, error) && !fs::is_directory(path, error)) return false;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, error);
    return true;
}

// Reads up to 200 bytes of path over the start of the table; false when the
// file could be neither opened nor created.
bool ReadHighScoreFile(const std::string& path)
{
    PlatFile file = PlatOpenForRead(path);
    if (file == kInvalidFile) return false;
    PlatReadFile(file, highScores.data(), kHighScoreFileBytes);
    PlatCloseFile(file);
    return true;
}

// Replaces path with the 200 bytes of the table; true when the new file is in place.
bool WriteHighScoreFile(const std::string& path)
{
    PlatFile file = PlatOpenForWrite(path);
    if (file == kInvalidFile) return false;
    size_t written = PlatWriteFile(file, highScores.data(), kHighScoreFileBytes);
    bool committed = PlatCloseFile(file);
    return committed && written == static_cast<size_t>(kHighScoreFileBytes);
}

}  // namespace

void FillBuiltInHighScores()
{
    for (int i = 0; i < kHighScoreCount; ++i) {
        HighScoreEntry& entry = highScores[i];
        std::memset(&entry, 0, sizeof(entry));
        std::memcpy(entry.name, kBuiltInName, sizeof(kBuiltInName));
        entry.score = 100 - 10 * i;
    }
}

void LoadHighScores()
{
    // Once the table has gone to the player's folder, that copy is the newer one.
    std::string userPath = UserHighScorePath();
    if (FileExists(userPath) && ReadHighScoreFile(userPath)) return;

    JoinPath(graphDir, kHighScoreFileName, scratchPath);
    ReadHighScoreFile(scratchPath);
}

void SaveHighScores()
{
    // A table already kept in the player's folder stays there: LoadHighScores
    // reads that copy first, so writing beside the executable would be lost.
    std::string userPath = UserHighScorePath();
    if (FileExists(userPath) && WriteHighScoreFile(userPath)) return;

    JoinPath(graphDir, kHighScoreFileName, scratchPath);
    if (WriteHighScoreFile(scratchPath)) return;

    if (userPath.empty()) return;
    if (!MakePrivateFolders(std::filesystem::path(userPath).parent_path())) return;
    WriteHighScoreFile(userPath);
}

void InsertHighScore(const char* name, int16_t newScore)
{
    int32_t wideScore = newScore;
    int slot = 0;
    while (slot < kHighScoreCount && highScores[slot].score >= wideScore) ++slot;
    if (slot == kHighScoreCount) return;

    for (int k = kHighScoreCount - 1; k > slot; --k) highScores[k] = highScores[k - 1];

    // Only bytes 0-9 of the name are written: bytes 10-11 and reserved keep
    // what the slot held, the record that has just moved down (or the dropped
    // one in the last slot). The typed name is zero past its end, so copying
    // up to its terminator and zero-filling gives the same ten bytes.
    HighScoreEntry& entry = highScores[slot];
    entry.score = wideScore;
    int i = 0;
    for (; i < kMaxNameLength && name[i] != '\0'; ++i) entry.name[i] = name[i];
    for (; i < kMaxNameLength; ++i) entry.name[i] = '\0';
}
