// Reading a RIFF/WAVE image from memory: where its samples are and what they
// look like. Pure: no device, no allocation; the clip points into the image.
#pragma once

#include <cstddef>
#include <cstdint>

enum WavSampleFormat {
    kWavUnsigned8,  // PCM, 8 bits, unsigned
    kWavSigned16,   // PCM, 16 bits, little-endian
    kWavSigned32,   // PCM, 32 bits, little-endian
    kWavFloat32,    // IEEE float, 32 bits, little-endian
};

struct WavClip {
    WavSampleFormat sampleFormat;
    uint16_t channels;
    uint32_t sampleRate;
    uint16_t blockAlign;     // bytes of one sample frame (all channels)
    const uint8_t* samples;  // inside the image
    size_t sampleBytes;      // whole sample frames only
};

// Finds the format and the samples in the first size bytes of image, whatever
// the header's sizes claim: a data chunk cut short yields the whole frames
// that are there. False when there is nothing playable (not RIFF/WAVE, no
// usable format chunk, an encoding other than those above, a sample rate
// outside 1000-384000 Hz or more than 8 channels, no sample frame).
bool ParseWav(const void* image, size_t size, WavClip* clip);
