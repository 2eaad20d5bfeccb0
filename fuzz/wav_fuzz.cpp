// Fuzzes the WAV reader with arbitrary clip images: it must never read past
// the image, and what it reports must lie inside it.
#include <cstdlib>

#include "platform/common/wav_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WavClip clip{};
    if (ParseWav(data, size, &clip)) {
        if (clip.samples < data || clip.samples + clip.sampleBytes > data + size) std::abort();
        if (clip.blockAlign == 0 || clip.sampleBytes % clip.blockAlign != 0) std::abort();
    }
    return 0;
}
