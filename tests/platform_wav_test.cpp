// The WAV reader behind sound playback: the clip buffers are cut at fixed
// sizes, so images may end anywhere, and any bytes at all may be handed in.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/common/wav_parse.h"

namespace {

// Builds WAV images in memory, whole or deliberately damaged, and checks what ParseWav makes of
// them. The helpers stack up: little-endian numbers make a format body, chunks wrap bodies, and
// Riff puts the file header in front. A chunk's claimed size is given apart from its body, so a
// test can make the two disagree. On success the clip points into the image it was parsed from, so
// the image has to stay alive while the clip is looked at.
void Put16(std::vector<uint8_t>* out, uint32_t value)
{
    out->push_back(static_cast<uint8_t>(value));
    out->push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>* out, uint32_t value)
{
    // The low half goes first, so the four bytes end up in little-endian order.
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void PutChunk(std::vector<uint8_t>* out, const char* tag, const std::vector<uint8_t>& body, uint32_t claimed)
{
    // A tag is exactly four characters, and the terminating zero is not written.
    out->insert(out->end(), tag, tag + 4);
    Put32(out, claimed);
    out->insert(out->end(), body.begin(), body.end());
    // Chunks start at even offsets, so an odd body gets a pad byte that the claimed size does not
    // count.
    if (body.size() % 2 == 1) out->push_back(0);
}

std::vector<uint8_t> FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    std::vector<uint8_t> body;
    // One frame is a sample for every channel: 2 channels of 16 bits give 4 bytes. Mono with 4
    // bits gives 4 / 8 = 0 in whole numbers.
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    Put16(&body, tag);
    Put16(&body, channels);
    Put32(&body, rate);
    Put32(&body, rate * align);
    Put16(&body, align);
    Put16(&body, bits);
    return body;
}

// A RIFF/WAVE image of the given chunks (the RIFF size as a writer puts it).
std::vector<uint8_t> Riff(const std::vector<uint8_t>& chunks)
{
    std::vector<uint8_t> image = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own tag and size field but includes the four letters of WAVE,
    // hence the 4.
    Put32(&image, static_cast<uint32_t>(chunks.size() + 4));
    image.insert(image.end(), {'W', 'A', 'V', 'E'});
    image.insert(image.end(), chunks.begin(), chunks.end());
    return image;
}

std::vector<uint8_t> Samples(size_t count)
{
    std::vector<uint8_t> samples(count);
    // The pattern is the same on each run, and since 7 is odd it goes through all 256 byte values
    // before it repeats.
    for (size_t i = 0; i < count; ++i) samples[i] = static_cast<uint8_t>(i * 7);
    return samples;
}

// The usual clip: PCM with a format chunk and then the samples.
std::vector<uint8_t> SimpleWav(uint16_t channels, uint32_t rate, uint16_t bits, size_t sampleBytes)
{
    std::vector<uint8_t> chunks;
    const std::vector<uint8_t> format = FormatBody(1, channels, rate, bits);
    PutChunk(&chunks, "fmt ", format, static_cast<uint32_t>(format.size()));
    const std::vector<uint8_t> samples = Samples(sampleBytes);
    PutChunk(&chunks, "data", samples, static_cast<uint32_t>(samples.size()));
    // The samples begin at byte 44: 12 for the RIFF header, 8 + 16 for the format chunk and 8 for
    // the data chunk's header. The tests below count on that.
    return Riff(chunks);
}

}  // namespace

TEST(PlatformWav, ReadsAPlainPcmClip)
{
    const std::vector<uint8_t> image = SimpleWav(1, 11025, 8, 3000);
    WavClip clip{};
    ASSERT_TRUE(ParseWav(image.data(), image.size(), &clip));
    EXPECT_EQ(clip.sampleFormat, kWavUnsigned8);
    EXPECT_EQ(clip.channels, 1);
    EXPECT_EQ(clip.sampleRate, 11025u);
    EXPECT_EQ(clip.blockAlign, 1);
    // The clip refers to the image's own bytes; the samples are not copied.
    EXPECT_EQ(clip.samples, image.data() + 44);
    EXPECT_EQ(clip.sampleBytes, 3000u);
}

TEST(PlatformWav, ACutImageYieldsTheWholeFramesThatArePresent)
{
    // As the clip buffers hold them: a longer file cut at the buffer's size.
    struct Case {
        uint16_t channels;
        uint16_t bits;
        size_t cutAt;
        size_t expectedBytes;
    };
    // What remains after the 44 header bytes is rounded down to whole frames. A cut at 4001 leaves
    // 3957 bytes, and with 2-byte samples 3956 of them count.
    const Case cases[] = {
        {1, 8, 4000, 4000 - 44},
        {1, 16, 4001, 4000 - 44},  // half a sample dropped
        {2, 16, 10000, 9956 - 9956 % 4},
        {1, 8, 45, 1},  // one sample past the header
    };
    for (const Case& c : cases) {
        // With 30000 sample bytes each cut falls short of what the data chunk claims, so the size
        // has to come from the bytes present.
        const std::vector<uint8_t> image = SimpleWav(c.channels, 22050, c.bits, 30000);
        WavClip clip{};
        ASSERT_TRUE(ParseWav(image.data(), c.cutAt, &clip)) << "cut at " << c.cutAt;
        EXPECT_EQ(clip.sampleBytes, c.expectedBytes) << "cut at " << c.cutAt;
    }
}

TEST(PlatformWav, RejectsWhatIsNotAPlayableClip)
{
    std::vector<uint8_t> notRiff = SimpleWav(1, 8000, 8, 100);
    notRiff[0] = 'X';
    std::vector<uint8_t> notWave = SimpleWav(1, 8000, 8, 100);
    // Byte 8 is the W of WAVE, after the RIFF tag and its size.
    notWave[8] = 'A';
    std::vector<uint8_t> adpcm;
    PutChunk(&adpcm, "fmt ", FormatBody(2, 1, 8000, 4), 16);
    PutChunk(&adpcm, "data", Samples(100), 100);
    std::vector<uint8_t> bits24;
    PutChunk(&bits24, "fmt ", FormatBody(1, 1, 8000, 24), 16);
    // 99 bytes are 33 whole 24-bit samples, so the length gives no reason to refuse; the sample
    // width does.
    PutChunk(&bits24, "data", Samples(99), 99);
    std::vector<uint8_t> badAlign;
    std::vector<uint8_t> badAlignFormat = FormatBody(1, 2, 8000, 16);
    // Byte 12 of the format body is the low byte of the block align. Two channels of 16 bits need
    // 4, so 3 contradicts the other fields.
    badAlignFormat[12] = 3;
    PutChunk(&badAlign, "fmt ", badAlignFormat, 16);
    PutChunk(&badAlign, "data", Samples(100), 100);
    std::vector<uint8_t> noChannels;
    PutChunk(&noChannels, "fmt ", FormatBody(1, 0, 8000, 8), 16);
    PutChunk(&noChannels, "data", Samples(100), 100);
    std::vector<uint8_t> noFormat;
    PutChunk(&noFormat, "data", Samples(100), 100);
    std::vector<uint8_t> noData;
    PutChunk(&noData, "fmt ", FormatBody(1, 1, 8000, 8), 16);
    std::vector<uint8_t> emptyData;
    PutChunk(&emptyData, "fmt ", FormatBody(1, 1, 8000, 8), 16);
    // Unlike the image before it, this one has a data chunk, but with no samples in it there is
    // nothing to play.
    PutChunk(&emptyData, "data", {}, 0);
    const std::vector<uint8_t> zeros(4000, 0);
    const std::vector<uint8_t> garbage = Samples(4000);

    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        // The size is kept apart from the image so that a good clip can be offered cut short. The
        // format chunk ends at byte 36, so 30 cuts into it; 44 keeps both headers without a
        // sample; 11 is one byte short of the RIFF header.
        size_t size;
    };
    const std::vector<uint8_t> simple = SimpleWav(1, 8000, 8, 100);
    const Case cases[] = {
        {"not RIFF", notRiff, notRiff.size()},
        {"not WAVE", notWave, notWave.size()},
        {"ADPCM", Riff(adpcm), Riff(adpcm).size()},
        {"24-bit", Riff(bits24), Riff(bits24).size()},
        {"block align", Riff(badAlign), Riff(badAlign).size()},
        {"no channels", Riff(noChannels), Riff(noChannels).size()},
        {"no format chunk", Riff(noFormat), Riff(noFormat).size()},
        {"no data chunk", Riff(noData), Riff(noData).size()},
        {"empty data chunk", Riff(emptyData), Riff(emptyData).size()},
        {"zeros (an empty clip file read into its buffer)", zeros, zeros.size()},
        {"garbage", garbage, garbage.size()},
        {"cut in the format chunk", simple, 30},
        {"cut after the data chunk's header", simple, 44},
        {"cut in the RIFF header", simple, 11},
        {"nothing", simple, 0},
    };
    for (const Case& c : cases) {
        WavClip clip{};
        EXPECT_FALSE(ParseWav(c.image.data(), c.size, &clip)) << c.name;
    }
    WavClip clip{};
    // A null image is refused even when the size says there are bytes to read.
    EXPECT_FALSE(ParseWav(nullptr, 100, &clip));
}

TEST(PlatformWav, TakesOnlySampleRatesAndChannelCountsADeviceCanPlay)
{
    // A damaged header's rate or channel count: 1 Hz converted to 44.1 kHz
    // would be 44,100 output frames for each sample.
    struct Case {
        uint16_t channels;
        uint32_t rate;
        // The rows stand on both sides of each limit: 1000 to 384000 Hz and up to 8 channels are
        // taken. 257 is there because its low byte is 1, so a reader that kept only that byte
        // would see mono.
        bool playable;
    } cases[] = {
        {1, 1, false},          {1, 999, false},  {1, 1000, true},   {1, 8000, true},
        {1, 11025, true},       {2, 44100, true}, {1, 384000, true}, {1, 384001, false},
        {1, 0x57412B11, false}, {8, 11025, true}, {9, 11025, false}, {257, 11025, false},
    };
    for (const Case& c : cases) {
        // 4112 bytes are 16 whole frames even with 257 channels, so a refusal comes from the
        // header and not from too few samples.
        const std::vector<uint8_t> image = SimpleWav(c.channels, c.rate, 8, 16u * 257u);
        WavClip clip{};
        EXPECT_EQ(ParseWav(image.data(), image.size(), &clip), c.playable)
            << c.channels << " channels at " << c.rate << " Hz";
    }
}

TEST(PlatformWav, WalksOtherChunksIncludingOddSizedOnes)
{
    std::vector<uint8_t> chunks;
    PutChunk(&chunks, "LIST", Samples(5), 5);  // odd: followed by a pad byte
    PutChunk(&chunks, "fmt ", FormatBody(1, 2, 44100, 16), 16);
    PutChunk(&chunks, "fact", Samples(4), 4);
    PutChunk(&chunks, "data", Samples(400), 400);
    const std::vector<uint8_t> image = Riff(chunks);
    WavClip clip{};
    ASSERT_TRUE(ParseWav(image.data(), image.size(), &clip));
    EXPECT_EQ(clip.sampleFormat, kWavSigned16);
    EXPECT_EQ(clip.channels, 2);
    EXPECT_EQ(clip.sampleRate, 44100u);
    EXPECT_EQ(clip.sampleBytes, 400u);
    // The LIST chunk takes 8 + 5 + 1 = 14 bytes with its pad, the format chunk 24 and the fact
    // chunk 12. A walk that skipped the pad byte would look for the next tag one byte early.
    EXPECT_EQ(clip.samples, image.data() + 12 + 14 + 24 + 12 + 8);
}

TEST(PlatformWav, AcceptsDataBeforeFormatAndALongFormatChunk)
{
    std::vector<uint8_t> chunks;
    // The data comes first, so the reader has to remember where it is until the format is known.
    PutChunk(&chunks, "data", Samples(64), 64);
    std::vector<uint8_t> format = FormatBody(3, 1, 48000, 32);
    format.insert(format.end(), {0, 0});  // cbSize 0, as some writers add
    PutChunk(&chunks, "fmt ", format, 18);
    const std::vector<uint8_t> image = Riff(chunks);
    WavClip clip{};
    ASSERT_TRUE(ParseWav(image.data(), image.size(), &clip));
    EXPECT_EQ(clip.sampleFormat, kWavFloat32);
    EXPECT_EQ(clip.sampleBytes, 64u);
    // The samples start right after the RIFF header and the data chunk's own header, 12 + 8 = 20.
    EXPECT_EQ(clip.samples, image.data() + 20);
}

TEST(PlatformWav, ReadsTheExtensibleFormat)
{
    std::vector<uint8_t> format = FormatBody(0xFFFE, 1, 22050, 16);
    // 22 is the number of bytes that follow: 2 for the valid bits, 4 for the mask and 16 for the
    // GUID.
    Put16(&format, 22);  // cbSize
    Put16(&format, 16);  // valid bits
    Put32(&format, 4);   // channel mask
    Put16(&format, 1);   // sub-format: PCM, then the rest of the GUID
    format.insert(format.end(), {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
    std::vector<uint8_t> chunks;
    PutChunk(&chunks, "fmt ", format, static_cast<uint32_t>(format.size()));
    PutChunk(&chunks, "data", Samples(10), 10);
    const std::vector<uint8_t> image = Riff(chunks);
    WavClip clip{};
    ASSERT_TRUE(ParseWav(image.data(), image.size(), &clip));
    // The outer tag only says that the format is extensible; PCM is learned from the first two
    // bytes of the GUID.
    EXPECT_EQ(clip.sampleFormat, kWavSigned16);
    EXPECT_EQ(clip.sampleBytes, 10u);
}

TEST(PlatformWav, HugeChunkSizesNeverReadPastTheImage)
{
    // A chunk claiming 4 GB before the samples: nothing after it can be
    // trusted, and nothing beyond the image may be touched.
    std::vector<uint8_t> chunks;
    PutChunk(&chunks, "fmt ", FormatBody(1, 1, 8000, 8), 16);
    // The body is 8 bytes long but claims nearly 4 GB. Added up in 32 bits, 44 + 0xFFFFFFFF wraps
    // round to 43, back inside the image, so the size must be compared with the bytes left.
    PutChunk(&chunks, "junk", Samples(8), 0xFFFFFFFFu);
    PutChunk(&chunks, "data", Samples(100), 100);
    const std::vector<uint8_t> image = Riff(chunks);
    // The copy holds exactly the image's bytes, so a read past the end leaves the vector's
    // elements.
    std::vector<uint8_t> exact(image.begin(), image.end());  // heap copy: ASan sees an overread
    WavClip clip{};
    EXPECT_FALSE(ParseWav(exact.data(), exact.size(), &clip));

    // A data chunk claiming more than is there plays what is there.
    std::vector<uint8_t> longData;
    PutChunk(&longData, "fmt ", FormatBody(1, 1, 8000, 8), 16);
    // Here the false size is on the samples themselves, so it is cut to the 100 bytes that are
    // there, as with a clip cut by its buffer.
    PutChunk(&longData, "data", Samples(100), 0xFFFFFFF0u);
    const std::vector<uint8_t> image2 = Riff(longData);
    ASSERT_TRUE(ParseWav(image2.data(), image2.size(), &clip));
    EXPECT_EQ(clip.sampleBytes, 100u);
}
