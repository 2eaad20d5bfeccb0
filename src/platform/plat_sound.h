// Playing a WAV clip from memory.
#pragma once

#include <cstddef>

// Starts playing the WAV image in wav asynchronously, cutting off any clip
// still sounding; reads at most size bytes whatever the header claims and
// plays nothing for a buffer without a usable WAV. The buffer must stay
// valid until the clip ends or PlatStopSound returns.
void PlatPlaySound(const void* wav, size_t size);

// Stops any clip that is sounding; no buffer is read after it returns.
void PlatStopSound();
