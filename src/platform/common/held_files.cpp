// Files held in memory in place of the disk (a replay's high-score table).
// Their handles lie above the file service's own slots, so the two never mix.
#include "platform/common/held_files.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>

namespace {

struct HeldFile {
    std::string name;
    std::vector<uint8_t> content;
};
std::deque<HeldFile> heldFiles;  // a deque: open handles point at its elements

// One open handle's state. A slot counts as free exactly when file is null, so resetting it to
// HeldSlot() is what closes it.
struct HeldSlot {
    HeldFile* file = nullptr;  // null: the slot is free
    bool writing = false;
    size_t position = 0;           // reading
    std::vector<uint8_t> written;  // writing: the new content, in place at close
};

constexpr PlatFile kFirstHeldHandle = 0x4000;
constexpr size_t kHeldSlots = 4;
std::array<HeldSlot, kHeldSlots> heldSlots;

HeldFile* HeldFileFor(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // Only the last component counts: "a/b/scores" and "scores" both find the file held as
    // "scores".
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (HeldFile& file : heldFiles)
        if (file.name == name) return &file;
    return nullptr;
}

HeldSlot* SlotOf(PlatFile file)
{
    // With four slots the valid handles are 0x4000 to 0x4003; anything else is turned away before
    // it can index the array.
    if (file < kFirstHeldHandle || file >= kFirstHeldHandle + static_cast<PlatFile>(kHeldSlots)) return nullptr;
    HeldSlot* slot = &heldSlots[static_cast<size_t>(file - kFirstHeldHandle)];
    // A handle in range whose slot has been closed gives null too.
    return slot->file != nullptr ? slot : nullptr;
}

}  // namespace

void HoldFileInMemory(const std::string& fileName, const std::vector<uint8_t>& content)
{
    for (HeldFile& file : heldFiles) {
        if (file.name != fileName) continue;
        // Replaced in place, so slots already open on this file keep a valid pointer.
        file.content = content;
        return;
    }
    heldFiles.push_back(HeldFile{fileName, content});
}

std::vector<uint8_t> HeldFileContent(const std::string& fileName)
{
    for (const HeldFile& file : heldFiles)
        if (file.name == fileName) return file.content;
    return std::vector<uint8_t>();
}

void ReleaseHeldFiles()
{
    // Slots go first, since they point into heldFiles; content written but not yet closed is
    // dropped.
    for (HeldSlot& slot : heldSlots) slot = HeldSlot();
    heldFiles.clear();
}

int64_t HeldFileSize(const std::string& path)
{
    const HeldFile* file = HeldFileFor(path);
    // An empty held file gives 0, so -1 is left to mean not held.
    return file == nullptr ? -1 : static_cast<int64_t>(file->content.size());
}

PlatFile OpenHeldFile(const std::string& path, bool writing, bool* held)
{
    HeldFile* file = HeldFileFor(path);
    *held = file != nullptr;
    if (file == nullptr) return kInvalidFile;
    for (size_t i = 0; i < kHeldSlots; ++i) {
        if (heldSlots[i].file != nullptr) continue;
        heldSlots[i] = HeldSlot();
        heldSlots[i].file = file;
        heldSlots[i].writing = writing;
        return kFirstHeldHandle + static_cast<PlatFile>(i);
    }
    // All slots are taken: *held stays true, which tells this failure from a path that is not
    // held.
    return kInvalidFile;
}

bool IsHeldFile(PlatFile file)
{
    return SlotOf(file) != nullptr;
}

size_t ReadHeldFile(PlatFile file, void* buffer, size_t count)
{
    HeldSlot* slot = SlotOf(file);
    if (slot == nullptr || slot->writing) return 0;
    const std::vector<uint8_t>& content = slot->file->content;
    // With 10 bytes held and position 8, a count of 4 takes 2. The inner min keeps the subtraction
    // from wrapping below zero if the content was replaced by a shorter one while open.
    const size_t take = std::min(count, content.size() - std::min(slot->position, content.size()));
    if (take > 0) std::memcpy(buffer, content.data() + slot->position, take);
    slot->position += take;
    return take;
}

size_t WriteHeldFile(PlatFile file, const void* buffer, size_t count)
{
    HeldSlot* slot = SlotOf(file);
    if (slot == nullptr || !slot->writing) return 0;
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    // Gathered in the slot, so readers see the old content until the close.
    slot->written.insert(slot->written.end(), in, in + count);
    return count;
}

bool CloseHeldFile(PlatFile file)
{
    HeldSlot* slot = SlotOf(file);
    if (slot == nullptr) return false;
    // The new content replaces the old whole: opening for writing and closing without a write
    // leaves the file empty.
    if (slot->writing) slot->file->content.swap(slot->written);
    *slot = HeldSlot();
    return true;
}
