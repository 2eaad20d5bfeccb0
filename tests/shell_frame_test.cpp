// The frame's copy to display memory along both pitches, and the pump.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "handset/frame.h"
#include "handset/keys.h"
#include "platform/headless/headless.h"
#include "shell/entry.h"

namespace {

std::vector<PlatMessage> dispatched;

intptr_t RecordingProc(PlatWindow, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message != kMsgCreate && message != kMsgDestroy) dispatched.push_back(PlatMessage{0, message, wParam, lParam});
    return 1;
}

class FrameTest : public ::testing::Test {
protected:
    std::vector<uint16_t> frame = std::vector<uint16_t>(kFramePixels);

    void SetUp() override
    {
        HeadlessReset();
        dispatched.clear();
        for (int i = 0; i < kFramePixels; ++i) frame[i] = static_cast<uint16_t>(i * 7 + 1);
        frameBuffer = frame.data();
    }
    void TearDown() override { frameBuffer = nullptr; }

    uint16_t DisplayPixelAt(intptr_t byteOffset)
    {
        uint16_t value;
        std::memcpy(&value, HeadlessDisplayMemory() + kHeadlessDisplayOrigin + byteOffset, 2);
        return value;
    }

    // Checks that every pixel (x, y) landed at origin + offset + x * pixelStep + y * rowStep bytes.
    void ExpectLayout(intptr_t offset, intptr_t pixelStep, intptr_t rowStep)
    {
        for (int y = 0; y < kFrameHeight; ++y)
            for (int x = 0; x < kFrameWidth; ++x)
                ASSERT_EQ(DisplayPixelAt(offset + x * pixelStep + y * rowStep), frame[y * kFrameWidth + x])
                    << "pixel " << x << "," << y;
    }

    void StartWindow()
    {
        PlatWindowClass windowClass{};
        windowClass.windowProc = RecordingProc;
        windowClass.className = "HelloApp";
        PlatRegisterClass(&windowClass);
        PlatCreateWindow(0, "HelloApp", "Pelko-Dog", 0, 0, 0, 176, 220);
    }
};

TEST_F(FrameTest, PortraitPitchesWriteRowsOneAfterAnother)
{
    xPitch = 2;
    yPitch = 352;
    PresentFrame();
    EXPECT_EQ(0, std::memcmp(HeadlessDisplayMemory() + kHeadlessDisplayOrigin, frame.data(), kFrameBytes));
}

TEST_F(FrameTest, PitchTable)
{
    struct Case {
        int32_t x, y;
        intptr_t offset, pixelStep, rowStep;
    } cases[] = {
        {2, 352, 0, 2, 352},       {2, -352, 440, 2, -352},  // bottom-to-top memory starts 440 bytes on
        {-440, 2, 0, -440, 2},                               // rotated: columns run right to left
        {3, 353, 0, 2, 352},                                 // odd pitches lose their lowest bit
        {-3, -353, 440, -4, -354}, {2, 0, 0, 2, 0},          // a zero y pitch adds nothing
        {2, 384, 0, 2, 384},       {2, 354, 0, 2, 354},      // rows padded: no one block copy
        {3, 355, 0, 2, 354},       {2, -384, 440, 2, -384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitches " << c.x << "/" << c.y);
        xPitch = c.x;
        yPitch = c.y;
        // Keep only the last row's pixels where rows overlap (y pitch 0).
        PresentFrame();
        if (c.rowStep == 0) {
            EXPECT_EQ(DisplayPixelAt(0), frame[219 * kFrameWidth]);
            continue;
        }
        ExpectLayout(c.offset, c.pixelStep, c.rowStep);
    }
}

TEST_F(FrameTest, ClearFrameFillsBytes)
{
    ClearFrame(255);
    EXPECT_EQ(frame[0], 0xFFFF);
    EXPECT_EQ(frame[kFramePixels - 1], 0xFFFF);
    ClearFrame(256);
    for (uint16_t pixel : frame) ASSERT_EQ(pixel, 0);
    ClearFrame(0x1234);
    EXPECT_EQ(frame[5], 0x3434);
}

// The window makes the frame: the drawing side reaches the display through
// GetFrameBuffer from creation on, and finds none after destruction.
TEST_F(FrameTest, GetFrameBufferGivesTheWindowsFrameWhileItLives)
{
    frameBuffer = nullptr;
    PlatWindowClass windowClass{};
    windowClass.windowProc = WindowProc;
    windowClass.className = "HelloApp";
    PlatRegisterClass(&windowClass);
    const PlatWindow window = PlatCreateWindow(0, "HelloApp", "Pelko-Dog", 0, 0, 0, 176, 220);
    ASSERT_NE(window, 0u);
    uint16_t* drawn = GetFrameBuffer();
    ASSERT_NE(drawn, nullptr);
    drawn[3 * kFrameWidth + 5] = 0xBEEF;
    PresentFrame();
    EXPECT_EQ(DisplayPixelAt(3 * 352 + 5 * 2), 0xBEEF);
    EXPECT_EQ(DisplayPixelAt(0), 0);
    PlatDestroyWindow(window);
    EXPECT_EQ(GetFrameBuffer(), nullptr);
}

TEST_F(FrameTest, EmptyQueueReturnsRightAfterTheCopy)
{
    StartWindow();
    xPitch = 2;
    yPitch = 352;
    PresentAndPump();
    EXPECT_TRUE(dispatched.empty());
}

TEST_F(FrameTest, PaintRequestStaysQueuedAndNeverBlocksKeys)
{
    StartWindow();
    HeadlessInvalidate();
    HeadlessPostMessage(kMsgKeyDown, kKeyCodeA, 0);
    HeadlessPostMessage(kMsgKeyUp, kKeyCodeA, 0);
    PresentAndPump();
    ASSERT_EQ(dispatched.size(), 2u);
    EXPECT_EQ(dispatched[0].message, kMsgKeyDown);
    EXPECT_EQ(dispatched[1].message, kMsgKeyUp);

    // The paint request is still pending: every later pump stops at it, but
    // keys posted later still come first.
    PlatMessage next;
    ASSERT_TRUE(PlatPeekMessage(&next));
    EXPECT_EQ(next.message, kMsgPaint);
    HeadlessPostMessage(kMsgKeyDown, kKeyCodeStart, 0);
    PresentAndPump();
    ASSERT_EQ(dispatched.size(), 3u);
    EXPECT_EQ(dispatched[2].wParam, static_cast<uintptr_t>(kKeyCodeStart));
    ASSERT_TRUE(PlatPeekMessage(&next));
    EXPECT_EQ(next.message, kMsgPaint);
}

TEST_F(FrameTest, QuitMessageIsPassedOnLikeAnyOther)
{
    StartWindow();
    PlatPostQuitMessage(0);
    HeadlessPostMessage(kMsgKeyDown, kKeyCodeB, 0);
    PresentAndPump();
    // The quit message goes to no window; the key after it is still dispatched.
    ASSERT_EQ(dispatched.size(), 1u);
    EXPECT_EQ(dispatched[0].message, kMsgKeyDown);
    EXPECT_EQ(HeadlessQueueLength(), 0u);
}

}  // namespace
