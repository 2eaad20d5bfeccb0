// A small RIFF/WAVE reader for the clips the game plays from memory. The
// clip buffers have fixed sizes, so a file may be cut anywhere: every length
// in the image is checked against the bytes actually there.
#include "platform/common/wav_parse.h"

#include <cstring>

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// Beyond these a header is damaged, not a clip: converting a 1 Hz clip to the
// device's rate would take gigabytes, and the converter counts channels in a byte.
constexpr uint32_t kMinSampleRate = 1000;
constexpr uint32_t kMaxSampleRate = 384000;
constexpr uint16_t kMaxChannels = 8;

uint16_t Read16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Read32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool IsTag(const uint8_t* p, const char* tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

// The format chunk's body (bodySize bytes present) into *clip; false when it
// describes nothing we can play.
bool ReadFormat(const uint8_t* body, size_t bodySize, WavClip* clip)
{
    if (bodySize < 16) return false;
    uint16_t formatTag = Read16(body);
    const uint16_t channels = Read16(body + 2);
    const uint32_t sampleRate = Read32(body + 4);
    const uint16_t blockAlign = Read16(body + 12);
    const uint16_t bits = Read16(body + 14);
    if (formatTag == kFormatExtensible) {
        // The real encoding is the first two bytes of the sub-format GUID.
        if (bodySize < 40 || Read16(body + 16) < 22) return false;
        formatTag = Read16(body + 24);
    }
    if (channels == 0 || channels > kMaxChannels) return false;
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate) return false;
    if (formatTag == kFormatPcm && bits == 8) {
        clip->sampleFormat = kWavUnsigned8;
    } else if (formatTag == kFormatPcm && bits == 16) {
        clip->sampleFormat = kWavSigned16;
    } else if (formatTag == kFormatPcm && bits == 32) {
        clip->sampleFormat = kWavSigned32;
    } else if (formatTag == kFormatFloat && bits == 32) {
        clip->sampleFormat = kWavFloat32;
    } else {
        return false;
    }
    if (blockAlign != static_cast<uint32_t>(channels) * (bits / 8)) return false;
    clip->channels = channels;
    clip->sampleRate = sampleRate;
    clip->blockAlign = blockAlign;
    return true;
}

}  // namespace

bool ParseWav(const void* image, size_t size, WavClip* clip)
{
    if (image == nullptr || clip == nullptr) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(image);
    if (size < 12 || !IsTag(bytes, "RIFF") || !IsTag(bytes + 8, "WAVE")) return false;

    WavClip found{};
    bool haveFormat = false;
    const uint8_t* data = nullptr;
    size_t dataBytes = 0;
    // The RIFF size is not trusted: chunks are walked up to the bytes present.
    size_t offset = 12;
    while (size - offset >= 8) {
        const uint8_t* header = bytes + offset;
        const size_t claimed = Read32(header + 4);
        const size_t present = size - offset - 8;
        const size_t bodySize = claimed < present ? claimed : present;
        const uint8_t* body = header + 8;
        if (IsTag(header, "fmt ") && !haveFormat) {
            if (!ReadFormat(body, bodySize, &found)) return false;
            haveFormat = true;
        } else if (IsTag(header, "data") && data == nullptr) {
            data = body;
            dataBytes = bodySize;
        }
        if (haveFormat && data != nullptr) break;
        if (claimed >= present) break;  // this chunk runs to the end of the image
        // Chunks are padded to an even length.
        const size_t step = 8 + claimed + (claimed & 1);
        if (step > size - offset) break;
        offset += step;
    }
    if (!haveFormat || data == nullptr) return false;
    found.samples = data;
    found.sampleBytes = dataBytes - dataBytes % found.blockAlign;
    if (found.sampleBytes == 0) return false;
    *clip = found;
    return true;
}
