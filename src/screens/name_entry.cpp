// The new-high-score screen and its on-screen keyboard: a highlight that
// slides over the keys, Start to use a key, A or B to keep the name.
#include "screens/name_entry.h"

#include <cstdio>
#include <cstring>

#include "game/game_state.h"
#include "gfx/assets.h"
#include "gfx/draw_target.h"
#include "gfx/prepared_art.h"
#include "gfx/text.h"
#include "handset/frame.h"
#include "handset/keys.h"
#include "handset/loop_state.h"
#include "platform/platform.h"
#include "scores/high_score_table.h"
#include "screens/panel_layer.h"

// Never reset: the highlight, shift and caps carry over to the next entry.
int32_t shiftOn = 0;
int32_t capsOn = 0;
int32_t keyColumn = 0;
int32_t keyRow = 0;
int32_t cursorSlideX = 0;
int32_t cursorSlideY = 0;

const char lowerLayout[4][11] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm."};
const char upperLayout[4][11] = {"!@#$%^&*()", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM,"};

namespace {

constexpr uint32_t kWhite = 0xFFFF;
constexpr uint32_t kYellow = 0xFFE0;

constexpr int kCharacterRows = 4;
constexpr int kColumns = 10;
constexpr int kWideKeyRow = 4;  // Spc, Bk, Shf and Caps, each two columns wide
constexpr int kKeyWidth = 16;
constexpr int kKeyHeight = 20;

enum WideKey { SpaceKey = 0, BackKey = 2, ShiftKey = 4, CapsKey = 6 };

int SlideTowardZero(int slide)
{
    if (slide > 0) return slide - 4;
    if (slide < 0) return slide + 4;
    return slide;
}

// Inverts every pixel of the 16 x 20 box whose top-left corner is (left, top).
void InvertBox(int left, int top)
{
    if (drawTarget == nullptr) return;
    for (int y = top; y < top + kKeyHeight; ++y) {
        for (int x = left; x < left + kKeyWidth; ++x) {
            int index = y * kFrameWidth + x;
            if (index < 0 || index >= kFramePixels) continue;
            drawTarget[index] = static_cast<uint16_t>(~drawTarget[index]);
        }
    }
}

void MoveHighlight()
{
    if (IsLeftHeld() && keyColumn > 0) {
        --keyColumn;
        cursorSlideX = 16;
        if (keyRow == kWideKeyRow) {
            --keyColumn;
            cursorSlideX = 32;
        }
    }
    if (IsRightHeld() && keyColumn < kColumns - 1 && !(keyRow == kWideKeyRow && keyColumn >= CapsKey)) {
        ++keyColumn;
        cursorSlideX = -16;
        if (keyRow == kWideKeyRow) {
            ++keyColumn;
            cursorSlideX = -32;
        }
    }
    if (IsUpHeld() && keyRow > 0) {
        --keyRow;
        cursorSlideY = 20;
    }
    // Columns 8 and 9 of the last character row have no wide key below them.
    if (IsDownHeld() && keyRow < kWideKeyRow && !(keyRow == kWideKeyRow - 1 && keyColumn >= 8)) {
        ++keyRow;
        cursorSlideY = -20;
        if (keyRow == kWideKeyRow && keyColumn % 2 == 1) {
            --keyColumn;
            cursorSlideX = 16;
        }
    }
}

void AppendToName(char character)
{
    nameBuffer[nameLength] = character;
    ++nameLength;
}

void UseWideKey()
{
    switch (keyColumn) {
    case SpaceKey:
        if (nameLength < kMaxNameLength) AppendToName(' ');
        break;
    case BackKey:
        if (nameLength > 0) {
            nameBuffer[nameLength - 1] = '\0';
            --nameLength;
        }
        break;
    case ShiftKey: shiftOn = 1 - shiftOn; break;
    case CapsKey:
        shiftOn = 0;
        capsOn = 1 - capsOn;
        break;
    default: break;
    }
}

void UseCharacterKey()
{
    char character = lowerLayout[keyRow][keyColumn];
    if (character == '\0' || nameLength >= kMaxNameLength) return;
    if (shiftOn || capsOn) character = upperLayout[keyRow][keyColumn];
    AppendToName(character);
    shiftOn = 0;
}

}  // namespace

void DrawNewHighScoreFixedLayer()
{
    CopyImageRows(backdropImage, 0, 197);
    DrawScaledText("NEW HIGHSCORE!", 12, 16, 4, 2);
}

void NewHighScoreFrame()
{
    // The panel covers the backdrop's last 23 rows. The backdrop with the
    // heading, and the panel with OK, never change: prepared once at loading.
    if (!CopyPreparedLayer(NameEntryTopLayer)) DrawNewHighScoreFixedLayer();
    DrawBoldSmallText("Your score :", 2, 20, kYellow);
    char scoreText[16];
    std::snprintf(scoreText, sizeof(scoreText), "%d", static_cast<int>(score));
    DrawBoldSmallText(scoreText, 110, 20, kYellow);
    DrawSmallText("Name :", 2, 40, kYellow);
    ShowPanelWithOk();
    NameKeyboardFrame();
}

void NameKeyboardFrame()
{
    char nameText[sizeof(nameBuffer) + 1] = {};
    std::memcpy(nameText, nameBuffer.data(), sizeof(nameBuffer));
    DrawBoldSmallText(nameText, 60, 40, kYellow);
    DrawSmallText("_", 60 + 8 * nameLength, 40, kYellow);

    cursorSlideX = SlideTowardZero(cursorSlideX);
    cursorSlideY = SlideTowardZero(cursorSlideY);
    InvertBox(4 + kKeyWidth * keyColumn + cursorSlideX, 78 + kKeyHeight * keyRow + cursorSlideY);

    bool upper = shiftOn || capsOn;
    for (int r = 0; r < kCharacterRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (lowerLayout[r][c] == '\0') continue;
            char character = upper ? upperLayout[r][c] : lowerLayout[r][c];
            DrawSmallChar(static_cast<unsigned char>(character), 8 + 16 * c, 80 + 20 * r, kWhite);
        }
    }
    DrawSmallText("Spc Bk  Shf Caps", 8, 160, kWhite);

    // A new move starts only once the highlight has come to rest.
    if (cursorSlideX == 0 && cursorSlideY == 0) MoveHighlight();

    // Start is taken in every frame, so a press during a slide is used up.
    if (TakeStartPress() && cursorSlideX == 0 && cursorSlideY == 0) {
        PlayClip(clickClip);
        if (keyRow == kWideKeyRow) {
            UseWideKey();
        } else {
            UseCharacterKey();
        }
    }

    if (TakeAPress() || TakeBPress()) {
        PlayClip(barkClip);
        InsertHighScore(nameBuffer.data(), score);
        screen = HighScores;
        SaveHighScores();
        // The platform keeps the game that earned the entry, while the entry
        // is in the table it saved; its rank is the one the game itself gave.
        if (insertedSlot >= 0)
            PlatTableEntrySaved(ownInsertedSlot + 1, highScores[insertedSlot].name, score, WebsClimbed(),
                                savedTablePath.c_str());
    }
}
