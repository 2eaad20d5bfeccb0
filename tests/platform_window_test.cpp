// The window services all three backends share (platform/common/window_core),
// through the headless backend: the class table, the one window, the queue's
// room, what happens to queued messages when the window goes, and the
// default keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/common/window_core.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

// Drives the shared window services through the headless backend, checking both what the calls
// return and which messages reach the window procedure. Two globals link a test to that procedure:
// refuseCreate steers its answer to kMsgCreate, and received keeps the messages in order of
// arrival. The fixture resets the backend and both globals, so a test starts with no class, window
// or queued message. A class must be registered before a window of it can be created; messages are
// then posted, taken from the queue and dispatched back to the procedure.
std::vector<uint32_t> received;  // the messages the procedure was handed
bool refuseCreate = false;

// Records the message before answering, so even a refused creation shows up in received.
// Everything but kMsgCreate goes on to the default procedure, which is what turns a dispatched
// kMsgClose into the window's destruction.
intptr_t Procedure(PlatWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    received.push_back(message);
    if (message == kMsgCreate && refuseCreate) return -1;
    return message == kMsgCreate ? 0 : PlatDefWindowProc(window, message, wParam, lParam);
}

PlatWindowClass ClassNamed(const char* name)
{
    PlatWindowClass windowClass{};
    windowClass.windowProc = Procedure;
    // Only the pointer is stored, so the name must outlive the use of the returned struct; string
    // literals do.
    windowClass.className = name;
    return windowClass;
}

class WindowCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessReset();
        received.clear();
        refuseCreate = false;
    }
    void TearDown() override { HeadlessReset(); }
    // Usable once per test, since registering "HelloApp" a second time returns 0 and fails the
    // expectation. The window handle is returned unchecked because one test wants the creation
    // refused.
    PlatWindow MakeWindow()
    {
        const PlatWindowClass windowClass = ClassNamed("HelloApp");
        EXPECT_NE(PlatRegisterClass(&windowClass), 0);
        return PlatCreateWindow(kStyleExTopmost, "HelloApp", "Pelko-Dog", kStyleVisible, 0, 0, 176, 220);
    }
};

TEST_F(WindowCoreTest, AClassNameIsRegisteredOnceAndFourClassesAtMost)
{
    const char* names[] = {"one", "two", "three", "four", "five"};
    std::vector<uint16_t> atoms;
    for (const char* name : names) {
        const PlatWindowClass windowClass = ClassNamed(name);
        atoms.push_back(PlatRegisterClass(&windowClass));
    }
    // Atoms count up from 0xC000 in order of registration; the fifth class finds the table full
    // and gets 0.
    EXPECT_EQ(atoms, (std::vector<uint16_t>{0xC000, 0xC001, 0xC002, 0xC003, 0}));
    const PlatWindowClass again = ClassNamed("two");
    EXPECT_EQ(PlatRegisterClass(&again), 0);
    PlatWindowClass noProcedure = ClassNamed("six");
    noProcedure.windowProc = nullptr;
    EXPECT_EQ(PlatRegisterClass(&noProcedure), 0);
    EXPECT_EQ(PlatRegisterClass(nullptr), 0);
    EXPECT_EQ(PlatCreateWindow(0, "five", "t", kStyleVisible, 0, 0, 1, 1), 0u) << "a class never registered";
}

TEST_F(WindowCoreTest, OneWindowAtATimeAndARefusedCreateLeavesNone)
{
    refuseCreate = true;
    EXPECT_EQ(MakeWindow(), 0u);
    EXPECT_FALSE(OwnWindowExists());
    // A refused window sees kMsgCreate and nothing after it, not even kMsgDestroy.
    EXPECT_EQ(received, (std::vector<uint32_t>{kMsgCreate}));

    refuseCreate = false;
    // The class outlives the refused creation, so the window is created directly here; MakeWindow
    // would try to register the name again.
    const PlatWindow window = PlatCreateWindow(0, "HelloApp", "Pelko-Dog", kStyleVisible, 0, 0, 176, 220);
    ASSERT_EQ(window, kOwnWindow);
    EXPECT_TRUE(OwnWindowMatches("HelloApp", "Pelko-Dog"));
    EXPECT_FALSE(OwnWindowMatches("HelloApp", "another"));
    EXPECT_EQ(PlatCreateWindow(0, "HelloApp", "Pelko-Dog", kStyleVisible, 0, 0, 176, 220), 0u) << "a second window";
    EXPECT_TRUE(PlatDestroyWindow(window));
    EXPECT_FALSE(PlatDestroyWindow(window)) << "gone already";
    EXPECT_FALSE(OwnWindowMatches("HelloApp", "Pelko-Dog"));
}

// Key messages fill the queue only so far that a close and the quit still
// find room; what does not fit is dropped and counted, never unnoticed.
TEST_F(WindowCoreTest, KeyMessagesLeaveRoomForTheCloseAndTheQuit)
{
    ASSERT_EQ(MakeWindow(), kOwnWindow);
    // Tries one key message for each slot of the whole queue; those beyond kQueueKeyRoom are
    // dropped, so kept and lost together make kQueueSize.
    for (size_t i = 0; i < kQueueSize; ++i) HeadlessPostMessage(kMsgKeyDown, kKeyCodeA, 1);
    EXPECT_EQ(HeadlessQueueLength(), kQueueKeyRoom);
    EXPECT_EQ(HeadlessLostMessages(), static_cast<long>(kQueueSize - kQueueKeyRoom));
    HeadlessPostMessage(kMsgClose, 0, 0);
    PlatPostQuitMessage(7);
    EXPECT_EQ(HeadlessQueueLength(), kQueueKeyRoom + 2);

    PlatMessage message{};
    size_t keys = 0;
    // The quit makes PlatGetMessage return false and end the loop, yet it still fills message,
    // which is why wParam can be read afterwards. The dispatch is needed for the close to reach
    // Procedure.
    while (PlatGetMessage(&message)) {
        if (message.message == kMsgKeyDown) ++keys;
        PlatDispatchMessage(&message);
    }
    EXPECT_EQ(keys, kQueueKeyRoom);
    EXPECT_EQ(message.wParam, 7u) << "the quit, with its exit code";
    EXPECT_EQ(received.back(), kMsgDestroy) << "the close destroyed the window";
}

// Messages queued for a window that is destroyed stay in the queue, for no
// window: they are taken in their turn and reach no procedure.
TEST_F(WindowCoreTest, MessagesQueuedForADestroyedWindowReachNoProcedure)
{
    const PlatWindow window = MakeWindow();
    ASSERT_EQ(window, kOwnWindow);
    // Leaves two kinds of pending work behind: a queued key message, which outlives the window,
    // and a paint request, which doesn't.
    HeadlessPostMessage(kMsgKeyDown, kKeyCodeLeft, 1);
    HeadlessInvalidate();
    ASSERT_TRUE(PlatDestroyWindow(window));
    // Forgets the messages of creation and destruction, so the check for an empty list below
    // speaks only of the key message.
    received.clear();
    PlatMessage message{};
    // Peeking leaves the message in the queue: the PlatGetMessage below takes the same one, and
    // only then is nothing left.
    ASSERT_TRUE(PlatPeekMessage(&message));
    EXPECT_EQ(message.message, kMsgKeyDown);
    EXPECT_EQ(message.window, 0u);
    ASSERT_TRUE(PlatGetMessage(&message));
    EXPECT_EQ(PlatDispatchMessage(&message), 0);
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(PlatPeekMessage(&message)) << "the paint request went with the window";
}

TEST_F(WindowCoreTest, TheKeyMessagesAndTheDefaultKeysAreTheHandsets)
{
    const PlatKeyList keys = PlatGetDefaultKeys(kNormalKeys);
    for (size_t i = 0; i < kDefaultKeyCodes.size(); ++i) EXPECT_EQ(keys.entries[i].code, kDefaultKeyCodes[i]);
    struct Case {
        bool down, repeat;
        uint32_t message;
        // The low bits hold a repeat count of 1, bit 30 says the key was down before, and bit 31
        // marks a release. A repeat is thus 0x40000001 and a release 0xC0000001. The 1 is widened
        // before shifting because bit 31 is the sign bit of a 32-bit int.
        intptr_t lParam;
    } const cases[] = {
        {true, false, kMsgKeyDown, 1},
        {true, true, kMsgKeyDown, 1 | static_cast<intptr_t>(1) << 30},
        {false, false, kMsgKeyUp, 1 | static_cast<intptr_t>(1) << 30 | static_cast<intptr_t>(1) << 31},
    };
    for (const Case& c : cases) {
        const PlatMessage message = KeyMessage(c.down, kKeyCodeStart, c.repeat);
        EXPECT_EQ(message.window, kOwnWindow);
        EXPECT_EQ(message.message, c.message);
        EXPECT_EQ(message.wParam, static_cast<uintptr_t>(kKeyCodeStart));
        EXPECT_EQ(message.lParam, c.lParam);
    }
}

}  // namespace
