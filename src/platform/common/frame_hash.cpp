// Frame hashes of the recording formats. XXH3 comes from xxHash's header
// alone (XXH_INLINE_ALL): nothing to link, and the web build compiles the
// same header.
#include "platform/common/frame_hash.h"

#include <cstddef>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "platform/plat_display.h"

namespace {

constexpr size_t kFrameBytes = kPicturePixels * 2;

}  // namespace

bool IsKnownRecordingFormat(long format)
{
    return format == kRecordingFormatFnv || format == kRecordingFormatXxh3 || format == kRecordingFormatGame;
}

uint32_t HashFrame(const uint16_t* frame)
{
    uint32_t hash = 2166136261u;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(frame);
    for (size_t i = 0; i < kFrameBytes; ++i) {
        hash ^= bytes[i];
        hash *= 16777619u;
    }
    return hash;
}

uint32_t HashFrameFor(int format, const uint16_t* frame)
{
    if (format == kRecordingFormatFnv) return HashFrame(frame);
    return static_cast<uint32_t>(XXH3_64bits(frame, kFrameBytes));
}
