// Key input: the latches, the repeats and the comparison of key codes.
#include <gtest/gtest.h>

#include "handset/keys.h"
#include "platform/headless/headless.h"

namespace {

// Feeds raw key codes to OnKeyDown and OnKeyUp and reads the effect back through the Take queries,
// which clear the latch they report, and the Held queries, which leave their flag as it was. The
// key list, latches and held flags are globals shared by the tests, so the fixture puts them back
// before each one, even after a test has rewritten a key code.
class KeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        keyList = PlatGetDefaultKeys(kNormalKeys);
        upHeld = downHeld = leftHeld = rightHeld = 0;
        ClearKeyLatches();
    }
};

TEST_F(KeysTest, TapBetweenTwoFramesIsLost)
{
    OnKeyDown(kKeyCodeA);
    // The release drops the latch that the down has just set, so a query made afterwards finds
    // nothing.
    OnKeyUp(kKeyCodeA);
    EXPECT_FALSE(TakeAPress());
}

TEST_F(KeysTest, EachRepeatIsOnePressAndNothingAfterRelease)
{
    OnKeyDown(kKeyCodeA);
    EXPECT_TRUE(TakeAPress());
    EXPECT_FALSE(TakeAPress());
    OnKeyDown(kKeyCodeA);  // the desktop's repeat while the key is held
    EXPECT_TRUE(TakeAPress());
    OnKeyUp(kKeyCodeA);
    EXPECT_FALSE(TakeAPress());
}

TEST_F(KeysTest, TakeQueriesClearTheirLatchOnce)
{
    OnKeyDown(kKeyCodeStart);
    OnKeyDown(kKeyCodeB);
    EXPECT_TRUE(TakeStartPress());
    EXPECT_FALSE(TakeStartPress());
    EXPECT_TRUE(TakeBPress());
    EXPECT_FALSE(TakeBPress());
}

TEST_F(KeysTest, ReleaseLatchWithoutAnyKeyDown)
{
    OnKeyUp(kKeyCodeUp);
    EXPECT_TRUE(TakeUpRelease());
    EXPECT_FALSE(TakeUpRelease());
    EXPECT_FALSE(TakeDownRelease());
    OnKeyDown(kKeyCodeDown);
    EXPECT_FALSE(TakeDownRelease());
    OnKeyUp(kKeyCodeDown);
    EXPECT_TRUE(TakeDownRelease());
}

TEST_F(KeysTest, HeldFlagsFollowTheKeyAndReadingChangesNothing)
{
    struct Case {
        int16_t code;
        bool (*query)();
    } cases[] = {
        {kKeyCodeLeft, IsLeftHeld}, {kKeyCodeRight, IsRightHeld}, {kKeyCodeUp, IsUpHeld}, {kKeyCodeDown, IsDownHeld}};
    for (const Case& c : cases) {
        EXPECT_FALSE(c.query());
        OnKeyDown(c.code);
        EXPECT_TRUE(c.query());
        EXPECT_TRUE(c.query());
        OnKeyUp(c.code);
        EXPECT_FALSE(c.query());
    }
}

TEST_F(KeysTest, OnlyTheLow16BitsOfTheCodeCount)
{
    // The cast through uint16_t keeps a negative code from sign-extending over the 0x1234 in the
    // upper half.
    OnKeyDown(0x12340000u | static_cast<uint16_t>(kKeyCodeLeft));
    EXPECT_TRUE(IsLeftHeld());
    OnKeyDown(0x10000u + 0x99);  // no key has 0x99
    EXPECT_FALSE(IsRightHeld());
}

TEST_F(KeysTest, CodesAreComparedAsSigned16BitValues)
{
    // As int16_t, 0x8001 is -32767. Widened to 32 bits it would be 0xFFFF8001 and miss a plain
    // 0x8001; cut to 16 bits, both codes below match it.
    keyList.entries[KeyA].code = static_cast<int16_t>(0x8001);
    OnKeyDown(0x8001);
    EXPECT_TRUE(TakeAPress());
    OnKeyDown(0xFFFF8001u);
    EXPECT_TRUE(TakeAPress());
}

TEST_F(KeysTest, EveryMatchingEntryActs)
{
    // The search must not stop at its first match: one down event has to set both latches.
    keyList.entries[KeyB].code = kKeyCodeA;  // A and B share one code
    OnKeyDown(kKeyCodeA);
    EXPECT_TRUE(TakeAPress());
    EXPECT_TRUE(TakeBPress());
}

TEST_F(KeysTest, CKeyAndUnknownCodesChangeNothing)
{
    OnKeyDown(kKeyCodeC);
    OnKeyUp(kKeyCodeC);
    OnKeyDown(0x41);
    EXPECT_FALSE(TakeAPress() || TakeBPress() || TakeStartPress() || TakeUpRelease() || TakeDownRelease() ||
                 IsLeftHeld() || IsRightHeld() || IsUpHeld() || IsDownHeld());
}

}  // namespace
