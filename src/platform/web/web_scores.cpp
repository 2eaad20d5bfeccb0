// The high-score table in the browser: the same 200-byte file as on the
// desktop, in the page's own file system, and a copy of it in the browser's
// storage that survives reloads. The copy is put back before the game reads
// the file and taken again whenever the game has written it. A replay starts
// from its own table (or the built-in one) and keeps nothing. The file is
// looked at only after the game has written a file, never every frame.
#include <cstdio>
#include <vector>

#include "platform/common/files_written.h"
#include "platform/platform.h"
#include "platform/web/web_backend.h"

namespace {

constexpr int kTableBytes = 200;

std::vector<uint8_t> kept;  // what the browser's storage holds (or was offered last)
bool keeping = false;
uint64_t writesSeen = 0;  // FilesWrittenCount when the file was last looked at

bool ReadFileBytes(const char* path, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    uint8_t buffer[kTableBytes + 1];
    const size_t got = std::fread(buffer, 1, sizeof buffer, file);
    std::fclose(file);
    bytes.assign(buffer, buffer + got);
    return true;
}

void WriteFileBytes(const char* path, const uint8_t* bytes, size_t size)
{
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return;
    std::fwrite(bytes, 1, size, file);
    std::fclose(file);
}

}  // namespace

void WebRestoreHighScores()
{
    std::remove(kWebHighScorePath);
    kept.clear();
    keeping = false;
    writesSeen = FilesWrittenCount();
    if (WebReplaying()) {
        if (WebReplayHasTable()) WriteFileBytes(kWebHighScorePath, WebReplayTable(), kTableBytes);
        return;
    }
    if (!WebHoldsLock()) return;
    uint8_t stored[kTableBytes];
    const int size = web_load_scores(stored, kTableBytes);
    if (size > 0) {
        WriteFileBytes(kWebHighScorePath, stored, static_cast<size_t>(size));
        kept.assign(stored, stored + size);
    }
    keeping = true;
}

void WebKeepHighScores()
{
    // Only the tab that holds the game's lock keeps the table.
    if (!keeping || PlatQuitPending() || FilesWrittenCount() == writesSeen) return;
    writesSeen = FilesWrittenCount();
    std::vector<uint8_t> now;
    if (!ReadFileBytes(kWebHighScorePath, now) || now.empty() || now == kept) return;
    if (now.size() > static_cast<size_t>(kTableBytes)) now.resize(kTableBytes);
    // A refused save shows one line under the canvas; the game goes on with
    // the table in memory, and the next save tries again.
    web_save_scores(now.data(), static_cast<int>(now.size()));
    kept = now;
}
