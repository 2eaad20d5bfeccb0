// The name keyboard: moving the highlight, typing with Shf, Caps, Spc and Bk,
// the sliding highlight box, and confirming the name.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "gfx/assets.h"
#include "gfx/data_dirs.h"
#include "gfx/draw_target.h"
#include "gfx/text.h"
#include "handset/frame.h"
#include "handset/keys.h"
#include "platform/headless/headless.h"
#include "scores/high_score_table.h"
#include "screens/name_entry.h"
#include "shell/mainloop.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Drives the name keyboard one frame at a time through its globals and checks what each frame
// leaves behind. A test sets the highlight's row and column, the slide still to run and the
// pressed keys, calls NameKeyboardFrame, then reads back the globals, the sound log and the frame
// buffer. Two case tables, MoveCase and TypeCase, cover single frames; the plain tests cover runs
// of frames, drawing and confirming. Results hang on the order inside a frame: the slide steps
// first, then a move may begin, then Start is handled, and B confirms after that.
constexpr uint16_t kBackdrop = 0x1234;

// Our own frame, pictures and clips; a blank one-bit font so nothing but the
// highlight changes the frame; a table file in a folder of our own.
class NameKeyboardTest : public ::testing::Test {
protected:
    // Every asset pointer as it was before SetUp, put back after TearDown.
    testsupport::AssetStateGuard assetState;

    void SetUp() override
    {
        HeadlessReset();
        // Saved before the first assertion: when an ASSERT fails here the test body is skipped,
        // but TearDown still runs and puts this value back.
        savedGraphDir = graphDir;
        frame.fill(0);
        backdrop.fill(kBackdrop);
        panel.fill(kBackdrop);
        drawTarget = frame.data();
        backdropImage = backdrop.data();
        panelImage = panel.data();
        // The sound checks compare clip addresses, not contents, so bark and click need separate
        // buffers and may stay all zero.
        barkClip = bark.data();
        clickClip = click.data();
        // With no image font the key labels come from bitmapFont, 16 bytes a character, where a
        // test can light single pixels.
        bitmapFont.fill(0);
        fontImage = nullptr;

        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/pelko_names_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root / "Graph");
        graphDir = (root / "Graph").string() + "/";
        userFolders.Use(root.string());

        // Keys and keyboard state are globals that outlive a test; without this reset, values from
        // an earlier test in the same run would leak in.
        upHeld = downHeld = leftHeld = rightHeld = 0;
        aPressed = bPressed = startPressed = upReleased = downReleased = 0;
        keyRow = keyColumn = shiftOn = capsOn = cursorSlideX = cursorSlideY = 0;
        nameBuffer.fill(0);
        nameLength = 0;
        score = 0;
        // Confirming switches to HighScores, so the tests start from another screen to make that
        // change visible.
        screen = NewHighScore;
        FillBuiltInHighScores();
    }
    void TearDown() override
    {
        graphDir = savedGraphDir;
        std::error_code error;
        // The overload with an error code does not throw, so a failed clean-up cannot fail the
        // test.
        fs::remove_all(root, error);
    }

    // Sets buffer and length together, as the keyboard keeps them. The text and its terminator
    // must fit nameBuffer, as strcpy does not check.
    void Type(const char* text)
    {
        std::strcpy(nameBuffer.data(), text);
        nameLength = static_cast<int32_t>(std::strlen(text));
    }
    // Stops at the first zero byte, so leftovers behind the name do not show here; StartOnTheKey
    // checks those bytes itself.
    std::string Name() const { return std::string(nameBuffer.data()); }
    std::vector<const void*> Sounds() { return HeadlessTakeSoundLog(); }

    std::array<uint16_t, kFramePixels> frame{};
    std::array<uint16_t, kFramePixels> backdrop{};
    std::array<uint16_t, 176 * 23> panel{};
    std::array<uint8_t, kBarkClipSize> bark{};
    std::array<uint8_t, kClickClipSize> click{};
    std::string savedGraphDir;
    testsupport::PrivateUserFolders userFolders;
    fs::path root;
};

// One frame's starting position, held keys and expected result. Slides are pixels still to travel,
// measured from the key the highlight now belongs to: positive X means the box is still to the
// right of it, positive Y still below.
struct MoveCase {
    const char* what;
    int row, column;
    int slideX, slideY;  // before the frame
    bool left, right, up, down;
    int wantRow, wantColumn;
    int wantSlideX, wantSlideY;  // after the frame
};

// ctest and failure messages name the case instead of showing its bytes.
void PrintTo(const MoveCase& c, std::ostream* out)
{
    *out << c.what;
}

// Joins the fixture's SetUp and TearDown with GetParam, so each case runs on freshly reset
// globals.
class KeyboardMoveTest : public NameKeyboardTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(KeyboardMoveTest, OneFrame)
{
    const MoveCase& c = GetParam();
    keyRow = c.row;
    keyColumn = c.column;
    cursorSlideX = c.slideX;
    cursorSlideY = c.slideY;
    leftHeld = c.left;
    rightHeld = c.right;
    upHeld = c.up;
    downHeld = c.down;

    NameKeyboardFrame();

    EXPECT_EQ(keyRow, c.wantRow);
    EXPECT_EQ(keyColumn, c.wantColumn);
    EXPECT_EQ(cursorSlideX, c.wantSlideX);
    EXPECT_EQ(cursorSlideY, c.wantSlideY);
    // Moving is silent, whether the move is made or refused.
    EXPECT_TRUE(Sounds().empty());
}

// Rows 0 to 3 step by one column and 16 pixels; row 4 holds wide keys at columns 0, 2, 4 and 6, 32
// pixels apart. Down from an odd column rounds to the even one on its left: from column 1 to 0 the
// box starts 16 pixels right and 20 above, giving 16, -20. Opposite keys act in turn, left before
// right and up before down, and the later one overwrites the slide: from column 5, left gives 4
// with 16, then right gives 5 with -16. Left also comes before down, so column 2 goes to 1 and
// then lands on 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyboardMoveTest,
    ::testing::Values(
        MoveCase{"LeftOneColumn", 1, 5, 0, 0, true, false, false, false, 1, 4, 16, 0},
        MoveCase{"LeftRefusedAtColumnZero", 1, 0, 0, 0, true, false, false, false, 1, 0, 0, 0},
        MoveCase{"RightOneColumn", 0, 3, 0, 0, false, true, false, false, 0, 4, -16, 0},
        MoveCase{"RightRefusedAtColumnNine", 0, 9, 0, 0, false, true, false, false, 0, 9, 0, 0},
        MoveCase{"RightOntoBlankKey", 2, 8, 0, 0, false, true, false, false, 2, 9, -16, 0},
        MoveCase{"LeftBetweenWideKeys", 4, 4, 0, 0, true, false, false, false, 4, 2, 32, 0},
        MoveCase{"RightBetweenWideKeys", 4, 0, 0, 0, false, true, false, false, 4, 2, -32, 0},
        MoveCase{"LeftRefusedOnSpc", 4, 0, 0, 0, true, false, false, false, 4, 0, 0, 0},
        MoveCase{"RightRefusedOnCaps", 4, 6, 0, 0, false, true, false, false, 4, 6, 0, 0},
        MoveCase{"UpOneRow", 2, 3, 0, 0, false, false, true, false, 1, 3, 0, 20},
        MoveCase{"UpRefusedOnTopRow", 0, 3, 0, 0, false, false, true, false, 0, 3, 0, 0},
        MoveCase{"UpFromWideKeyKeepsColumn", 4, 6, 0, 0, false, false, true, false, 3, 6, 0, 20},
        MoveCase{"DownOneRow", 1, 9, 0, 0, false, false, false, true, 2, 9, 0, -20},
        MoveCase{"DownRefusedOnWideKeys", 4, 2, 0, 0, false, false, false, true, 4, 2, 0, 0},
        MoveCase{"DownRefusedFromColumnEight", 3, 8, 0, 0, false, false, false, true, 3, 8, 0, 0},
        MoveCase{"DownRefusedFromColumnNine", 3, 9, 0, 0, false, false, false, true, 3, 9, 0, 0},
        MoveCase{"DownFromEvenColumnStraightBelow", 3, 4, 0, 0, false, false, false, true, 4, 4, 0, -20},
        MoveCase{"DownFromXLandsOnSpc", 3, 1, 0, 0, false, false, false, true, 4, 0, 16, -20},
        MoveCase{"DownFromDotLandsOnCaps", 3, 7, 0, 0, false, false, false, true, 4, 6, 16, -20},
        MoveCase{"LeftAndRightSlideBackInFromTheLeft", 1, 5, 0, 0, true, true, false, false, 1, 5, -16, 0},
        MoveCase{"LeftAndRightOnWideKeys", 4, 2, 0, 0, true, true, false, false, 4, 2, -32, 0},
        MoveCase{"LeftAndRightInColumnZeroMovesRight", 1, 0, 0, 0, true, true, false, false, 1, 1, -16, 0},
        MoveCase{"UpAndDownTogether", 2, 2, 0, 0, false, false, true, true, 2, 2, 0, -20},
        MoveCase{"LeftThenDownFromRowThree", 3, 2, 0, 0, true, false, false, true, 4, 0, 16, -20},
        MoveCase{"NoMoveWhileSliding", 1, 5, 8, 0, true, false, true, false, 1, 5, 4, 0},
        MoveCase{"NoMoveWhileSlidingUp", 1, 5, 0, -8, true, false, false, false, 1, 5, 0, -4},
        MoveCase{"MovesInTheFrameTheSlideEnds", 1, 5, 4, 0, true, false, false, false, 1, 4, 16, 0}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return info.param.what; });

// A slide shrinks by 4 pixels a frame and blocks new moves until it reaches 0, which sets the
// repeat rate of a held key.
TEST_F(NameKeyboardTest, HeldKeyRepeatsAtTheSlidePace)
{
    keyRow = 1;
    keyColumn = 9;
    leftHeld = 1;
    std::vector<int> columns;
    for (int f = 0; f < 9; ++f) {
        NameKeyboardFrame();
        columns.push_back(keyColumn);
    }
    // 16 pixels take four frames: 16, 12, 8, 4, then 0 and the next move in the same frame.
    EXPECT_EQ(columns, (std::vector<int>{8, 8, 8, 8, 7, 7, 7, 7, 6}));

    leftHeld = 0;
    keyRow = 4;
    keyColumn = 6;
    // The run above ended in the middle of a slide; without clearing it, the first move here would
    // come late.
    cursorSlideX = 0;
    leftHeld = 1;
    columns.clear();
    for (int f = 0; f < 9; ++f) {
        NameKeyboardFrame();
        columns.push_back(keyColumn);
    }
    // 32 pixels between wide keys take eight frames.
    EXPECT_EQ(columns, (std::vector<int>{4, 4, 4, 4, 4, 4, 4, 4, 2}));

    leftHeld = 0;
    cursorSlideX = 0;
    keyRow = 0;
    downHeld = 1;
    std::vector<int> rows;
    for (int f = 0; f < 6; ++f) {
        NameKeyboardFrame();
        rows.push_back(keyRow);
    }
    // 20 pixels between rows take five frames.
    EXPECT_EQ(rows, (std::vector<int>{1, 1, 1, 1, 1, 2}));
}

// One Start press on a key: the name and the Shf and Caps states before it, and what they must be
// after it.
struct TypeCase {
    const char* what;
    int row, column;
    int shift, caps;
    const char* nameBefore;
    const char* nameAfter;
    int wantShift, wantCaps;
};

// ctest and failure messages name the case instead of showing its bytes.
void PrintTo(const TypeCase& c, std::ostream* out)
{
    *out << c.what;
}

class KeyboardTypeTest : public NameKeyboardTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(KeyboardTypeTest, StartOnTheKey)
{
    const TypeCase& c = GetParam();
    keyRow = c.row;
    keyColumn = c.column;
    shiftOn = c.shift;
    capsOn = c.caps;
    Type(c.nameBefore);
    startPressed = 1;

    NameKeyboardFrame();

    EXPECT_EQ(Name(), c.nameAfter);
    EXPECT_EQ(nameLength, static_cast<int32_t>(std::strlen(c.nameAfter)));
    // Characters taken away must be zeroed, not just cut off by the length: after Bk on "abc" the
    // third byte has to be 0 again.
    for (size_t i = std::strlen(c.nameAfter); i < nameBuffer.size(); ++i) EXPECT_EQ(nameBuffer[i], 0) << i;
    EXPECT_EQ(shiftOn, c.wantShift);
    EXPECT_EQ(capsOn, c.wantCaps);
    EXPECT_EQ(Sounds(), std::vector<const void*>{clickClip});  // the click plays whatever the key does
    EXPECT_EQ(startPressed, 0);
}

// Shift lasts for one typed character. It survives when nothing is typed (a blank key, a full name
// of ten) and also Spc and Bk, while Caps clears it. Caps and Shift together still give upper
// case; they do not cancel out. Shf leaves Caps as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyboardTypeTest,
    ::testing::Values(
        TypeCase{"Lower", 1, 0, 0, 0, "ab", "abq", 0, 0}, TypeCase{"ShiftGivesOneUpper", 1, 0, 1, 0, "ab", "abQ", 0, 0},
        TypeCase{"CapsStaysOn", 1, 0, 0, 1, "", "Q", 0, 1},
        TypeCase{"CapsAndShiftClearsShift", 1, 0, 1, 1, "", "Q", 0, 1},
        TypeCase{"ShiftedDigit", 0, 0, 1, 0, "", "!", 0, 0}, TypeCase{"ShiftedZero", 0, 9, 1, 0, "", ")", 0, 0},
        TypeCase{"DotAndComma", 3, 7, 0, 0, "", ".", 0, 0}, TypeCase{"ShiftedDot", 3, 7, 1, 0, "", ",", 0, 0},
        TypeCase{"LastKeyOfRowTwo", 2, 8, 0, 0, "", "l", 0, 0},
        TypeCase{"BlankKeyTypesNothing", 2, 9, 1, 0, "ab", "ab", 1, 0},
        TypeCase{"BlankKeyOfRowThree", 3, 8, 0, 0, "", "", 0, 0},
        TypeCase{"FullNameTakesNoCharacter", 1, 0, 1, 0, "0123456789", "0123456789", 1, 0},
        TypeCase{"SpaceKeepsShift", 4, 0, 1, 0, "ab", "ab ", 1, 0},
        TypeCase{"SpaceOnFullName", 4, 0, 0, 0, "0123456789", "0123456789", 0, 0},
        TypeCase{"BackDeletesLast", 4, 2, 1, 0, "abc", "ab", 1, 0},
        TypeCase{"BackOnEmptyName", 4, 2, 0, 0, "", "", 0, 0}, TypeCase{"ShiftOn", 4, 4, 0, 1, "a", "a", 1, 1},
        TypeCase{"ShiftOff", 4, 4, 1, 0, "a", "a", 0, 0}, TypeCase{"CapsOnClearsShift", 4, 6, 1, 0, "a", "a", 0, 1},
        TypeCase{"CapsOff", 4, 6, 0, 1, "a", "a", 0, 0}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return info.param.what; });

TEST_F(NameKeyboardTest, StartDuringASlideIsUsedUpAndIgnored)
{
    keyRow = 1;
    // Steps to 4 in this frame, so the box is still moving when Start is looked at and the "q"
    // under it is not typed.
    cursorSlideX = 8;
    startPressed = 1;
    NameKeyboardFrame();
    EXPECT_EQ(Name(), "");
    EXPECT_EQ(startPressed, 0);
    EXPECT_TRUE(Sounds().empty());

    // A move that starts in this frame also makes the press come too early.
    cursorSlideX = 0;
    keyColumn = 5;
    leftHeld = 1;
    startPressed = 1;
    NameKeyboardFrame();
    EXPECT_EQ(keyColumn, 4);
    EXPECT_EQ(Name(), "");
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(NameKeyboardTest, ShfCapsAndBkTypeAMixedName)
{
    // Shf, "p", "e", Caps, "l", "k", Bk, Caps, "o" gives "PeLo".
    struct Step {
        int row, column;
    };
    // Shift turns "p" into "P" and is spent, so "e" stays small. Caps gives "L" and "K", Bk
    // removes the "K", and the second Caps switches back for "o". Setting the position directly
    // avoids slides, which would swallow the presses.
    const Step steps[] = {{4, 4}, {1, 9}, {1, 2}, {4, 6}, {2, 8}, {2, 7}, {4, 2}, {4, 6}, {1, 8}};
    for (const Step& s : steps) {
        keyRow = s.row;
        keyColumn = s.column;
        startPressed = 1;
        NameKeyboardFrame();
    }
    EXPECT_EQ(Name(), "PeLo");
    EXPECT_EQ(nameLength, 4);
    // Each of the nine presses clicks, including Shf, Caps and Bk.
    EXPECT_EQ(Sounds().size(), 9u);
}

TEST_F(NameKeyboardTest, HighlightBoxIsInvertedAfterTheSlideStep)
{
    frame.fill(kBackdrop);
    keyRow = 1;
    keyColumn = 2;
    cursorSlideX = 16;  // becomes 12 before the box is drawn
    cursorSlideY = -4;  // becomes 0
    NameKeyboardFrame();

    const uint16_t inverted = static_cast<uint16_t>(~kBackdrop);
    int invertedCount = 0;
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            // Key boxes are 16 by 20 pixels with the first at x 4, y 78. Column 2 gives 4 + 32 +
            // 12 of slide = 48, and row 1 gives 78 + 20 + 0 = 98.
            bool inBox = x >= 48 && x < 64 && y >= 98 && y < 118;
            uint16_t pixel = frame[y * kFrameWidth + x];
            EXPECT_EQ(pixel, inBox ? inverted : kBackdrop) << x << "," << y;
            if (pixel == inverted) ++invertedCount;
        }
    }
    // Guards the size of the box as well: 320 pixels, with none inverted twice.
    EXPECT_EQ(invertedCount, 16 * 20);
}

TEST_F(NameKeyboardTest, KeysShowTheUpperLayoutWithShiftOrCaps)
{
    // Only "q" and "Q" have glyphs: one lit pixel each, at different rows.
    bitmapFont[16 * 'q' + 0] = 0x80;
    // Each glyph byte is one row with the top bit leftmost, so "Q" lights the pixel right below
    // the one "q" lights.
    bitmapFont[16 * 'Q' + 1] = 0x80;
    // Labels start 4 pixels right of and 2 below their box's corner, here x 4, y 98.
    const int qAt = (80 + 20) * kFrameWidth + 8;  // row 1, column 0
    // 0 is neither, 1 is Shift alone, 2 is Caps alone.
    for (int upperCase = 0; upperCase < 3; ++upperCase) {
        frame.fill(kBackdrop);
        // Over the "q" key the box would invert the very pixels checked below.
        keyRow = 4;  // highlight away from the keys
        shiftOn = upperCase == 1;
        capsOn = upperCase == 2;
        NameKeyboardFrame();
        EXPECT_EQ(frame[qAt], upperCase ? kBackdrop : 0xFFFF);
        EXPECT_EQ(frame[qAt + kFrameWidth], upperCase ? 0xFFFF : kBackdrop);
    }
}

TEST_F(NameKeyboardTest, AConfirmsEvenWhileSlidingWithAnEmptyName)
{
    score = 150;
    cursorSlideX = 12;
    aPressed = 1;
    bPressed = 1;
    NameKeyboardFrame();

    EXPECT_EQ(screen, HighScores);
    EXPECT_EQ(bPressed, 1);  // B is not asked once A has confirmed
    EXPECT_EQ(Sounds(), std::vector<const void*>{barkClip});
    EXPECT_EQ(highScores[0].score, 150);
    // An empty name is stored as zero bytes, not as the name of the entry it displaced.
    for (int b = 0; b < 10; ++b) EXPECT_EQ(highScores[0].name[b], 0);
    // The save lands in the Graph folder SetUp made under the temporary root.
    EXPECT_EQ(fs::file_size(root / "Graph" / "highscore.dat"), 200u);
}

TEST_F(NameKeyboardTest, StartIsTypedBeforeBConfirms)
{
    score = 55;
    Type("Do");
    keyRow = 1;
    keyColumn = 4;  // "t"
    startPressed = 1;
    bPressed = 1;
    NameKeyboardFrame();

    EXPECT_EQ(screen, HighScores);
    // The order matters: the click of the typed "t" comes first, then the bark of the
    // confirmation.
    EXPECT_EQ(Sounds(), (std::vector<const void*>{clickClip, barkClip}));
    EXPECT_STREQ(highScores[5].name, "Dot");
    EXPECT_EQ(highScores[5].score, 55);
    // The new 55 goes in just above the 50, so the table stays in descending order.
    EXPECT_EQ(highScores[6].score, 50);
}

TEST_F(NameKeyboardTest, NewHighScoreFrameDrawsTheBackdropAndRunsTheKeyboard)
{
    score = 120;
    keyRow = 0;
    keyColumn = 0;
    rightHeld = 1;
    NewHighScoreFrame();
    // The frame starts as zeros, so backdrop colour in its first and last pixels shows the whole
    // picture was drawn.
    EXPECT_EQ(frame[0], kBackdrop);
    EXPECT_EQ(frame[kFramePixels - 1], kBackdrop);
    EXPECT_EQ(keyColumn, 1);
    // The box was drawn on key "1" before the move began.
    EXPECT_EQ(frame[80 * kFrameWidth + 4], static_cast<uint16_t>(~kBackdrop));
}

}  // namespace
