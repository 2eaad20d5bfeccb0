// Frame hashes of the recording formats. XXH3 comes from xxHash's header
// alone (XXH_INLINE_ALL): nothing to link, and the web build compiles the
// same header.
#include "platform/common/frame_hash.h"

#include <cstddef>
#include <cstring>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "platform/plat_display.h"

namespace {

constexpr size_t kFrameRows = kPictureHeight;
constexpr size_t kRowPixels = kPictureWidth;
constexpr size_t kFrameBytes = kPicturePixels * 2;

uint32_t FnvBytes(uint32_t hash, const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace

bool IsKnownRecordingFormat(long format)
{
    return format == kRecordingFormatFnv || format == kRecordingFormatXxh3 || format == kRecordingFormatGame;
}

uint32_t HashFrame(const uint16_t* frame)
{
    return FnvBytes(2166136261u, reinterpret_cast<const uint8_t*>(frame), kFrameBytes);
}

uint32_t HashFrameFor(int format, const uint16_t* frame)
{
    if (format == kRecordingFormatFnv) return HashFrame(frame);
    return static_cast<uint32_t>(XXH3_64bits(frame, kFrameBytes));
}

uint32_t HashFrameAfter(FrameHashMemo& memo, int format, const uint16_t* frame)
{
    // XXH3 takes a few frame copies' time: comparing and keeping the rows would cost more than it saves.
    if (format != kRecordingFormatFnv) return HashFrameFor(format, frame);
    const size_t rowBytes = kRowPixels * 2;
    size_t row = 0;  // the first row that differs from the frame remembered
    if (memo.format == format) {
        while (row < kFrameRows &&
               std::memcmp(&memo.previous[row * kRowPixels], frame + row * kRowPixels, rowBytes) == 0)
            ++row;
        if (row == kFrameRows) return memo.rowState[kFrameRows];
    } else {
        memo.format = format;
        memo.previous.resize(kRowPixels * kFrameRows);
        memo.rowState.assign(kFrameRows + 1, 2166136261u);
    }
    std::memcpy(&memo.previous[row * kRowPixels], frame + row * kRowPixels, kFrameBytes - row * rowBytes);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(frame);
    uint32_t hash = memo.rowState[row];
    for (size_t at = row; at < kFrameRows; ++at) {
        memo.rowState[at] = hash;
        hash = FnvBytes(hash, bytes + at * rowBytes, rowBytes);
    }
    memo.rowState[kFrameRows] = hash;
    return hash;
}
