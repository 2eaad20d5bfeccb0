// Files the platform keeps in memory in place of the disk. A replay hands the
// game the recorded high-score table this way, and what the game saves stays
// in memory: the player's files and the data folder are never touched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// From now on, every path whose last component is fileName opens the memory
// copy: reading gives content (nothing is created), writing replaces it.
void HoldFileInMemory(const std::string& fileName, const std::vector<uint8_t>& content);

// What the memory copy of fileName holds now (empty when it is not held).
std::vector<uint8_t> HeldFileContent(const std::string& fileName);

// Lets every held file go back to the disk.
void ReleaseHeldFiles();
