// Sound on the desktop: one output device, into which each clip is queued
// after conversion to the device's format. A new clip first empties the
// queue, which cuts off the one sounding. Without a device the game is
// silent; a device that goes away is replaced by the default one at the
// next clip.
//
// The device is open only while there is something to play. SDL's device
// thread wakes for every buffer (23 ms) as long as the device is open, even
// paused and playing silence; so after a few seconds without sound the
// device is closed, and the next clip opens it again. The opening happens
// in the pump right after the frame that asked for the clip was presented,
// so that its cost falls into the frame's wait rather than into the frame:
// the clip is queued before the device starts, and plays whole from its
// first sample. Where no device can be opened at all (no card, no sound
// server), the audio subsystem is stopped as well, since SDL's ALSA hotplug
// thread would otherwise wake ten times a second and scan every card slot
// every five seconds for the whole session; a clip tries again, at most
// every few seconds. With ALSA the subsystem stops after a silence too.
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/common/wav_parse.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_sound.h"
#include "platform/sdl/sdl_startup.h"

namespace {

constexpr uint64_t kSilenceBeforeCloseMs = 3000;  // after the queue ran empty
constexpr uint64_t kRetryAfterMs = 5000;          // after no device could be opened

bool soundWanted = false;  // SdlOpenAudio was called: this copy plays sound
// Plays WAV clips through SDL's queue interface. SdlOpenAudio has to succeed first: until
// audioStarted is set, device events are ignored, and while audioDevice is 0 a play request
// returns at once. Each clip is parsed, run through a temporary SDL stream into the layout held in
// deviceSpec, then queued.
bool audioStarted = false;
SDL_AudioDeviceID audioDevice = 0;
SDL_AudioSpec deviceSpec{};
// Reused from clip to clip; SDL_QueueAudio copies the bytes, so the next clip may overwrite them.
std::vector<uint8_t> converted;
bool soundMuted = false;

// A clip asked for while the device was closed, queued once it is open.
const void* pendingClip = nullptr;
size_t pendingClipSize = 0;

bool queueSeenEmpty = false;  // since queueEmptyAtMs
uint64_t queueEmptyAtMs = 0;
uint64_t nextOpenTryMs = 0;  // no device: the earliest next try

// Closing a device waits for its thread's buffer (and with ALSA two buffers
// more, to drain): 50 to 90 ms, more than a frame's wait. It is done on a
// thread of its own, which every other change to the sound waits for.
SDL_Thread* closer = nullptr;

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

uint64_t NowUs()
{
    return SDL_GetPerformanceCounter() * 1000000 / SDL_GetPerformanceFrequency();
}

// What the closing thread is to do.
struct Stopping {
    SDL_AudioDeviceID device;  // 0: none to close
    bool subsystem;            // stop the audio subsystem as well
};
Stopping stopping{};

int StopAudio(void*)
{
    const uint64_t startedUs = NowUs();
    if (stopping.device != 0) SDL_CloseAudioDevice(stopping.device);
    if (stopping.subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SdlDebugEnabled())
        std::fprintf(stderr, "pelkodog: sound %s in %.2f ms\n",
                     stopping.subsystem ? (stopping.device != 0 ? "device and subsystem closed" : "subsystem stopped")
                                        : "device closed",
                     static_cast<double>(NowUs() - startedUs) / 1000.0);
    return 0;
}

void WaitForCloser()
{
    if (closer == nullptr) return;
    SDL_WaitThread(closer, nullptr);
    closer = nullptr;
}

// Closes the device, and stops the subsystem too when asked, off the main
// thread. Stopping it waits for its hotplug thread, which with ALSA sleeps
// 100 ms at a time.
void StopInBackground(bool subsystem)
{
    WaitForCloser();
    stopping = Stopping{audioDevice, subsystem && audioStarted};
    audioDevice = 0;
    if (subsystem) audioStarted = false;
    queueSeenEmpty = false;
    if (stopping.device == 0 && !stopping.subsystem) return;
    closer = SDL_CreateThread(StopAudio, "PelkoSoundClose", nullptr);
    if (closer == nullptr) StopAudio(nullptr);
}

// After a silence. SDL's ALSA driver keeps a hotplug thread that wakes ten
// times a second and scans every card every five seconds; the sound
// servers' drivers wait for the server's news instead. With ALSA the
// subsystem stops too; starting it again with the next clip costs a few
// milliseconds more, in the pump.
void CloseForSilence()
{
    const char* driver = SDL_GetCurrentAudioDriver();
    StopInBackground(driver != nullptr && SDL_strcmp(driver, "alsa") == 0);
}

// Opens the default device (starting the audio subsystem first when it is
// not), left paused for the clip to be queued. When none can be opened the
// subsystem is stopped, and nothing is tried again for a few seconds.
void OpenDevice(uint64_t nowMs)
{
    WaitForCloser();
    const uint64_t startedUs = NowUs();
    QuietStderr quiet;
    if (!audioStarted) audioStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (audioStarted) {
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        audioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &deviceSpec,
                                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    }
    queueSeenEmpty = false;
    if (audioDevice == 0) {
        if (SdlDebugEnabled()) std::fprintf(stderr, "pelkodog: no sound device: %s\n", SDL_GetError());
        StopInBackground(true);
        nextOpenTryMs = nowMs + kRetryAfterMs;
    }
    if (SdlDebugEnabled()) {
        std::fprintf(stderr, "pelkodog: sound device %s in %.2f ms\n", audioDevice != 0 ? "opened" : "not opened",
                     static_cast<double>(NowUs() - startedUs) / 1000.0);
    }
}

// Converts the clip to the device's format and queues it alone.
void QueueClip(const void* wav, size_t size)
{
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
    queueSeenEmpty = false;
}

}  // namespace

void SdlOpenAudio()
{
    if (soundWanted) return;
    soundWanted = true;
    OpenDevice(SDL_GetTicks64());
    if (audioDevice != 0) SDL_PauseAudioDevice(audioDevice, 0);  // an empty queue plays silence
}

void SdlCloseAudio()
{
    pendingClip = nullptr;
    WaitForCloser();
    if (audioDevice != 0) SDL_CloseAudioDevice(audioDevice);
    audioDevice = 0;
    if (audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted = false;
    soundWanted = false;
}

void SdlHandleAudioEvent(const SDL_Event& event)
{
    // The default device that takes a removed one's place opens with the
    // next clip.
    if (event.type == SDL_AUDIODEVICEREMOVED && !event.adevice.iscapture && audioDevice != 0 &&
        event.adevice.which == audioDevice)
        StopInBackground(false);
}

void SdlTendAudio()
{
    SdlTendAudioAt(SDL_GetTicks64());
}

void SdlTendAudioAt(uint64_t nowMs)
{
    if (!soundWanted) return;
    if (pendingClip != nullptr) {
        const void* clip = pendingClip;
        pendingClip = nullptr;
        if (audioDevice == 0 && (audioStarted || nowMs >= nextOpenTryMs)) OpenDevice(nowMs);
        if (audioDevice == 0) return;  // silent, as without a device
        // The device's thread takes no buffer while the device is locked, so
        // the first it takes once started is the clip's. Only if this thread
        // is held up between the opening and the lock can one buffer of
        // silence (23 ms) come first; nothing of the clip is lost.
        SDL_LockAudioDevice(audioDevice);
        QueueClip(clip, pendingClipSize);
        SDL_PauseAudioDevice(audioDevice, 0);
        SDL_UnlockAudioDevice(audioDevice);
        return;
    }
    if (audioDevice == 0) return;
    if (SDL_GetQueuedAudioSize(audioDevice) > 0) {
        queueSeenEmpty = false;
    } else if (!queueSeenEmpty) {
        queueSeenEmpty = true;
        queueEmptyAtMs = nowMs;
    } else if (nowMs - queueEmptyAtMs >= kSilenceBeforeCloseMs) {
        CloseForSilence();
    }
}

bool SdlAudioDeviceOpen()
{
    return audioDevice != 0;
}

bool SdlAudioStarted()
{
    return audioStarted;
}

uint32_t SdlQueuedAudioBytes()
{
    return audioDevice != 0 ? SDL_GetQueuedAudioSize(audioDevice) : 0;
}

void PlatPlaySound(const void* wav, size_t size)
{
    if (!soundWanted || soundMuted) return;
    if (audioDevice != 0) {
        pendingClip = nullptr;
        QueueClip(wav, size);
    } else {
        // A clip that cuts off another cuts off the one waiting as well.
        pendingClip = wav;
        pendingClipSize = size;
    }
}

void PlatStopSound()
{
    pendingClip = nullptr;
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
