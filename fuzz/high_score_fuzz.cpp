// Fuzzes the high-score file through its whole life: any highscore.dat is
// read over the built-in table, shown on the table screen, gets a new score
// inserted, is saved and read back. The table always holds the file's first
// 200 bytes over the built-in ones, the insertion moves whole records, and
// what is read back is exactly what was saved.
//
// Input: the file's bytes. Past the 200 that the game reads, 2 more give the
// new score (little-endian) and up to 10 more the typed name.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_game.h"
#include "game/game_state.h"
#include "gfx/data_dirs.h"
#include "scores/high_score_table.h"
#include "screens/name_entry.h"
#include "screens/score_table_screen.h"

namespace {

typedef std::array<HighScoreEntry, kHighScoreCount> Table;

std::string graphFile;

bool SameTable(const Table& a, const Table& b)
{
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

void WriteGraphFile(const uint8_t* data, size_t size)
{
    const int fd = open(graphFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    for (size_t done = 0; done < size;) {
        const ssize_t put = write(fd, data + done, size - done);
        if (put <= 0) std::abort();
        done += static_cast<size_t>(put);
    }
    close(fd);
}

// What the saved file holds: it must be exactly the 200 bytes of the table.
bool GraphFileHolds(const Table& table)
{
    uint8_t bytes[kHighScoreFileBytes + 1];
    const int fd = open(graphFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    size_t got = 0;
    for (ssize_t n; (n = read(fd, bytes + got, sizeof bytes - got)) > 0;) got += static_cast<size_t>(n);
    close(fd);
    return got == kHighScoreFileBytes && std::memcmp(bytes, table.data(), kHighScoreFileBytes) == 0;
}

// The table after inserting score under name: the first entry lower than it
// and all below move down one record; the new one takes bytes 0-9 of the
// name, keeping bytes 10-11 and reserved of the record it lies over.
Table ExpectedInsertion(const Table& before, const char* name, int16_t newScore)
{
    Table after = before;
    int slot = 0;
    while (slot < kHighScoreCount && before[slot].score >= newScore) ++slot;
    if (slot == kHighScoreCount) return after;
    for (int k = slot + 1; k < kHighScoreCount; ++k) after[k] = before[k - 1];
    after[slot].score = newScore;
    std::memcpy(after[slot].name, name, kMaxNameLength);
    return after;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgame::LoadGame();
    // The table's folder is the scratch copy of Graph/.
    graphFile = graphDir + "highscore.dat";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteGraphFile(data, size);
    FillBuiltInHighScores();
    Table expected = highScores;
    std::memcpy(expected.data(), data, std::min<size_t>(size, kHighScoreFileBytes));
    LoadHighScores();
    if (!SameTable(highScores, expected)) std::abort();

    int16_t newScore = 0;
    if (size >= kHighScoreFileBytes + 2)
        newScore = static_cast<int16_t>(data[kHighScoreFileBytes] | data[kHighScoreFileBytes + 1] << 8);
    // The name as the keyboard leaves it: up to 10 characters, zero after them.
    nameBuffer.fill(0);
    nameLength = 0;
    for (size_t i = kHighScoreFileBytes + 2; i < size && nameLength < kMaxNameLength && data[i] != 0; ++i)
        nameBuffer[nameLength++] = static_cast<char>(data[i]);

    score = newScore;
    showYourScore = 1;
    PlatSeedRandom(1);
    HighScoresFrame();

    expected = ExpectedInsertion(highScores, nameBuffer.data(), newScore);
    InsertHighScore(nameBuffer.data(), newScore);
    if (!SameTable(highScores, expected)) std::abort();
    NameKeyboardFrame();

    SaveHighScores();
    if (!GraphFileHolds(expected)) std::abort();
    FillBuiltInHighScores();
    LoadHighScores();
    if (!SameTable(highScores, expected)) std::abort();
    return 0;
}
