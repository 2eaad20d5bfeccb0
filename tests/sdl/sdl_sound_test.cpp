// The sound device is open only while there is something to play: it closes
// after a silence and opens again for the next clip, which then reaches the
// output whole from its first sample; where no device opens, the audio
// subsystem stops and a clip tries again only every few seconds. SDL's
// "disk" driver stands in for the sound card: it writes what it plays to a
// file, and starts the file afresh at every opening.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/plat_sound.h"
#include "platform/sdl/sdl_sound.h"

namespace {

// A WAV image of the device's own format (44,100 Hz, 16-bit stereo), so the
// output holds its samples byte for byte: a ramp that starts away from zero.
std::vector<uint8_t> MakeClip(int frames)
{
    std::vector<uint8_t> samples;
    for (int i = 0; i < frames * 2; ++i) {
        const uint16_t value = static_cast<uint16_t>(1000 + i * 7);
        samples.push_back(static_cast<uint8_t>(value & 0xFF));
        samples.push_back(static_cast<uint8_t>(value >> 8));
    }
    std::vector<uint8_t> wav;
    auto put32 = [&wav](uint32_t v) {
        for (int b = 0; b < 4; ++b) wav.push_back(static_cast<uint8_t>(v >> (8 * b)));
    };
    auto put16 = [&wav](uint16_t v) {
        wav.push_back(static_cast<uint8_t>(v & 0xFF));
        wav.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto putText = [&wav](const char* text) {
        for (int b = 0; b < 4; ++b) wav.push_back(static_cast<uint8_t>(text[b]));
    };
    putText("RIFF");
    put32(static_cast<uint32_t>(36 + samples.size()));
    putText("WAVE");
    putText("fmt ");
    put32(16);
    put16(1);  // PCM
    put16(2);
    put32(44100);
    put32(44100 * 4);
    put16(4);
    put16(16);
    putText("data");
    put32(static_cast<uint32_t>(samples.size()));
    for (uint8_t byte : samples) wav.push_back(byte);
    return wav;
}

std::vector<uint8_t> ClipSamples(const std::vector<uint8_t>& wav)
{
    return std::vector<uint8_t>(wav.begin() + 44, wav.end());
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Waits (at most 10 s) until the device has taken everything queued. The
// disk driver's thread writes what it takes before it next waits, and
// closing the device waits for the thread.
void WaitUntilPlayed()
{
    for (int waited = 0; SdlQueuedAudioBytes() > 0 && waited < 1000; ++waited) usleep(10000);
}

// One buffer of the device (1,024 frames of 16-bit stereo).
constexpr size_t kDeviceBufferBytes = 1024 * 4;

// What the device wrote since it opened: the clip whole, from its first
// sample, then silence. The clip starts the output; only when the test's
// thread was held up between the opening and the queueing (a loaded
// machine) may one buffer of silence come first.
void ExpectOutputIsTheClip(const std::string& output, const std::vector<uint8_t>& clip)
{
    const std::vector<uint8_t> written = ReadFile(output);
    const std::vector<uint8_t> samples = ClipSamples(clip);
    size_t start = 0;
    while (start < written.size() && written[start] == 0) ++start;
    ASSERT_TRUE(start == 0 || start == kDeviceBufferBytes)
        << "the clip starts " << start << " bytes into the output, not at its start (or one buffer in)";
    ASSERT_GE(written.size(), start + samples.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), written.begin() + static_cast<long>(start)))
        << "the output after the opening is not the clip's samples, whole";
    for (size_t i = start + samples.size(); i < written.size(); ++i)
        ASSERT_EQ(written[i], 0) << "after the clip, silence; byte " << i;
}

class SoundDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelko-sound-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        output = folder + "/sound.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        SdlSetMuted(false);
    }
    void TearDown() override
    {
        SdlCloseAudio();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
    std::string output;
};

TEST_F(SoundDevice, ClosesAfterASilenceAndTheNextClipStartsWholeFromItsFirstSample)
{
    const std::vector<uint8_t> clip = MakeClip(4410);  // 0.1 s
    SdlOpenAudio();
    ASSERT_TRUE(SdlAudioDeviceOpen());
    PlatPlaySound(clip.data(), clip.size());
    WaitUntilPlayed();
    // Pumps in a silence: open for three seconds after the queue ran dry.
    SdlTendAudioAt(10000);
    SdlTendAudioAt(12999);
    EXPECT_TRUE(SdlAudioDeviceOpen());
    SdlTendAudioAt(13000);
    EXPECT_FALSE(SdlAudioDeviceOpen());
    EXPECT_TRUE(SdlAudioStarted()) << "a silence closes the device, not the audio subsystem";

    // The clip is asked for in a frame and the device opens in the pump after it.
    PlatPlaySound(clip.data(), clip.size());
    EXPECT_FALSE(SdlAudioDeviceOpen());
    SdlTendAudioAt(13031);
    ASSERT_TRUE(SdlAudioDeviceOpen());
    WaitUntilPlayed();
    SdlCloseAudio();
    ExpectOutputIsTheClip(output, clip);
}

TEST_F(SoundDevice, AClipOpensNothingWhileMutedAndAStoppedOneIsNotPlayedLater)
{
    const std::vector<uint8_t> clip = MakeClip(441);
    SdlOpenAudio();
    SdlTendAudioAt(10000);
    SdlTendAudioAt(13000);
    ASSERT_FALSE(SdlAudioDeviceOpen());
    SdlSetMuted(true);
    PlatPlaySound(clip.data(), clip.size());
    SdlTendAudioAt(13031);
    EXPECT_FALSE(SdlAudioDeviceOpen());
    SdlSetMuted(false);
    PlatPlaySound(clip.data(), clip.size());
    PlatStopSound();  // the buffer may be gone after this
    SdlTendAudioAt(13062);
    EXPECT_FALSE(SdlAudioDeviceOpen());
}

TEST_F(SoundDevice, WithoutADeviceTheSubsystemStopsAndAClipTriesAgainOnlyAfterAFewSeconds)
{
    const std::vector<uint8_t> clip = MakeClip(441);
    // The disk driver cannot open a file in a folder that does not exist.
    setenv("SDL_DISKAUDIOFILE", (folder + "/missing/sound.raw").c_str(), 1);
    SdlOpenAudio();
    const uint64_t failedAt = SDL_GetTicks64();
    EXPECT_FALSE(SdlAudioDeviceOpen());
    EXPECT_FALSE(SdlAudioStarted()) << "no device: the audio subsystem (and its hotplug thread) is stopped";
    for (int waited = 0; SDL_WasInit(SDL_INIT_AUDIO) != 0 && waited < 500; ++waited) usleep(10000);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);  // a device would open now
    PlatPlaySound(clip.data(), clip.size());
    SdlTendAudioAt(failedAt + 1000);
    EXPECT_FALSE(SdlAudioStarted()) << "tried again within a second";
    SdlTendAudioAt(failedAt + 1100);
    EXPECT_FALSE(SdlAudioStarted()) << "a clip that found no device was kept";

    PlatPlaySound(clip.data(), clip.size());
    SdlTendAudioAt(failedAt + 5000);
    ASSERT_TRUE(SdlAudioDeviceOpen());
    WaitUntilPlayed();
    SdlCloseAudio();
    ExpectOutputIsTheClip(output, clip);
}

}  // namespace
