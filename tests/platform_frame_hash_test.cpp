// Hashing frame after frame gives each frame the hash it has alone, in both
// formats, whichever rows change between frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/common/frame_hash.h"

namespace {

constexpr size_t kPixels = 176 * 220;

TEST(FrameHashTest, FrameAfterFrameEachHashIsTheFramesOwn)
{
    for (int format : {kRecordingFormatFnv, kRecordingFormatXxh3}) {
        FrameHashMemo memo;
        std::vector<uint16_t> frame(kPixels, 0x1234);
        uint32_t seed = 7;
        // Changes at the top, the bottom, the middle and none, and a
        // change back to an earlier frame.
        const std::vector<std::vector<size_t>> changes = {{}, {},         {0},         {kPixels - 1},  {176 * 110 + 5},
                                                          {}, {175, 176}, {176 * 219}, {3, 176 * 200}, {}};
        for (size_t step = 0; step < changes.size(); ++step) {
            for (size_t at : changes[step]) {
                seed = seed * 1103515245u + 12345u;
                frame[at] = static_cast<uint16_t>(seed >> 16);
            }
            EXPECT_EQ(HashFrameAfter(memo, format, frame.data()), HashFrameFor(format, frame.data()))
                << "format " << format << ", step " << step;
        }
        frame.assign(kPixels, 0x1234);
        EXPECT_EQ(HashFrameAfter(memo, format, frame.data()), HashFrameFor(format, frame.data()));
    }
    // A memo that changes format starts again.
    FrameHashMemo memo;
    const std::vector<uint16_t> frame(kPixels, 0xBEEF);
    EXPECT_EQ(HashFrameAfter(memo, kRecordingFormatXxh3, frame.data()),
              HashFrameFor(kRecordingFormatXxh3, frame.data()));
    EXPECT_EQ(HashFrameAfter(memo, kRecordingFormatFnv, frame.data()), HashFrame(frame.data()));
}

}  // namespace
