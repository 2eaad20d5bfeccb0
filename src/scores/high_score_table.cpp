// The ten best scores: the built-in table, highscore.dat beside the
// executable (or in the player's data folder), and the insertion of a newly
// confirmed score. Also the name being typed for it. A save puts the new
// entry into the table as the file holds it then, under the folder's lock,
// so that two copies ending games together both keep theirs.
#include "scores/high_score_table.h"

#include <cstring>
#include <string>
#include <vector>

#include "gfx/data_dirs.h"
#include "platform/platform.h"

std::array<HighScoreEntry, kHighScoreCount> highScores{};
std::array<char, 20> nameBuffer{};
int32_t nameLength = 0;
int insertedSlot = -1;
int ownInsertedSlot = -1;
std::string savedTablePath;

namespace {

// The table as it stood before the last insertion, and what it inserted,
// until a save has put that entry into the file's table.
std::array<HighScoreEntry, kHighScoreCount> tableBeforeInsert{};
std::array<char, kMaxNameLength + 1> pendingName{};
int16_t pendingScore = 0;
bool insertPending = false;

const char kHighScoreFileName[] = "highscore.dat";
const char kBuiltInName[] = "Pelko-Dog";

// Mend (lost data): an install in a read-only folder could never keep a new
// high score, so the table then lives in the player's data folder instead
// (PlatUserDataFolder), as the same 200 bytes. Empty when there is none.
std::string UserHighScorePath()
{
    std::string folder = PlatUserDataFolder();
    if (folder.empty()) return folder;
    return folder + "/" + kHighScoreFileName;
}

// Reads up to 200 bytes of path over the start of the table; false when the
// file could not be opened. A missing file is created empty when create is set.
bool ReadHighScoreFile(const std::string& path, bool create)
{
    PlatFile file = PlatOpenOwnFileForRead(path, create);
    if (file == kInvalidFile) return false;
    PlatReadFile(file, highScores.data(), kHighScoreFileBytes);
    PlatCloseFile(file);
    return true;
}

void InsertIntoTable(const char* name, int16_t newScore);

// Mend (lost data): another copy sharing the folder may have saved since
// this one read the file. The new entry goes into what the file holds now
// as the table it was inserted into. Only a whole table is one a copy
// saved: a missing, short or damaged file leaves this copy's own table.
void MergeWithFile(const std::string& path)
{
    if (!insertPending || PlatRegularFileSize(path) != kHighScoreFileBytes) return;
    const std::array<HighScoreEntry, kHighScoreCount> own = highScores;
    const int slot = insertedSlot;
    highScores = tableBeforeInsert;
    if (!ReadHighScoreFile(path, false)) {
        highScores = own;
        insertedSlot = slot;
        return;
    }
    InsertIntoTable(pendingName.data(), pendingScore);
}

// Replaces path with the 200 bytes of the table; true when the new file is in place.
bool WriteHighScoreFile(const std::string& path)
{
    PlatFile file = PlatOpenForWrite(path);
    if (file == kInvalidFile) return false;
    size_t written = PlatWriteFile(file, highScores.data(), kHighScoreFileBytes);
    bool committed = PlatCloseFile(file);
    if (!committed || written != static_cast<size_t>(kHighScoreFileBytes)) return false;
    savedTablePath = path;
    return true;
}

// Mend (lost data): the player's folder is made only for a file about to be
// written in it, and what was made for a save that failed is taken away.
bool WriteIntoNewFolders(const std::string& path)
{
    std::vector<std::string> made;
    if (!PlatMakePrivateFolders(path.substr(0, path.find_last_of('/')), &made)) return false;
    if (WriteHighScoreFile(path)) return true;
    PlatRemoveEmptyFolders(made);
    return false;
}

// The file re-read, the entry put in and the file replaced, all under the
// folder's lock; newFolders: the folder may have to be made first.
bool SaveMerged(const std::string& path, bool newFolders)
{
    if (newFolders) return WriteIntoNewFolders(path);  // nothing there yet to merge with
    PlatLockFolderOf(path);
    MergeWithFile(path);
    const bool saved = WriteHighScoreFile(path);
    PlatUnlockFolder();
    return saved;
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
    JoinPath(graphDir, kHighScoreFileName, scratchPath);
    std::string userPath = UserHighScorePath();
    // Mend (shared data): an installed copy's data folder belongs to every
    // user and is never written, not even by root: the table is the player's
    // own file, or the built-in one until the first save makes it.
    const bool installed = PlatIsInstalledCopy();
    // Saves cut short by a crash leave their temporaries behind.
    if (!installed) PlatRemoveStaleTemporaries(scratchPath);
    if (!userPath.empty()) PlatRemoveStaleTemporaries(userPath);
    if (installed) {
        if (PlatRegularFileSize(userPath) >= 0) ReadHighScoreFile(userPath, false);
        return;
    }

    // Once the table has gone to the player's folder, that copy is the newer
    // one; an empty or damaged copy there must not hide the one in Graph/.
    if (PlatRegularFileSize(userPath) == kHighScoreFileBytes && ReadHighScoreFile(userPath, false)) return;
    ReadHighScoreFile(scratchPath, true);
}

void SaveHighScores()
{
    savedTablePath.clear();
    // Mend (lost data): the table goes beside the executable whenever that
    // file can be written; a copy in the player's folder, which
    // LoadHighScores reads first, is kept up to date with it.
    JoinPath(graphDir, kHighScoreFileName, scratchPath);
    const std::string graphPath = scratchPath;
    std::string userPath = UserHighScorePath();
    const bool userCopyExists = PlatRegularFileSize(userPath) >= 0;
    if (PlatIsInstalledCopy()) {  // the player's own folder only (see LoadHighScores)
        const bool saved = !userPath.empty() && SaveMerged(userPath, !userCopyExists);
        insertPending = false;
        if (!saved) PlatReport("high scores not saved: the new entry lasts until the game ends");
        return;
    }
    if (PlatRegularFileSize(userPath) == kHighScoreFileBytes) {
        // The copy loading reads first is the one the entry goes into; the
        // file beside the executable then gets the same table.
        const bool userSaved = SaveMerged(userPath, false);
        insertPending = false;
        const bool graphSaved = SaveMerged(graphPath, false);
        if (userSaved) {
            savedTablePath = userPath;
            if (!graphSaved) PlatReportOnce("high scores are kept in " + userPath + " instead");
            return;
        }
        if (!graphSaved) PlatReport("high scores not saved: the new entry lasts until the game ends");
        return;
    }
    const bool graphSaved = SaveMerged(graphPath, false);
    if (graphSaved) {
        insertPending = false;
        if (userCopyExists) SaveMerged(userPath, false);  // a damaged copy there, mended
        return;
    }
    if (!userPath.empty() && SaveMerged(userPath, !userCopyExists)) {
        insertPending = false;
        PlatReportOnce("high scores are kept in " + userPath + " instead");
        return;
    }
    insertPending = false;
    PlatReport("high scores not saved: the new entry lasts until the game ends");
}

void InsertHighScore(const char* name, int16_t newScore)
{
    tableBeforeInsert = highScores;
    int i = 0;
    for (; i < kMaxNameLength && name[i] != '\0'; ++i) pendingName[i] = name[i];
    for (; i <= kMaxNameLength; ++i) pendingName[i] = '\0';
    pendingScore = newScore;
    InsertIntoTable(name, newScore);
    ownInsertedSlot = insertedSlot;
    insertPending = insertedSlot >= 0;
}

namespace {

void InsertIntoTable(const char* name, int16_t newScore)
{
    int32_t wideScore = newScore;
    int slot = 0;
    while (slot < kHighScoreCount && highScores[slot].score >= wideScore) ++slot;
    insertedSlot = slot < kHighScoreCount ? slot : -1;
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

}  // namespace
