// The pause menu's rules and picture, the key overlay's lines, the overlay
// font and the notices: everything of them that needs no window.
#include "platform/desktop/pause_menu.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/common/key_help.h"
#include "platform/common/overlay_font.h"
#include "platform/desktop/key_overlay.h"
#include "platform/desktop/notice.h"
#include "platform/desktop/screenshot.h"
#include "platform/plat_display.h"
#include "platform/plat_report.h"

namespace {

// The handset picture is 176 wide and 220 high, kept row by row: pixel (x, y) is at y * 176 + x,
// so an index divided by 176 gives the row back.
constexpr int kPixels = 176 * 220;

// One press and its result: the state before it, the input, then the action and state expected.
// keysFromMenu matters only while the overlay is up, where it decides whether closing goes back to
// the menu or resumes play.
struct StepCase {
    const char* what;
    int selected;
    bool showingKeys;
    bool keysFromMenu;
    PauseMenuInput input;
    PauseMenuAction wantAction;
    int wantSelected;
    bool wantShowingKeys;
};

TEST(DesktopPauseMenu, EveryItemThroughEveryInput)
{
    const StepCase cases[] = {
        {"Down from Resume", kMenuResume, false, false, kInputDown, kActionRedraw, kMenuSound, false},
        {"Up from Resume wraps to Quit", kMenuResume, false, false, kInputUp, kActionRedraw, kMenuQuit, false},
        {"Down from Quit wraps to Resume", kMenuQuit, false, false, kInputDown, kActionRedraw, kMenuResume, false},
        {"Resume", kMenuResume, false, false, kInputChoose, kActionResume, kMenuResume, false},
        {"Sound", kMenuSound, false, false, kInputChoose, kActionToggleSound, kMenuSound, false},
        {"Sound by Left", kMenuSound, false, false, kInputLeft, kActionToggleSound, kMenuSound, false},
        {"Sound by Right", kMenuSound, false, false, kInputRight, kActionToggleSound, kMenuSound, false},
        {"Full screen", kMenuFullScreen, false, false, kInputChoose, kActionToggleFullScreen, kMenuFullScreen, false},
        {"Full screen by Right", kMenuFullScreen, false, false, kInputRight, kActionToggleFullScreen, kMenuFullScreen,
         false},
        {"Scale cycles up", kMenuScale, false, false, kInputChoose, kActionScaleUp, kMenuScale, false},
        {"Scale down by Left", kMenuScale, false, false, kInputLeft, kActionScaleDown, kMenuScale, false},
        {"Scale up by Right", kMenuScale, false, false, kInputRight, kActionScaleUp, kMenuScale, false},
        {"Pause on focus loss", kMenuPauseOnFocusLoss, false, false, kInputChoose, kActionTogglePauseOnFocusLoss,
         kMenuPauseOnFocusLoss, false},
        {"Keys opens the Keys page, not the overlay", kMenuKeys, false, false, kInputChoose, kActionRedraw, kMenuKeys,
         false},
        {"Quit", kMenuQuit, false, false, kInputChoose, kActionQuit, kMenuQuit, false},
        {"Back resumes", kMenuScale, false, false, kInputBack, kActionResume, kMenuScale, false},
        {"F1 in the menu opens the overlay", kMenuSound, false, false, kInputKeys, kActionRedraw, kMenuSound, true},
        {"Left on Resume does nothing", kMenuResume, false, false, kInputLeft, kActionNone, kMenuResume, false},
        {"Right on Quit does nothing", kMenuQuit, false, false, kInputRight, kActionNone, kMenuQuit, false},
        {"Overlay from the menu: back to it", kMenuKeys, true, true, kInputBack, kActionRedraw, kMenuKeys, false},
        {"Overlay from the menu: Start too", kMenuKeys, true, true, kInputChoose, kActionRedraw, kMenuKeys, false},
        {"Overlay from play: F1 resumes", kMenuResume, true, false, kInputKeys, kActionResume, kMenuResume, false},
        {"Overlay: arrows do nothing", kMenuKeys, true, true, kInputDown, kActionNone, kMenuKeys, true},
    };
    for (const StepCase& c : cases) {
        // A new state for each case, so no row depends on the one before it; showingKeysPage is
        // not in the table and starts from its default.
        PauseMenuState state;
        state.selected = c.selected;
        state.showingKeys = c.showingKeys;
        state.keysFromMenu = c.keysFromMenu;
        EXPECT_EQ(StepPauseMenu(&state, c.input), c.wantAction) << c.what;
        EXPECT_EQ(state.selected, c.wantSelected) << c.what;
        EXPECT_EQ(state.showingKeys, c.wantShowingKeys) << c.what;
        // Worked out from the row instead of listed: the Keys page opens only by Choose on Keys
        // with the overlay down. With the overlay up the same press closes it, so "Overlay from
        // the menu: Start too" expects no page.
        EXPECT_EQ(state.showingKeysPage, c.selected == kMenuKeys && c.input == kInputChoose && !c.showingKeys)
            << c.what;
        // An overlay opened by this step must remember that it came from the menu. Without that,
        // closing it would resume play, as the "Overlay from play" row does.
        if (c.wantShowingKeys && !c.showingKeys) {
            EXPECT_TRUE(state.keysFromMenu) << c.what;
        }
    }
}

TEST(DesktopPauseMenu, HandsetKeysAndTheMouse)
{
    EXPECT_EQ(PauseMenuInputOfCode(kKeyCodeUp), kInputUp);
    EXPECT_EQ(PauseMenuInputOfCode(kKeyCodeDown), kInputDown);
    EXPECT_EQ(PauseMenuInputOfCode(kKeyCodeLeft), kInputLeft);
    EXPECT_EQ(PauseMenuInputOfCode(kKeyCodeRight), kInputRight);
    EXPECT_EQ(PauseMenuInputOfCode(kKeyCodeStart), kInputChoose);
    EXPECT_EQ(PauseMenuInputOfCode(kKeyCodeA), kInputBack);
    EXPECT_EQ(PauseMenuInputOfCode(kKeyCodeB), kInputBack);
    // A key with no meaning in the menu gives -1, which is no PauseMenuInput, so a caller has to
    // test for it before casting.
    EXPECT_EQ(PauseMenuInputOfCode(kKeyCodeC), -1);
    // A held key repeats only the highlight's moves.
    for (int input = kInputUp; input <= kInputKeys; ++input)
        EXPECT_EQ(PauseMenuInputRepeats(static_cast<PauseMenuInput>(input)), input == kInputUp || input == kInputDown)
            << input;
    // Each item's row is its own, from top to bottom; off the panel is none.
    int last = -1;
    // Walks down the middle column. Rows that belong to no item are skipped, and the item number
    // may stay or grow but never fall, which proves the order from top to bottom.
    for (int y = 0; y < 220; ++y) {
        const int item = PauseMenuItemAt(88, y);
        if (item < 0) continue;
        EXPECT_GE(item, last) << y;
        last = item;
    }
    EXPECT_EQ(last, kMenuQuit);
    // The walk above would still pass if an item were missing from the middle. Counting the rows
    // of each item catches that, and ten rows is the least height accepted for the mouse to hit.
    for (int item = 0; item < kMenuItemCount; ++item) {
        int rows = 0;
        for (int y = 0; y < 220; ++y) rows += PauseMenuItemAt(88, y) == item;
        EXPECT_GE(rows, 10) << item;
    }
    // The first point is at the left edge beside the panel, the second is in the middle column but
    // above the items.
    EXPECT_EQ(PauseMenuItemAt(2, 100), -1);
    EXPECT_EQ(PauseMenuItemAt(88, 5), -1);
}

TEST(DesktopPauseMenu, TextsFitThePicture)
{
    // The focus loss setting is left at its default, which the text below expects to be on.
    PauseMenuValues values;
    values.soundOn = false;
    values.fullScreen = true;
    values.scale = 16;
    EXPECT_EQ(PauseMenuItemText(kMenuSound, values), "Sound: off");
    EXPECT_EQ(PauseMenuItemText(kMenuFullScreen, values), "Full screen: on");
    EXPECT_EQ(PauseMenuItemText(kMenuScale, values), "Scale: 16x");
    EXPECT_EQ(PauseMenuItemText(kMenuPauseOnFocusLoss, values), "Pause on focus loss: on");
    // Item text starts at x 22 and must end by 166, which leaves 144 pixels. At six pixels a
    // character, less the gap after the last, "Pause on focus loss: on" has 23 characters and
    // takes 137, ending at 159; with "off" it would end at 165.
    for (int item = 0; item < kMenuItemCount; ++item)
        EXPECT_LE(22 + OverlayTextWidth(PauseMenuItemText(item, values)), 166) << item;
    // The help lines start at x 4 and may run to the picture's edge. By the same measure 28
    // characters take 167 pixels and fit, while 29 take 173 and do not.
    for (const KeyHelpLine& line : kKeyHelp) EXPECT_LE(4 + OverlayTextWidth(line.text), 176) << line.text;
}

TEST(DesktopPauseMenu, ThePictureLeavesTheFrameAndHighlightsTheItem)
{
    // A white frame makes the dimmed value easy to work out, and the copy below shows any write
    // into the source.
    std::vector<uint16_t> frame(kPixels, 0xFFFF);
    const std::vector<uint16_t> before = frame;
    std::array<uint16_t, kPixels> picture{};
    PauseMenuState state;
    state.selected = kMenuQuit;
    DrawPauseMenu(frame.data(), picture.data(), state, PauseMenuValues());
    EXPECT_EQ(frame, before);
    // Each channel of the 5-6-5 pixel is halved by itself: 31, 63, 31 become 15, 31, 15, which is
    // 0x7BEF. Halving the whole word at once would let bits cross between channels.
    EXPECT_EQ(picture[0], 0x7BEF) << "half as bright around the menu";
    // The highlighted item's text is yellow; "Resume" is white then.
    auto yellowIn = [&](int item) {
        int yellow = 0;
        // The pixels are assigned to items by the same function that places the mouse, so this
        // also checks that an item's text is drawn where a click would choose it.
        for (int y = 0; y < 220; ++y)
            for (int x = 0; x < 176; ++x)
                if (PauseMenuItemAt(x, y) == item && picture[y * 176 + x] == 0xFFE0) ++yellow;
        return yellow;
    };
    EXPECT_GT(yellowIn(kMenuQuit), 20);
    EXPECT_EQ(yellowIn(kMenuResume), 0);
}

TEST(DesktopKeyOverlay, TheKeysAsBoundNow)
{
    KeyBindingTable table = DefaultKeyBindings();
    EXPECT_EQ(BoundKeyNames(table, kHandsetA), "X, Escape");
    EXPECT_EQ(BoundKeyNames(table, kHandsetStart), "Return, Keypad Enter, Space");
    // SDLK_UNKNOWN marks an empty slot. Left is emptied before A and Left are added, so the names
    // listed below are just these two, in the order they were added.
    for (SDL_Keycode& key : table.keys[kHandsetLeft]) key = SDLK_UNKNOWN;
    AddKeyBinding(&table, kHandsetLeft, SDLK_a);
    AddKeyBinding(&table, kHandsetLeft, SDLK_LEFT);
    // With every slot empty the list reads "none" instead of being blank.
    for (SDL_Keycode& key : table.keys[kHandsetB]) key = SDLK_UNKNOWN;
    EXPECT_EQ(BoundKeyNames(table, kHandsetLeft), "A, Left");
    EXPECT_EQ(BoundKeyNames(table, kHandsetB), "none");
    // Eight long names: two lines at most, the second cut short.
    for (SDL_Keycode key : {SDLK_KP_MULTIPLY, SDLK_KP_DIVIDE, SDLK_KP_MINUS, SDLK_KP_PLUS, SDLK_KP_PERIOD,
                            SDLK_KP_EQUALS, SDLK_KP_9, SDLK_KP_8})
        AddKeyBinding(&table, kHandsetUp, key);
    const std::vector<KeyOverlayLine> lines = KeyOverlayLines(table);
    int upLines = 0;
    // A key with too many names for one line continues on a line whose first column is empty, so
    // the last name seen is carried forward. The second line for Up is counted under Up this way.
    std::string current;  // the handset key whose lines these are
    bool sawLeft = false;
    bool sawB = false;
    int keyLines = 0;
    // These heights repeat the overlay's own layout: 3 for a gap, 11 for the title or footer, 9
    // for any other line. A change of spacing in the drawing has to be made here too, or the sum
    // no longer tells whether the lines fit.
    int height = 3;  // the top margin, then each line as the overlay draws it
    for (const KeyOverlayLine& line : lines) {
        height += line.kind == KeyOverlayLine::kGap                                             ? 3
                  : line.kind == KeyOverlayLine::kTitle || line.kind == KeyOverlayLine::kFooter ? 11
                                                                                                : 9;
        if (line.kind != KeyOverlayLine::kKey) continue;
        ++keyLines;
        // The middle column holds 15 characters; a longer text would run into the third column.
        EXPECT_LE(line.second.size(), 15u) << line.second;
        if (!line.first.empty()) current = line.first;
        if (current == "Up") ++upLines;
        if (line.first == "Left")
            sawLeft = line.second == "A, Left" && line.third == "d-lt";  // the pad's button, as bound
        if (line.first == "B") sawB = line.second == "none" && line.third == "B";
    }
    EXPECT_EQ(upLines, 2);
    EXPECT_TRUE(sawLeft);
    EXPECT_TRUE(sawB);
    EXPECT_LE(height, 220) << "every line within the picture";
    EXPECT_GE(keyLines, 7);
}

TEST(DesktopKeyOverlay, DrawnOverADimmedFrame)
{
    std::vector<uint16_t> frame(kPixels, 0xFFFF);
    std::array<uint16_t, kPixels> picture{};
    DrawKeyOverlay(frame.data(), picture.data(), DefaultKeyBindings());
    EXPECT_EQ(frame, std::vector<uint16_t>(kPixels, 0xFFFF));
    int dim = 0;
    int yellow = 0;
    for (uint16_t p : picture) {
        // Three bits less in each channel: 31, 63, 31 become 3, 7, 3, which packs to 0x18E3.
        dim += p == 0x18E3;  // an eighth of white
        yellow += p == 0xFFE0;
    }
    // More than half the picture, over 19360 pixels, has to remain plain dimmed background between
    // the letters.
    EXPECT_GT(dim, kPixels / 2);
    EXPECT_GT(yellow, 200);
}

TEST(DesktopOverlayFont, GlyphsTextAndWrapping)
{
    // Every glyph within its five columns; the capitals and digits stay off
    // the descender row; what is not printable ASCII is '?'.
    for (int code = ' '; code <= '~'; ++code) {
        const uint8_t* rows = OverlayGlyph(static_cast<char>(code));
        // A row's pixels are its low five bits, so a bit above them would be drawn into the gap or
        // the next letter.
        for (int row = 0; row < kOverlayGlyphHeight; ++row) EXPECT_EQ(rows[row] & ~0x1F, 0) << code;
        if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) {
            EXPECT_EQ(rows[7], 0) << static_cast<char>(code);
            // The two rows are joined by OR, so a glyph passes if it reaches either the top row or
            // the one just above the descender.
            EXPECT_NE(rows[0] | rows[6], 0) << static_cast<char>(code);
        }
    }
    // OverlayGlyph returns a pointer and these checks compare addresses: an unknown character must
    // give the very glyph of '?', not a copy of it.
    EXPECT_EQ(OverlayGlyph('\x01'), OverlayGlyph('?'));
    // Where char is signed this value is negative, so it must be caught before it is used as an
    // index.
    EXPECT_EQ(OverlayGlyph(static_cast<char>(0xE9)), OverlayGlyph('?'));
    EXPECT_NE(OverlayGlyph('a'), OverlayGlyph('A'));

    EXPECT_EQ(OverlayTextWidth(""), 0);
    EXPECT_EQ(OverlayTextWidth("A"), 5);
    // Two letters of five columns and one gap between them are 11 columns, doubled to 22; no gap
    // is counted after the last letter.
    EXPECT_EQ(OverlayTextWidth("AB", 2), 22);

    // Clipped at every edge: nothing drawn outside, nothing crashes.
    std::array<uint16_t, 8 * 8> small{};
    OverlayPicture target{small.data(), 8, 8};
    // The result is the x where further text would go on: two advances of six from -3, so 9.
    // Unlike the width it includes the last gap, and clipping does not shorten it.
    EXPECT_EQ(DrawOverlayText(target, -3, -4, "WW", 0xFFFF), -3 + 12);
    // At three times the size from (6, 6), only the corner of two by two pixels is inside the
    // picture.
    DrawOverlayText(target, 6, 6, "WWWW", 0xFFFF, 3);
    DrawOverlayText(target, 1000, -1000, "W", 0xFFFF);
    int lit = 0;
    for (uint16_t p : small) lit += p == 0xFFFF;
    EXPECT_GT(lit, 0);
    small.fill(0xFFFF);
    // Three rows from y -2 are rows -2, -1 and 0, so only row 0 is in the picture. Its pixels are
    // halved, and index 8, the first pixel of row 1, stays white.
    DimOverlayRect(target, -2, -2, 100, 3, 1);
    EXPECT_EQ(small[0], 0x7BEF);
    EXPECT_EQ(small[8], 0xFFFF);

    const std::vector<std::string> lines = WrapOverlayText("Screenshot saved to ~/Pictures/pelkodog-20261222.png", 20);
    // The path alone is 32 characters, more than a line holds, so it has to be broken inside and
    // takes at least two lines after the first.
    ASSERT_GE(lines.size(), 3u);
    for (const std::string& line : lines) EXPECT_LE(line.size(), 20u) << line;
    EXPECT_EQ(lines[0], "Screenshot saved to");
    // Empty text still gives one line, an empty one, not an empty list.
    EXPECT_EQ(WrapOverlayText("", 5), std::vector<std::string>{""});
    EXPECT_EQ(WrapOverlayText("abcdefghij", 4), (std::vector<std::string>{"abcd", "efgh", "ij"}));
    // "Return, Keypad" is 14 characters, and the next word would make it 21, so the break falls at
    // the space, which is dropped.
    EXPECT_EQ(WrapOverlayText("Return, Keypad Enter, Space", 15),
              (std::vector<std::string>{"Return, Keypad", "Enter, Space"}));
}

TEST(DesktopNotice, OverACopyOnlyAndOnlyAtTheTop)
{
    std::vector<uint16_t> frame(kPixels, 0xFFFF);
    // The notice is state shared by the whole program, so this holds only while no earlier test
    // has left one showing. The tests that show notices clear them at their end for that reason.
    EXPECT_EQ(SdlWithNotice(frame.data()), frame.data()) << "no notice: the frame itself";
    SdlShowNotice("Screenshot saved to ~/Pictures/pelkodog-20261222-120000.png");
    const uint16_t* shown = SdlWithNotice(frame.data());
    ASSERT_NE(shown, frame.data());
    EXPECT_EQ(frame, std::vector<uint16_t>(kPixels, 0xFFFF)) << "the frame is not touched";
    int changedBelow = 0;
    int changedTop = 0;
    for (int i = 0; i < kPixels; ++i) {
        // The frame is white throughout, so a pixel of any other value was changed by the notice.
        if (shown[i] == 0xFFFF) continue;
        if (i / 176 < 40) {
            ++changedTop;
        } else {
            ++changedBelow;
        }
    }
    // At least ten full rows' worth of pixels must change, so a few stray dots would not pass for
    // a notice.
    EXPECT_GT(changedTop, 176 * 10);
    EXPECT_EQ(changedBelow, 0);
    // A time of 0 ends the notice at once, so the very next call hands back the frame itself.
    SdlShowNotice("gone", 0);
    EXPECT_EQ(SdlWithNotice(frame.data()), frame.data());
    // Asking takes the mark away: the end of a notice is reported once, and the second call finds
    // nothing.
    EXPECT_TRUE(SdlTakeNoticeEnded());
    EXPECT_FALSE(SdlTakeNoticeEnded());
}

// Over the pause menu and the key overlay a notice goes to the foot: the
// menu's heading and items and the overlay's heading stay as they were,
// however many lines the notice takes; and opening the keys ends the first
// start's "F1: keys", which has done its work.
TEST(DesktopNotice, OverThePauseMenuOrTheKeysItLeavesTheirHeadingsClear)
{
    const std::vector<uint16_t> frame(kPixels, 0x3333);
    const struct {
        const char* what;
        bool keys;
        int clearRows;  // rows from the top that no notice may touch
    } pictures[] = {{"the pause menu", false, 150}, {"the key overlay", true, 20}};
    const char* notices[] = {"Sound off (M: on)", "Screenshot pelkodog-20261222-120000.png saved in ~/Pictures",
                             "A notice long enough to take all of its three lines, and then some more words"};
    for (const auto& picture : pictures) {
        // DrawPausePicture is given no state and reads this shared one, so it has to be set before
        // each drawing.
        SdlPauseMenu() = PauseMenuState();
        SdlPauseMenu().showingKeys = picture.keys;
        std::vector<uint16_t> drawn(kPixels);
        DrawPausePicture(frame.data(), drawn.data());
        for (const char* notice : notices) {
            SdlShowNotice(notice);
            // The second argument says that a pause picture lies beneath, which sends the notice
            // to the foot; the test above leaves it out and finds the notice at the top.
            const uint16_t* shown = SdlWithNotice(drawn.data(), true);
            ASSERT_NE(shown, drawn.data()) << picture.what;
            // ASSERT stops at the first wrong pixel; for the pause menu 150 rows are 26400 pixels,
            // and EXPECT could report each of them.
            for (int i = 0; i < picture.clearRows * 176; ++i)
                ASSERT_EQ(shown[i], drawn[i]) << picture.what << ", " << notice << ": row " << i / 176;
        }
    }
    SdlShowNotice(kFirstStartHint, kFirstStartHintMs);
    // The last picture of the loop left the keys showing, and drawing them now would end the hint
    // before the menu alone was tried.
    SdlPauseMenu().showingKeys = false;
    std::vector<uint16_t> drawn(kPixels);
    DrawPausePicture(frame.data(), drawn.data());
    EXPECT_EQ(SdlNoticeText(), kFirstStartHint) << "the menu alone leaves the hint";
    SdlPauseMenu().showingKeys = true;
    DrawPausePicture(frame.data(), drawn.data());
    EXPECT_EQ(SdlNoticeText(), "") << "the keys on the screen end the hint";
    // The keys are still showing here, so what keeps this notice is its text being other than the
    // hint's.
    SdlShowNotice("Sound off (M: on)");
    DrawPausePicture(frame.data(), drawn.data());
    EXPECT_EQ(SdlNoticeText(), "Sound off (M: on)") << "any other notice stays";
    SdlShowNotice("", 0);
    SdlPauseMenu() = PauseMenuState();
}

TEST(DesktopNotice, HomeAsTilde)
{
    // The value is copied before the first setenv, which may change or free the text getenv points
    // to. The pointer itself is used afterwards only to tell an unset HOME from an empty one.
    const char* saved = std::getenv("HOME");
    const std::string savedHome = saved != nullptr ? saved : "";
    setenv("HOME", "/home/pat", 1);
    EXPECT_EQ(ShortPath("/home/pat/Pictures/a.png"), "~/Pictures/a.png");
    // The home folder must match up to a slash: "/home/pat" also begins "/home/patricia", which is
    // another folder.
    EXPECT_EQ(ShortPath("/home/patricia/a.png"), "/home/patricia/a.png");
    EXPECT_EQ(ShortPath("/home/pat"), "/home/pat");
    // A slash at the end of HOME must give the same short path, with neither a doubled slash nor a
    // missing one.
    setenv("HOME", "/home/pat/", 1);
    EXPECT_EQ(ShortPath("/home/pat/a.png"), "~/a.png");
    // The screenshot's lines as notices: the name before the folder, every
    // path under the home folder short.
    setenv("HOME", "/home/pat", 1);
    const struct {
        const char* line;
        const char* notice;
    } shots[] = {
        {"screenshot saved to /home/pat/Pictures/pelkodog-20261222-120000.png",
         "Screenshot pelkodog-20261222-120000.png saved in ~/Pictures"},
        {"screenshot saved to /srv/shots/p.png", "Screenshot p.png saved in /srv/shots"},
        {"screenshot not saved: cannot write /home/pat/Pictures/p.png: No space left on device",
         "Screenshot not saved: cannot write ~/Pictures/p.png: No space left on device"},
        {"screenshot not saved: cannot open the folder /home/patricia: Permission denied",
         "Screenshot not saved: cannot open the folder /home/patricia: Permission denied"},
        {"screenshot not saved: no folder for it (HOME is not set)",
         "Screenshot not saved: no folder for it (HOME is not set)"},
    };
    // A saved line is rearranged into name and folder, while a failure keeps its wording and gets
    // only a capital and short paths. A path may be followed by a colon, as in the third and
    // fourth lines.
    for (const auto& shot : shots) EXPECT_EQ(ScreenshotNotice(shot.line), shot.notice) << shot.line;
    EXPECT_EQ(NoticeOfLine("high scores not saved: the new entry lasts until the game ends"),
              "High scores not saved: the new entry lasts until the game ends");
    EXPECT_EQ(NoticeOfLine("cannot write /home/pat/.local/share/pelkodog/highscore.dat: Read-only file system"),
              "Cannot write ~/.local/share/pelkodog/highscore.dat: Read-only file system");
    // An empty line has no first letter to make a capital and must come back empty.
    EXPECT_EQ(NoticeOfLine(""), "");
    // A fault line reported while the window's routine is set becomes the
    // notice; without it, stderr only.
    PlatSetReportShower(SdlShowReportNotice);
    PlatReport("high scores are kept in /home/pat/.local/share/pelkodog/highscore.dat instead");
    EXPECT_EQ(SdlNoticeText(), "High scores are kept in ~/.local/share/pelkodog/highscore.dat instead");
    // Taking the routine away leaves the notice already showing, so the unchanged text below
    // proves that the second report did not reach it.
    PlatSetReportShower(nullptr);
    PlatReport("nobody sees this one over the picture");
    EXPECT_EQ(SdlNoticeText(), "High scores are kept in ~/.local/share/pelkodog/highscore.dat instead");
    SdlShowNotice("", 0);
    // HOME belongs to the whole process and later tests may read it. If it was unset it is removed
    // again, since an empty value is not the same as none.
    if (saved != nullptr) {
        setenv("HOME", savedHome.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
}

}  // namespace
