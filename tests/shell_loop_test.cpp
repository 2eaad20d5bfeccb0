// The entry sequence, the window procedure, the single-instance rule and the
// paced frame loop, run on the headless backend with no data files.
#include <gtest/gtest.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "gfx/draw_target.h"
#include "handset/frame.h"
#include "handset/keys.h"
#include "platform/headless/headless.h"
#include "shell/entry.h"
#include "shell/mainloop.h"
#include "test_support.h"

namespace {

// Runs the game's entry, loop and window procedure on the headless backend's virtual clock.
// GameEntry returns only once its loop ends, so the tests steer it from inside: they set the
// variables below, and the present hook RecordPresent logs each presented frame, moves the clock
// and raises the quit or close. Afterwards the tests read that log and the backend's own records.
// Presentations 0 and 1 are the black frame and the loading screen, so main-loop frame n is
// presentation n + 2. SetUp resets all of this state and has to run before each GameEntry call.
struct PresentRecord {
    int presentation;
    uint32_t frameStartTick;
    int8_t screen;
    bool frameAlive;
    bool frameBlack;  // every presented pixel 0
};

std::vector<PresentRecord> presents;
// At -1 the hook never raises the quit, so the test must end the loop by a close or by
// quitRequested, or GameEntry would not return.
int framesBeforeQuit = -1;    // main-loop frames to run, then PlatQuitPending
uint32_t workPerFrameMs = 0;  // virtual time each presented frame "costs"
// The idle value is -100 because -1 already stands for the loading screen.
int closeAfterFrame = -100;   // post a close request after this frame (-1: loading)
int8_t forceScreen = -100;    // screen value forced after every frame

void RecordPresent(int presentation, const uint16_t* pixels)
{
    const bool black = std::all_of(pixels, pixels + kFramePixels, [](uint16_t pixel) { return pixel == 0; });
    presents.push_back(PresentRecord{presentation, frameStartTick, screen, frameBuffer != nullptr, black});
    // Presentation 0 gives -2, the loading screen -1 and the first main-loop frame 0.
    long frame = presentation - 2;
    if (presentation >= 1 && frame == closeAfterFrame) HeadlessPostMessage(kMsgClose, 0, 0);
    if (frame >= 0) {
        // The cost is added while the frame is being presented, so it counts towards that frame's
        // period. The black frame and the loading screen cost nothing.
        HeadlessSetTick(PlatGetTickCount() + workPerFrameMs);
        // With 5, the flag goes up during frame 4, so five frames run. A value of 0 still lets
        // frame 0 through, as the test is made only once a frame is shown.
        if (framesBeforeQuit >= 0 && frame + 1 >= framesBeforeQuit) HeadlessSetQuitPending(true);
        if (forceScreen != -100) screen = forceScreen;
    }
}

// No data files: the executable's folder does not exist, and the player's
// folders lie in the test's own empty folder.
class LoopTest : public ::testing::Test {
protected:
    // Table tests call this again for each row, so it must be repeatable: the folder is made only
    // the first time, while the backend, the log and the steering variables are reset on every
    // call.
    void SetUp() override
    {
        if (userRoot.empty()) {
            // mkdtemp writes the final name over the six X's, so the pattern must be a writable
            // array.
            char pattern[] = "/tmp/pelko-loop-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            userRoot = pattern;
            userFolders.Use(userRoot);
        }
        HeadlessReset();
        HeadlessSetExecutablePath("/nonexistent-pelkodog-folder/pelkodog");
        HeadlessSetPresentHook(RecordPresent);
        presents.clear();
        framesBeforeQuit = -1;
        workPerFrameMs = 0;
        closeAfterFrame = -100;
        forceScreen = -100;
        // Both are globals of the game. A quitRequested left at 1 by an earlier test would end the
        // next loop early.
        frameStartTick = 0;
        quitRequested = 0;
    }
    void TearDown() override
    {
        HeadlessReset();
        // The error_code overload keeps a failed removal from throwing out of TearDown. HOME and
        // XDG_DATA_HOME are put back later, when the userFolders member is destroyed.
        std::error_code ignored;
        std::filesystem::remove_all(userRoot, ignored);
    }

    // The start ticks of the main-loop frames alone; the differences between neighbours are the
    // frame periods.
    std::vector<uint32_t> FrameStarts()
    {
        std::vector<uint32_t> starts;
        for (const PresentRecord& p : presents)
            if (p.presentation >= 2) starts.push_back(p.frameStartTick);
        return starts;
    }

    std::string userRoot;
    testsupport::PrivateUserFolders userFolders;
};

TEST_F(LoopTest, TimeSinceFrameStartWrapsSafely)
{
    // The tick wraps between start and now: 0x0E - 0xFFFFFFF0 is 14 + 16 = 30. A clock one tick
    // behind the start must read as -1, not as a huge unsigned time.
    frameStartTick = 0xFFFFFFF0u;
    HeadlessSetTick(0x0000000Eu);
    EXPECT_EQ(TimeSinceFrameStart(), 30);
    HeadlessSetTick(0xFFFFFFEFu);
    EXPECT_EQ(TimeSinceFrameStart(), -1);
    StartFrameTimer();
    EXPECT_EQ(frameStartTick, 0xFFFFFFEFu);
}

TEST_F(LoopTest, FramesStartEvery31MsAndTheFirstAtOnce)
{
    HeadlessSetTick(100000);
    framesBeforeQuit = 5;
    EXPECT_EQ(GameEntry(5), 0);
    std::vector<uint32_t> starts = FrameStarts();
    ASSERT_EQ(starts.size(), 5u);
    EXPECT_EQ(starts[0], 100000u);  // frameStartTick was 0: no wait
    // The hook adds no work here, so all 31 ms come from the loop's own wait.
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(starts[i] - starts[i - 1], 31u);
}

TEST_F(LoopTest, PaceHoldsAcrossTheTickCounterWrap)
{
    // The wrap is 256 ms away. Frame 8 starts 248 ms in, at 0xFFFFFFF8, and frame 9 at 279 ms,
    // which is tick 23.
    HeadlessSetTick(0xFFFFFF00u);
    // Left at 0, the elapsed time would read as -256 and the first frame would not be due.
    frameStartTick = 0xFFFFFF00u - 100;  // as if frames had run before
    framesBeforeQuit = 20;
    GameEntry(5);
    std::vector<uint32_t> starts = FrameStarts();
    ASSERT_EQ(starts.size(), 20u);
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(starts[i] - starts[i - 1], 31u) << "frame " << i;
    EXPECT_LT(starts.back(), starts.front());  // it did wrap
}

TEST_F(LoopTest, WorkOf30MsStillWaitsAndLongerFramesFollowAtOnce)
{
    struct Case {
        uint32_t work;
        // The period is the longer of 31 ms and the work: 30 ms leaves 1 ms to wait, 45 ms leaves
        // none, and the 14 ms overrun is not made up by a shorter frame later.
        uint32_t period;
    } cases[] = {{0, 31}, {30, 31}, {31, 31}, {45, 45}};
    for (const Case& c : cases) {
        // Empties the log as well; otherwise FrameStarts would still hold the previous row's
        // frames.
        SetUp();
        workPerFrameMs = c.work;
        framesBeforeQuit = 4;
        GameEntry(5);
        std::vector<uint32_t> starts = FrameStarts();
        ASSERT_EQ(starts.size(), 4u);
        for (size_t i = 1; i < starts.size(); ++i)
            EXPECT_EQ(starts[i] - starts[i - 1], c.period) << "work " << c.work << " ms";
    }
}

TEST_F(LoopTest, ScreenValuesOutsideTheTableRunNothing)
{
    std::vector<uint16_t> frame(kFramePixels);
    // Neighbouring pixels differ, so even a small stray fill or copy shows up in the comparison.
    for (int i = 0; i < kFramePixels; ++i) frame[i] = static_cast<uint16_t>(i * 13 + 7);
    const std::vector<uint16_t> before = frame;
    // Declared after the frame, so it is destroyed first and puts drawTarget back before the
    // buffer is freed.
    const testsupport::AssetStateGuard assets;
    drawTarget = frame.data();
    for (int8_t value : {int8_t(5), int8_t(-1), int8_t(127)}) {
        SCOPED_TRACE(testing::Message() << "screen " << int(value));
        screen = value;
        // Every latch is raised, so a screen that ran and took a key would bring the sum below 5.
        aPressed = bPressed = startPressed = upReleased = downReleased = 1;
        DispatchScreen();
        EXPECT_EQ(screen, value);
        EXPECT_EQ(frame, before) << "nothing drawn";
        EXPECT_EQ(aPressed + bPressed + startPressed + upReleased + downReleased, 5) << "no key taken";
        EXPECT_TRUE(HeadlessTakeSoundLog().empty());
    }
    aPressed = bPressed = startPressed = upReleased = downReleased = 0;
    // The hook writes 9 into screen from frame 0 on, so the dispatches after it find no screen to
    // run.
    forceScreen = 9;
    framesBeforeQuit = 3;
    EXPECT_EQ(GameEntry(5), 0);
    EXPECT_EQ(FrameStarts().size(), 3u) << "the loop runs on at its pace";
}

// While it lives, every block malloc hands out is filled with 0xA5 (glibc's
// perturbation; under AddressSanitizer its own fill of new blocks does the
// same), so that memory left uncleared never happens to read as zero.
struct PerturbedHeap {
#if defined(__GLIBC__)
    PerturbedHeap()
    {
        // glibc fills new blocks with the complement of this byte, and the complement of 0x5A is
        // 0xA5. Blocks from calloc are exempt and stay zero.
        mallopt(M_PERTURB, 0x5A);
    }
    ~PerturbedHeap()
    {
        // The setting holds for the whole process, so it must be switched off again for the tests
        // that follow.
        mallopt(M_PERTURB, 0);
    }
#endif
};

TEST_F(LoopTest, EntrySequenceCreatesTheWindowAsTheGameAsks)
{
    PerturbedHeap perturbed;
    // Leave a used block of the frame's size on the heap as well, for a
    // library without the perturbation.
    void* used = std::malloc(kFrameBytes);
    ASSERT_NE(used, nullptr);
    std::memset(used, 0xA5, kFrameBytes);
    std::free(used);

    framesBeforeQuit = 1;
    EXPECT_EQ(GameEntry(5), 0);
    const HeadlessWindowRecord& record = HeadlessRecord();
    EXPECT_EQ(record.className, "HelloApp");
    EXPECT_EQ(record.title, "Pelko-Dog");
    EXPECT_EQ(record.exStyle, kStyleExTopmost);
    EXPECT_EQ(record.style, kStyleVisible);
    EXPECT_EQ(record.x, 0);
    EXPECT_EQ(record.y, 0);
    EXPECT_EQ(record.width, 176);
    EXPECT_EQ(record.height, 220);
    // The 5 is the argument of GameEntry, handed through to the window's show call.
    EXPECT_EQ(record.showCommand, 5);
    EXPECT_EQ(record.windowClass.windowProc, &WindowProc);
    EXPECT_EQ(record.windowClass.iconResource, 101);
    EXPECT_EQ(record.windowClass.background, kWhiteBrush);
    EXPECT_EQ(record.displayFlags, kDisplayFullScreen);
    EXPECT_EQ(record.keyListOption, kNormalKeys);
    EXPECT_EQ(record.displayOpens, 1);
    EXPECT_EQ(record.displayCloses, 1);
    EXPECT_EQ(record.inputOpens, 1);
    // The black frame first, then the loading screen, then one frame.
    ASSERT_EQ(presents.size(), 3u);
    EXPECT_TRUE(presents[0].frameBlack) << "the new frame is all zero when first presented";
    EXPECT_EQ(HeadlessWindow(), 0u);
    EXPECT_EQ(frameBuffer, nullptr);
    EXPECT_GE(HeadlessStopSoundCount(), 1);  // playback stopped before the clips went
}

TEST_F(LoopTest, CloseRequestEndsTheLoopWithNoFrameAfterIt)
{
    // The frame limit stays off, so the close alone has to end this loop.
    closeAfterFrame = 2;
    EXPECT_EQ(GameEntry(5), 0);
    // Frames 0 to 2 were presented; the close came in the pump after frame 2.
    ASSERT_EQ(FrameStarts().size(), 3u);
    // No presentation may come after the window has given up its frame.
    for (const PresentRecord& p : presents) EXPECT_TRUE(p.frameAlive);
    EXPECT_EQ(frameBuffer, nullptr);
    EXPECT_EQ(HeadlessRecord().displayCloses, 1);
}

TEST_F(LoopTest, CloseDuringLoadingEndsBeforeTheFirstFrame)
{
    // The loading screen is presentation 1, which the hook counts as frame -1.
    closeAfterFrame = -1;  // queued for the loading screen's pump
    EXPECT_EQ(GameEntry(5), 0);
    EXPECT_TRUE(FrameStarts().empty());
}

TEST_F(LoopTest, QuitRequestEndsTheLoopAtTheNextFrameStart)
{
    struct QuitAtFrameOne {
        static void Hook(int presentation, const uint16_t* frame)
        {
            // This hook replaces the one from SetUp, so it must call RecordPresent itself or the
            // log would stay empty.
            RecordPresent(presentation, frame);
            // Presentation 3 is frame 1. It is still shown in full, and the loop stops before
            // frame 2, which leaves two starts.
            if (presentation == 3) quitRequested = 1;
        }
    };
    HeadlessSetPresentHook(QuitAtFrameOne::Hook);
    EXPECT_EQ(GameEntry(5), 0);
    EXPECT_EQ(FrameStarts().size(), 2u);
}

TEST_F(LoopTest, CommandOneDestroysTheWindowOtherCommandsGoToTheDefault)
{
    PlatWindowClass windowClass{};
    windowClass.windowProc = WindowProc;
    windowClass.className = "HelloApp";
    PlatRegisterClass(&windowClass);
    PlatWindow window = PlatCreateWindow(kStyleExTopmost, "HelloApp", "Pelko-Dog", kStyleVisible, 0, 0, 176, 220);
    ASSERT_NE(window, 0u);
    ASSERT_NE(frameBuffer, nullptr);
    // The low half alone would match command 1. The window must survive, so the upper half counts
    // too; the result 0 comes from the default handling, whereas handled messages return 1.
    EXPECT_EQ(WindowProc(window, kMsgCommand, 0x00010001, 0), 0);  // identifier 1, notification 1
    EXPECT_EQ(HeadlessWindow(), window);
    EXPECT_EQ(WindowProc(window, kMsgKeyDown, kKeyCodeA, 0), 1);
    EXPECT_EQ(WindowProc(window, kMsgCommand, 1, 0), 1);
    EXPECT_EQ(HeadlessWindow(), 0u);
    EXPECT_EQ(frameBuffer, nullptr);
    PlatMessage message;
    ASSERT_TRUE(PlatPeekMessage(&message));
    // Destroying the window also posts the quit message, which is how the loop learns of it.
    EXPECT_EQ(message.message, kMsgQuit);
}

TEST_F(LoopTest, SingleInstanceTable)
{
    struct Case {
        const char* name;
        bool lockFails;
        bool otherRunning;
        // Searches that miss before the other window turns up; -1 means it never does. One attempt
        // creates the mutex once and searches twice with 500 ms between. With 3 misses, the first
        // attempt fails both searches and the second finds the window on its retry: 2 creates, 4
        // searches, 1000 ms.
        int findsBeforeFound;
        int32_t status;
        bool found;
        int mutexCreates;
        int windowSearches;
        uint32_t sleptMs;
    } cases[] = {
        {"the first copy", false, false, -1, 0, false, 1, 0, 0},
        {"found at once", false, true, 0, 0, true, 1, 1, 0},
        {"found after the 500 ms retry", false, true, 1, 0, true, 1, 2, 500},
        {"found in the second attempt", false, true, 3, 0, true, 2, 4, 1000},
        {"never found: five attempts", false, true, -1, kFail, false, 5, 10, 2500},
        {"the lock cannot be taken", true, false, -1, kFail, false, 1, 0, 0},
        {"the lock fails with another copy running", true, true, 0, kFail, false, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        HeadlessSetLockFails(c.lockFails);
        HeadlessSetOtherCopy(c.otherRunning, c.findsBeforeFound);
        // Starts as true so that the rows expecting false prove the function writes it. The status
        // is 0 both for the first copy and for a found window, so only this flag tells them apart.
        bool found = true;
        EXPECT_EQ(CheckSingleInstance("HelloApp", "Pelko-Dog", &found), c.status);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(HeadlessInstance().mutexCreates, c.mutexCreates);
        EXPECT_EQ(HeadlessInstance().windowSearches, c.windowSearches);
        EXPECT_EQ(HeadlessInstance().sleptMs, c.sleptMs);
        // The conditional binds last: a found window is requested by its handle with the lowest
        // bit set, and otherwise no request is made.
        EXPECT_EQ(HeadlessInstance().foregroundRequest, c.found ? kHeadlessOtherWindow | 1 : 0u);
        // The first copy keeps its lock; every other handle is closed again.
        EXPECT_EQ(HeadlessInstance().mutexCloses, c.otherRunning && !c.lockFails ? c.mutexCreates : 0);

        // The whole program: only the first copy opens a window.
        SetUp();
        HeadlessSetLockFails(c.lockFails);
        HeadlessSetOtherCopy(c.otherRunning, c.findsBeforeFound);
        framesBeforeQuit = 1;
        // The result is 0 even when the start is refused, so the refusal has to be read from the
        // display, class and presentation records below.
        EXPECT_EQ(GameEntry(5), 0);
        const bool first = !c.lockFails && !c.otherRunning;
        EXPECT_EQ(HeadlessRecord().displayOpens, first ? 1 : 0);
        EXPECT_EQ(HeadlessRecord().className, first ? "HelloApp" : "") << "no class registered";
        EXPECT_EQ(presents.size(), first ? 3u : 0u);
    }
}

}  // namespace
