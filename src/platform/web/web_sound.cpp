// Sound in the web page: each clip is read from the bytes the game hands
// over (the first bytes of its file, header included), turned into floating
// point samples and played through Web Audio by the page; a new clip cuts off
// the one sounding. The page starts its audio at the first key or touch, as
// browsers require; before that, and without an audio device, the game is
// silent.
#include <vector>

#include "platform/common/wav_parse.h"
#include "platform/platform.h"
#include "platform/web/web_backend.h"

namespace {

std::vector<float> samples;  // interleaved, -1 to 1

int32_t Read32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

float SampleAt(const WavClip& clip, size_t index)
{
    const uint8_t* p = clip.samples;
    switch (clip.sampleFormat) {
    case kWavUnsigned8: return (static_cast<int>(p[index]) - 128) / 128.0f;
    case kWavSigned16: {
        const uint8_t* s = p + 2 * index;
        return static_cast<int16_t>(static_cast<uint16_t>(s[0] | s[1] << 8)) / 32768.0f;
    }
    case kWavSigned32: return static_cast<float>(Read32(p + 4 * index) / 2147483648.0);
    case kWavFloat32: {
        const int32_t bits = Read32(p + 4 * index);
        float value;
        static_assert(sizeof value == sizeof bits, "float is 32 bits");
        __builtin_memcpy(&value, &bits, sizeof value);
        return value;
    }
    }
    return 0.0f;
}

}  // namespace

void PlatPlaySound(const void* wav, size_t size)
{
    web_stop_clip();
    if (WebFastReplay()) return;  // many frames a moment: its clips would be noise
    WavClip clip{};
    if (!ParseWav(wav, size, &clip)) return;
    const size_t bytesPerSample = clip.blockAlign / clip.channels;
    const size_t count = clip.sampleBytes / bytesPerSample;
    samples.resize(count);
    for (size_t i = 0; i < count; ++i) samples[i] = SampleAt(clip, i);
    web_play_clip(clip.channels, static_cast<int>(clip.sampleRate), samples.data(),
                  static_cast<int>(count / clip.channels));
}

void PlatStopSound()
{
    web_stop_clip();
}
