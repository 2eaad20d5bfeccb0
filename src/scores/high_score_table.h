// The ten best scores: the record, the built-in table, the file and the
// insertion of a new score; the name being typed for it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>

// One record of the table, the same in memory and in highscore.dat.
struct HighScoreEntry {
    char name[12];     // ends at the first zero byte or at the field's end
    int32_t score;     // little-endian on disk
    int32_t reserved;  // never set; moves along with its record
};
static_assert(sizeof(HighScoreEntry) == 20, "a high-score record is 20 bytes on disk");
static_assert(std::is_trivially_copyable<HighScoreEntry>::value, "records are copied as bytes");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "highscore.dat is read straight into memory");

constexpr int kHighScoreCount = 10;
constexpr int kHighScoreFileBytes = kHighScoreCount * 20;
constexpr int kMaxNameLength = 10;

extern std::array<HighScoreEntry, kHighScoreCount> highScores;
static_assert(sizeof(highScores) == 200, "highscore.dat is 200 bytes");
extern std::array<char, 20> nameBuffer;
extern int32_t nameLength;

void FillBuiltInHighScores();
void LoadHighScores();
void SaveHighScores();
void InsertHighScore(const char* name, int16_t newScore);
// The slot the last InsertHighScore filled (0 = top); -1 when it changed
// nothing. SaveHighScores moves it to the entry's slot in the table it
// wrote, which holds what other copies saved meanwhile (-1: pushed out).
extern int insertedSlot;
// The slot the last InsertHighScore gave in this copy's own table.
extern int ownInsertedSlot;
// The file the last SaveHighScores wrote; empty when it wrote none.
extern std::string savedTablePath;
