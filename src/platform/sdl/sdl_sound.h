// Sound on the desktop: the clips through SDL's audio device.
#pragma once

#include <SDL.h>

#include <cstdint>

void SdlOpenAudio();  // once, after the first menu frame: a second copy never opens the device
void SdlCloseAudio();
void SdlHandleAudioEvent(const SDL_Event& event);

// Once a pump, after the frame's presentation: opens the device for a clip
// that found it closed, and closes it after a silence. SdlTendAudioAt takes
// the time (ms on SDL's clock) for the tests.
void SdlTendAudio();
void SdlTendAudioAt(uint64_t nowMs);

// The device is open (its thread wakes every buffer), and the audio
// subsystem is started (with ALSA, its hotplug thread scans the cards).
bool SdlAudioDeviceOpen();
bool SdlAudioStarted();
uint32_t SdlQueuedAudioBytes();  // not yet taken by the device

// Sound off (M, --mute): no clip plays, and one sounding stops.
void SdlSetMuted(bool muted);
bool SdlMuted();
