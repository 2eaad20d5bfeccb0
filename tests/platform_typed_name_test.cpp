// A name typed on a real keyboard, as handset keys: for every character the
// game's name keyboard has, from every key the highlight can stand on, in
// every shift and caps state, the steps the backend takes drive the game's
// own name keyboard (NameKeyboardFrame, frame by frame) to type exactly that
// character, within a few frames.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "gfx/draw_target.h"
#include "gfx/text.h"
#include "handset/frame.h"
#include "handset/keys.h"
#include "handset/loop_state.h"
#include "platform/common/typed_name.h"
#include "platform/headless/headless.h"
#include "scores/high_score_table.h"
#include "screens/name_entry.h"
#include "test_support.h"

namespace {

constexpr int kMostFrames = 120;  // the longest way: across the keyboard and by Shf or Caps

class TypedNameTest : public ::testing::Test {
protected:
    testsupport::AssetStateGuard assetState;

    void SetUp() override
    {
        HeadlessReset();
        drawTarget = frame.data();
        bitmapFont.fill(0);
        fontImage = nullptr;
        upHeld = downHeld = leftHeld = rightHeld = 0;
        aPressed = bPressed = startPressed = upReleased = downReleased = 0;
        keyRow = keyColumn = shiftOn = capsOn = cursorSlideX = cursorSlideY = 0;
        nameBuffer.fill(0);
        nameLength = 0;
        screen = NewHighScore;
    }

    NameKeyboardView View() const
    {
        NameKeyboardView view;
        view.row = keyRow;
        view.column = keyColumn;
        view.slideX = cursorSlideX;
        view.slideY = cursorSlideY;
        view.shift = shiftOn != 0;
        view.caps = capsOn != 0;
        view.length = nameLength;
        return view;
    }

    // Runs frames as the backend does until character is typed: before each
    // frame the step's keys are held (the others let go) and Start pressed,
    // and a Start pressed for the last frame is let go. The frames it took,
    // or -1 when it never typed it (or asked to drop it).
    int TypeCharacter(char character)
    {
        for (int frameCount = 1; frameCount <= kMostFrames; ++frameCount) {
            const NameTypingStep step = NextNameTypingStep(View(), character);
            if (step.nothingToDo) return -1;
            startPressed = 0;  // the key-up of the last frame's Start
            upHeld = (step.held & kStepUp) != 0;
            downHeld = (step.held & kStepDown) != 0;
            leftHeld = (step.held & kStepLeft) != 0;
            rightHeld = (step.held & kStepRight) != 0;
            if (step.pressStart) startPressed = 1;
            NameKeyboardFrame();
            if (step.pressStart && step.typesCharacter) return frameCount;
        }
        return -1;
    }

    std::string Name() const { return std::string(nameBuffer.data()); }

    std::array<uint16_t, kFramePixels> frame{};
};

// Every key the highlight can rest on: rows 0 to 3 in full (the blank keys
// too), the wide keys of row 4.
std::vector<std::pair<int, int>> RestingPlaces()
{
    std::vector<std::pair<int, int>> places;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 10; ++column) places.push_back({row, column});
    for (int column : {0, 2, 4, 6}) places.push_back({4, column});
    return places;
}

std::string EveryTypeableCharacter()
{
    std::string characters = " ";
    for (int row = 0; row < 4; ++row) {
        characters += lowerLayout[row];
        characters += upperLayout[row];
    }
    return characters;
}

// One case a row of the keyboard the highlight starts on and a shift and
// caps state (a table of 20, so that they run side by side): every
// character from every key of that row.
class TypedNameFromEveryKey : public TypedNameTest, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(TypedNameFromEveryKey, EveryCharacter)
{
    const int startRow = std::get<0>(GetParam());
    const int layer = std::get<1>(GetParam());
    const std::string characters = EveryTypeableCharacter();
    ASSERT_EQ(characters.size(), 1u + 2 * (10 + 10 + 9 + 8));
    int longest = 0;
    for (const auto& place : RestingPlaces()) {
        if (place.first != startRow) continue;
        for (char character : characters) {
            SetUp();
            keyRow = place.first;
            keyColumn = place.second;
            shiftOn = layer & 1;
            capsOn = layer >> 1;
            nameBuffer[0] = 'x';
            nameLength = 1;
            const int frames = TypeCharacter(character);
            const std::string where = "'" + std::string(1, character) + "' from row " + std::to_string(place.first) +
                                      " column " + std::to_string(place.second) + " shift " +
                                      std::to_string(layer & 1) + " caps " + std::to_string(layer >> 1);
            ASSERT_GT(frames, 0) << where;
            ASSERT_EQ(Name(), std::string("x") + character) << where;
            // A typed upper-layer character takes shift off again, as
            // the keyboard's Start does.
            if (character != ' ') {
                EXPECT_EQ(shiftOn, 0) << where;
            }
            if (frames > longest) longest = frames;
        }
    }
    std::printf("from row %d, shift %d, caps %d: the longest way to a character took %d frames\n", startRow, layer & 1,
                layer >> 1, longest);
}

INSTANTIATE_TEST_SUITE_P(RowsAndLayers, TypedNameFromEveryKey,
                         ::testing::Combine(::testing::Range(0, 5), ::testing::Range(0, 4)));

TEST_F(TypedNameTest, AWholeNameWithBackspace)
{
    for (char character : std::string("Pelko Dog.")) ASSERT_GT(TypeCharacter(character), 0) << character;
    EXPECT_EQ(Name(), "Pelko Dog.");
    ASSERT_GT(TypeCharacter(kTypedBackspace), 0);
    ASSERT_GT(TypeCharacter(kTypedBackspace), 0);
    ASSERT_GT(TypeCharacter('!'), 0);
    EXPECT_EQ(Name(), "Pelko Do!");
    EXPECT_EQ(nameLength, 9);
}

TEST_F(TypedNameTest, WhatCannotBeTypedIsDropped)
{
    // A full name takes no more; an empty one has nothing to delete; the
    // keyboard has no such key.
    for (char character : std::string("abcdefghij")) ASSERT_GT(TypeCharacter(character), 0);
    EXPECT_EQ(TypeCharacter('k'), -1);
    EXPECT_EQ(TypeCharacter(' '), -1);
    EXPECT_EQ(Name(), "abcdefghij");
    ASSERT_GT(TypeCharacter(kTypedBackspace), 0);
    EXPECT_EQ(Name(), "abcdefghi");
    SetUp();
    EXPECT_EQ(TypeCharacter(kTypedBackspace), -1);
    for (char character : {'-', '?', '\t', '\0', '~', static_cast<char>(0xE9)}) {
        EXPECT_FALSE(IsTypeableOnNameKeyboard(character)) << static_cast<int>(character);
        EXPECT_TRUE(NextNameTypingStep(View(), character).nothingToDo);
    }
}

TEST_F(TypedNameTest, StartWaitsForTheSlideAndNoDirectionIsHeldWithIt)
{
    // The highlight on its key but still sliding in from the left: Start
    // only once the next frame ends the slide, and never with a direction.
    keyRow = 1;
    keyColumn = 2;  // 'e'
    for (int slide : {16, 12, 8, 4, 0}) {
        cursorSlideX = slide;
        const NameTypingStep step = NextNameTypingStep(View(), 'e');
        EXPECT_EQ(step.pressStart, slide <= 4) << slide;
        EXPECT_EQ(step.held, 0) << slide;
    }
}

}  // namespace
