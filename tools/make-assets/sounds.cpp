// Synthesized sound effects: the bark, the menu click and the wail of a
// caught dog, written as 8-bit mono PCM WAV files.
#include "assets.h"

#include <algorithm>
#include <cmath>

namespace {

// Builds three short effects in memory and returns each one as the bytes of a complete WAV file.
// Each Make function fills a buffer of doubles centred on zero, shapes it with envelopes that fade
// to silence, scales it with Normalise and passes it to EncodeWav8. The bark and the wail start
// from AddVoice, which takes their pitch and envelope curves as function pointers; the click is
// summed directly from noise and sines. The noise generators start from constant seeds.
constexpr double kPi = 3.14159265358979323846;

// Emits the low byte first: 0x1234 in 2 bytes becomes 34 12. At most 4 bytes may be asked for,
// because a 32-bit value cannot be shifted by 32.
void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void Normalise(std::vector<double>& samples, double peak)
{
    double loudest = 0;
    for (double sample : samples) {
        loudest = std::max(loudest, std::fabs(sample));
    }
    // A silent or empty buffer stays as it is; scaling it would divide by zero.
    if (loudest > 0) {
        for (double& sample : samples) {
            sample *= peak / loudest;
        }
    }
}

// Strength of harmonic frequency f in a voice with formants near f1 and f2.
double WeighFormant(double f, double f1, double f2)
{
    // The last term is 1 at 0 Hz and 0.5 at 120 Hz, so low harmonics far from both formants keep
    // some strength.
    return std::exp(-std::pow((f - f1) / 450.0, 2.0)) + 0.55 * std::exp(-std::pow((f - f2) / 700.0, 2.0)) +
           120.0 / (f + 120.0);
}

// A voiced tone following a pitch curve, built from formant-weighted harmonics.
void AddVoice(std::vector<double>& samples, int sampleRate, double (*pitch)(double), double f1, double f2,
              double (*envelope)(double))
{
    double phase = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        double t = static_cast<double>(i) / sampleRate;
        double f = pitch(t);
        // The phase is accumulated because the pitch moves: computing it afresh as f * t would
        // make the wave jump whenever f changes.
        phase += 2.0 * kPi * f / sampleRate;
        double value = 0;
        for (int k = 1; k <= 16; ++k) {
            double harmonic = k * f;
            // Harmonics above half the sample rate would fold back as false tones. At 11025 Hz the
            // limit is 4961 Hz, so a 750 Hz pitch stops after its sixth harmonic, 4500 Hz.
            if (harmonic > sampleRate * 0.45) {
                break;
            }
            value += WeighFormant(harmonic, f1, f2) * std::sin(k * phase) / std::sqrt(k);
        }
        samples[i] += value * envelope(t);
    }
}

double GetBarkPitch(double t)
{
    // A quick rise into the bark, then a drop as it closes.
    if (t < 0.035) {
        return 430.0 + 320.0 * (t / 0.035);
    }
    // Falls from 750 Hz to 360 Hz at 0.195 s, then holds there.
    return 750.0 - 390.0 * std::min(1.0, (t - 0.035) / 0.16);
}

double GetBarkEnvelope(double t)
{
    if (t < 0.008) {
        return t / 0.008;
    }
    double value = std::exp(-(t - 0.008) / 0.07);
    // The extra fade reaches zero at 0.23 s, the length of the bark's buffer, so the sound ends
    // without a pop.
    return t > 0.2 ? value * std::max(0.0, 1.0 - (t - 0.2) / 0.03) : value;
}

double GetDiePitch(double t)
{
    // A short yelp up, then a long falling wail with a growing wobble.
    double base = t < 0.07 ? 720.0 + 330.0 * (t / 0.07) : 1050.0 * std::pow(140.0 / 1050.0, (t - 0.07) / 1.13);
    // The wobble's depth grows from 1.5% at the start to 7.5% at 1.2 s.
    double wobble = 1.0 + (0.015 + 0.05 * t) * std::sin(2.0 * kPi * 6.5 * t);
    return base * wobble;
}

double GetDieEnvelope(double t)
{
    if (t < 0.015) {
        return t / 0.015;
    }
    double value = 1.0 - 0.25 * (t / 1.2);
    if (t > 0.85) {
        value *= std::max(0.0, 1.0 - (t - 0.85) / 0.35);
    }
    return value;
}

}  // namespace

std::vector<uint8_t> EncodeWav8(int sampleRate, const std::vector<double>& samples)
{
    const uint32_t dataSize = static_cast<uint32_t>(samples.size());
    // RIFF chunks are padded to an even length. The outer size counts the pad byte but the data
    // size does not: 2535 samples give 2572 and 2535.
    const uint32_t paddedSize = dataSize + (dataSize & 1);
    std::vector<uint8_t> wav;
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    PutLittleEndian(wav, 4 + 8 + 16 + 8 + paddedSize, 4);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLittleEndian(wav, 16, 4);
    PutLittleEndian(wav, 1, 2);  // PCM
    PutLittleEndian(wav, 1, 2);  // mono
    PutLittleEndian(wav, static_cast<uint32_t>(sampleRate), 4);
    PutLittleEndian(wav, static_cast<uint32_t>(sampleRate), 4);  // bytes per second
    PutLittleEndian(wav, 1, 2);                                  // block align
    PutLittleEndian(wav, 8, 2);                                  // bits per sample
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    PutLittleEndian(wav, dataSize, 4);
    for (double sample : samples) {
        // Unsigned 8-bit samples rest at 128: -1 becomes 1, 0 becomes 128 and 1 becomes 255.
        long value = std::lround(128.0 + 127.0 * std::clamp(sample, -1.0, 1.0));
        wav.push_back(static_cast<uint8_t>(std::clamp(value, 0L, 255L)));
    }
    if (dataSize & 1) {
        wav.push_back(128);
    }
    return wav;
}

std::vector<uint8_t> MakeBarkSound()
{
    const int sampleRate = 11025;
    std::vector<double> samples(static_cast<size_t>(sampleRate * 0.23));
    AddVoice(samples, sampleRate, GetBarkPitch, 1000.0, 2300.0, GetBarkEnvelope);
    // A breathy, rough edge: filtered noise that dies away quickly.
    Random random = {0xB0A4C0DEu};
    double low = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        double t = static_cast<double>(i) / sampleRate;
        double noise = NextRandomUnit(random) * 2.0 - 1.0;
        // A one-pole low-pass: each step moves 35% of the way to the new noise value, so low must
        // outlive the iteration.
        low += 0.35 * (noise - low);
        samples[i] += 2.2 * low * std::exp(-t / 0.04) * GetBarkEnvelope(t);
        // A touch of throat growl.
        samples[i] *= 1.0 + 0.25 * std::sin(2.0 * kPi * 55.0 * t);
    }
    Normalise(samples, 0.92);
    return EncodeWav8(sampleRate, samples);
}

std::vector<uint8_t> MakeClickSound()
{
    const int sampleRate = 22050;
    std::vector<double> samples(static_cast<size_t>(sampleRate * 0.045));
    Random random = {0xC11C4ED5u};
    double previousNoise = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        double t = static_cast<double>(i) / sampleRate;
        double noise = NextRandomUnit(random) * 2.0 - 1.0;
        double highNoise = noise - previousNoise;  // high-passed, for the snap
        previousNoise = noise;
        double value = 0.8 * highNoise * std::exp(-t / 0.0012);
        value += std::sin(2.0 * kPi * 2600.0 * t) * std::exp(-t / 0.005);
        value += 0.5 * std::sin(2.0 * kPi * 5200.0 * t) * std::exp(-t / 0.0025);
        value += 0.3 * std::sin(2.0 * kPi * 900.0 * t) * std::exp(-t / 0.012);
        double attack = std::min(1.0, t / 0.0003);
        // Full level until 35 ms, then down to zero at 45 ms, where the buffer ends.
        double tail = std::max(0.0, 1.0 - std::max(0.0, t - 0.035) / 0.01);
        samples[i] = value * attack * tail;
    }
    Normalise(samples, 0.85);
    return EncodeWav8(sampleRate, samples);
}

std::vector<uint8_t> MakeDogDieSound()
{
    const int sampleRate = 11025;
    std::vector<double> samples(static_cast<size_t>(sampleRate * 1.2));
    AddVoice(samples, sampleRate, GetDiePitch, 800.0, 1900.0, GetDieEnvelope);
    // The snap of the spider's catch at the very start.
    Random random = {0xD06D1E00u};
    for (size_t i = 0; i < samples.size(); ++i) {
        double t = static_cast<double>(i) / sampleRate;
        // No attack envelope is applied here, so the noise is strongest at the first sample while
        // the voice is still fading in.
        samples[i] += 3.0 * (NextRandomUnit(random) * 2.0 - 1.0) * std::exp(-t / 0.012);
    }
    Normalise(samples, 0.9);
    return EncodeWav8(sampleRate, samples);
}
