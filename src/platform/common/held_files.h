// Files the platform keeps in memory in place of the disk. A replay hands the
// game the recorded high-score table this way, and what the game saves stays
// in memory: the player's files and the data folder are never touched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/plat_files.h"

// From now on, every path whose last component is fileName opens the memory
// copy: reading gives content (nothing is created), writing replaces it.
void HoldFileInMemory(const std::string& fileName, const std::vector<uint8_t>& content);

// What the memory copy of fileName holds now (empty when it is not held).
std::vector<uint8_t> HeldFileContent(const std::string& fileName);

// Lets every held file go back to the disk.
void ReleaseHeldFiles();

// For the file service: the size of the memory copy standing for path, or -1
// when path is not held.
int64_t HeldFileSize(const std::string& path);

// For the file service: opens the memory copy standing for path; sets *held
// false (and returns kInvalidFile) when path is not held.
PlatFile OpenHeldFile(const std::string& path, bool writing, bool* held);

// For the file service: true when file is a memory copy's handle, which the
// three calls below then serve.
bool IsHeldFile(PlatFile file);
size_t ReadHeldFile(PlatFile file, void* buffer, size_t count);
size_t WriteHeldFile(PlatFile file, const void* buffer, size_t count);
bool CloseHeldFile(PlatFile file);
