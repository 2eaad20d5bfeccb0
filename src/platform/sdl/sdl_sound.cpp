// Sound on the desktop: one output device, into which each clip is queued
// after conversion to the device's format. A new clip first empties the
// queue, which cuts off the one sounding. Without a device the game is
// silent; a device that goes away is replaced by the default one.
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/common/wav_parse.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_sound.h"
#include "platform/sdl/sdl_startup.h"

namespace {

bool audioStarted = false;
SDL_AudioDeviceID audioDevice = 0;
SDL_AudioSpec deviceSpec{};
std::vector<uint8_t> converted;
bool soundMuted = false;

struct StreamDeleter {
    void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
};

SDL_AudioFormat SdlFormatOf(WavSampleFormat format)
{
    switch (format) {
    case kWavUnsigned8: return AUDIO_U8;
    case kWavSigned16: return AUDIO_S16LSB;
    case kWavSigned32: return AUDIO_S32LSB;
    case kWavFloat32: return AUDIO_F32LSB;
    }
    return AUDIO_U8;
}

void OpenDevice()
{
    QuietStderr quiet;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    audioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &deviceSpec,
                                      SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (audioDevice == 0) {
        if (SdlDebugEnabled()) std::fprintf(stderr, "pelkodog: no sound device: %s\n", SDL_GetError());
        return;
    }
    SDL_PauseAudioDevice(audioDevice, 0);  // an empty queue plays silence
}

}  // namespace

void SdlOpenAudio()
{
    if (audioStarted) return;
    {
        QuietStderr quiet;
        audioStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    if (audioStarted) OpenDevice();
}

void SdlCloseAudio()
{
    if (audioDevice != 0) SDL_CloseAudioDevice(audioDevice);
    audioDevice = 0;
    if (audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted = false;
}

void SdlHandleAudioEvent(const SDL_Event& event)
{
    if (!audioStarted || event.adevice.iscapture) return;
    if (event.type == SDL_AUDIODEVICEREMOVED && event.adevice.which == audioDevice) {
        SDL_CloseAudioDevice(audioDevice);
        audioDevice = 0;
        OpenDevice();
    } else if (event.type == SDL_AUDIODEVICEADDED && audioDevice == 0) {
        OpenDevice();
    }
}

void PlatPlaySound(const void* wav, size_t size)
{
    if (audioDevice == 0 || soundMuted) return;
    SDL_ClearQueuedAudio(audioDevice);
    WavClip clip{};
    if (!ParseWav(wav, size, &clip)) return;
    std::unique_ptr<SDL_AudioStream, StreamDeleter> stream(
        SDL_NewAudioStream(SdlFormatOf(clip.sampleFormat), static_cast<Uint8>(clip.channels),
                           static_cast<int>(clip.sampleRate), deviceSpec.format, deviceSpec.channels, deviceSpec.freq));
    if (!stream) return;
    if (SDL_AudioStreamPut(stream.get(), clip.samples, static_cast<int>(clip.sampleBytes)) != 0) return;
    SDL_AudioStreamFlush(stream.get());
    const int available = SDL_AudioStreamAvailable(stream.get());
    if (available <= 0) return;
    converted.resize(static_cast<size_t>(available));
    const int got = SDL_AudioStreamGet(stream.get(), converted.data(), available);
    if (got > 0) SDL_QueueAudio(audioDevice, converted.data(), static_cast<Uint32>(got));
}

void PlatStopSound()
{
    if (audioDevice != 0) SDL_ClearQueuedAudio(audioDevice);
}

void SdlSetMuted(bool muted)
{
    soundMuted = muted;
    if (muted) PlatStopSound();
}

bool SdlMuted()
{
    return soundMuted;
}
