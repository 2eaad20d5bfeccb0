// Fuzzes a clip along the path the desktop game plays it: the file read into
// its fixed clip buffer (cut at the buffer's size), then handed with the
// number of bytes really read to the desktop sound backend, which finds the
// samples and converts them to the output device's format (SDL's dummy
// device here). The bytes of the buffer past those read are poisoned, so
// anything that reads them, the zero fill that would thump, is a finding;
// and what the WAV reader reports must lie inside the bytes read.
//
// Input: the clip file's bytes, then one byte choosing the clip buffer.
#include <sanitizer/asan_interface.h>
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "gfx/assets.h"
#include "platform/common/wav_parse.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_sound.h"

namespace {

// Bark.wav, Click.wav, Dogdie.wav.
constexpr size_t kClipSizes[] = {kBarkClipSize, kClickClipSize, kDieClipSize};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlOpenAudio();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const size_t clipSize = kClipSizes[data[size - 1] % 3];
    const size_t fileSize = size - 1;
    std::unique_ptr<uint8_t[]> clip(new uint8_t[clipSize]());
    const size_t bytesRead = std::min(fileSize, clipSize);
    if (bytesRead > 0) std::memcpy(clip.get(), data, bytesRead);

    ASAN_POISON_MEMORY_REGION(clip.get() + bytesRead, clipSize - bytesRead);
    WavClip parsed{};
    if (ParseWav(clip.get(), bytesRead, &parsed)) {
        if (parsed.samples < clip.get() || parsed.samples + parsed.sampleBytes > clip.get() + bytesRead) std::abort();
        if (parsed.blockAlign == 0 || parsed.sampleBytes % parsed.blockAlign != 0) std::abort();
        if (parsed.channels == 0 || parsed.sampleRate == 0) std::abort();
    }
    PlatPlaySound(clip.get(), bytesRead);
    PlatStopSound();
    ASAN_UNPOISON_MEMORY_REGION(clip.get() + bytesRead, clipSize - bytesRead);
    return 0;
}
