// The pause menu's Keys page: its rules for a key or a button pressed for a
// row (moved when named and pressed again, refused when a handset key or
// the pause menu would have none left or the settings file fixes it), the
// page's steps, Defaults, the bindings kept in choices.ini and read back,
// and the running page fed a key and a controller button as the driver
// hands them over.
#include "platform/desktop/keys_page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/desktop/choices.h"
#include "platform/desktop/kept_bindings.h"
#include "platform/desktop/key_overlay.h"
#include "platform/desktop/options.h"
#include "platform/desktop/pause_menu.h"
#include "platform/plat_display.h"

namespace fs = std::filesystem;

namespace {

// One press offered to a row of the default bindings, and what must come of it. A key case leaves
// button at -1 and a button case leaves key at SDLK_UNKNOWN, because the loop picks BindKeyTo or
// BindButtonTo by looking at key alone.
struct BindCase {
    const char* what;
    int action;
    SDL_Keycode key;  // SDLK_UNKNOWN: a button
    int button;
    // False stands for a first press, true for the same press repeated. A key another row holds
    // gives kBindAsk with false and moves with true, as the two Space cases show.
    bool confirmed;
    int fixed;  // the action pelkodog.conf fixes, or -1
    BindResult want;
    const char* said;  // a part of the message
};

TEST(DesktopKeysPage, WhatAPressForARowDoes)
{
    // A refusal goes ahead of the question: Z for Left is refused although it is not confirmed, so
    // the player is not asked to press again for a move that cannot happen. Confirming does not
    // lift a refusal either, as with Down's key for Up. C may lose its last key, but the pause
    // menu may not lose its last pad button.
    const BindCase cases[] = {
        {"a free letter for Left", kHandsetLeft, SDLK_a, -1, false, -1, kBindDone, "Left: A"},
        {"a key of another row is named first", kHandsetLeft, SDLK_SPACE, -1, false, -1, kBindAsk,
         "Space is Start's. Press it again"},
        {"and moves when pressed again", kHandsetLeft, SDLK_SPACE, -1, true, -1, kBindDone, "no longer Start's"},
        {"B's only key: refused at once", kHandsetLeft, SDLK_z, -1, false, -1, kBindRefused,
         "B would have no key left"},
        {"Down's only key for Up", kHandsetUp, SDLK_DOWN, -1, true, -1, kBindRefused, "Down would have no key left"},
        {"the pause menu's key, one of two", kHandsetA, SDLK_p, -1, true, -1, kBindDone, "A: P"},
        {"C's only key may go: C does nothing", kHandsetB, SDLK_c, -1, true, -1, kBindDone, "no longer C's"},
        {"a row the settings file fixes", kHandsetLeft, SDLK_a, -1, true, kHandsetLeft, kBindRefused,
         "set in pelkodog.conf"},
        {"a key of a row the file fixes", kHandsetLeft, SDLK_z, -1, true, kHandsetB, kBindRefused, "in pelkodog.conf"},
        {"a free pad button for A", kHandsetA, SDLK_UNKNOWN, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false, -1, kBindDone,
         "A: Pad LB"},
        {"C's button is named first", kHandsetA, SDLK_UNKNOWN, SDL_CONTROLLER_BUTTON_X, false, -1, kBindAsk,
         "Pad X is C's"},
        {"and moves", kHandsetA, SDLK_UNKNOWN, SDL_CONTROLLER_BUTTON_X, true, -1, kBindDone, "A: Pad X"},
        {"B's only button: refused", kHandsetA, SDLK_UNKNOWN, SDL_CONTROLLER_BUTTON_B, false, -1, kBindRefused,
         "B would have no button left"},
        {"the pad's only way to the pause menu", kHandsetStart, SDLK_UNKNOWN, SDL_CONTROLLER_BUTTON_BACK, true, -1,
         kBindRefused, "Pause menu would have no button left"},
    };
    for (const BindCase& c : cases) {
        // Each case starts from fresh defaults, so the cases may stand in any order; "and moves
        // when pressed again" gets its second press from confirmed, not from the case before it.
        KeyBindingTable table = DefaultKeyBindings();
        FixedBindings fixed;
        // Only the key side of the row is marked fixed; the guard keeps the -1 of most cases from
        // being used as an index.
        if (c.fixed >= 0) fixed.keys[c.fixed] = true;
        const KeyBindingTable before = table;
        std::string message;
        const BindResult result = c.key != SDLK_UNKNOWN
                                      ? BindKeyTo(&table, fixed, c.action, c.key, c.confirmed, &message)
                                      : BindButtonTo(&table, fixed, c.action, c.button, c.confirmed, &message);
        EXPECT_EQ(result, c.want) << c.what << ": " << message;
        EXPECT_NE(message.find(c.said), std::string::npos) << c.what << ": " << message;
        // The whole table is compared, not just the row pressed for, so a refusal or a question
        // that had already taken the key from its old row would show here.
        const bool changed = std::memcmp(&table, &before, sizeof table) != 0;
        EXPECT_EQ(changed, result == kBindDone) << c.what;
        // After a question or a refusal the table is the default one, and the checks below on the
        // new holder would have nothing to find.
        if (result != kBindDone) continue;
        if (c.key != SDLK_UNKNOWN) {
            EXPECT_EQ(ActionOfKey(table, c.key), c.action) << c.what;
            EXPECT_EQ(ActionKeyNames(table, c.action), BoundKeyNames(table, c.action)) << c.what;
            // Counts the key over all rows and all their slots. Space moved from Start to Left
            // must count 1; a count of 2 would mean that it was copied and Start kept it.
            int holders = 0;
            for (int action = 0; action < kBindActionCount; ++action)
                for (SDL_Keycode key : table.keys[action]) holders += key == c.key;
            EXPECT_EQ(holders, 1) << c.what << ": the key is one row's";
        } else {
            EXPECT_EQ(ActionOfButton(table, c.button), c.action) << c.what;
        }
    }
}

TEST(DesktopKeysPage, ABoundKeyReachesItsHandsetKeyAndTheOldOneNoLonger)
{
    // Follows a binding past the table into MapKeyEvent and HandsetKeyOfButton, the lookups that
    // turn input into handset keys. A and pad Y are free in the defaults, so both bind without
    // being confirmed.
    KeyBindingTable table = DefaultKeyBindings();
    std::string message;
    ASSERT_EQ(BindKeyTo(&table, FixedBindings(), kHandsetLeft, SDLK_a, false, &message), kBindDone);
    ASSERT_EQ(BindButtonTo(&table, FixedBindings(), kHandsetA, SDL_CONTROLLER_BUTTON_Y, false, &message), kBindDone);
    bool alt = false;
    const KeyMapOutcome a = MapKeyEvent(table, {true, false, SDLK_a, 0}, &alt);
    ASSERT_EQ(a.codeCount, 1);
    EXPECT_EQ(a.codes[0], kKeyCodeLeft);
    // The new key replaces the row's old ones instead of joining them, so the left arrow now gives
    // no code at all.
    EXPECT_EQ(MapKeyEvent(table, {true, false, SDLK_LEFT, 0}, &alt).codeCount, 0);
    EXPECT_EQ(HandsetKeyOfButton(table, SDL_CONTROLLER_BUTTON_Y), kHandsetA);
    // -1 means that the button stands for no handset key. Pad A lost its place when Y was bound to
    // the same row.
    EXPECT_EQ(HandsetKeyOfButton(table, SDL_CONTROLLER_BUTTON_A), -1);
    // A command moved onto a handset key is no command any more.
    ASSERT_EQ(BindKeyTo(&table, FixedBindings(), kHandsetB, SDLK_m, false, &message), kBindAsk);
    // The question before this left the table as it was, so the same call with confirmed set is
    // what takes M from the mute command.
    ASSERT_EQ(BindKeyTo(&table, FixedBindings(), kHandsetB, SDLK_m, true, &message), kBindDone);
    const KeyMapOutcome m = MapKeyEvent(table, {true, false, SDLK_m, 0}, &alt);
    // Both halves matter: a press of M must send B's code and must not switch the sound as well.
    EXPECT_EQ(m.command, kCommandNone);
    ASSERT_EQ(m.codeCount, 1);
    EXPECT_EQ(m.codes[0], kKeyCodeB);
}

// The F1 overlay lists the bindings in force, the desktop's own keys too.
TEST(DesktopKeysPage, TheKeyOverlayShowsTheBindingsInForce)
{
    // The two kinds of overlay row use their columns differently: a handset row holds name, keys
    // and pad button, while a row of the desktop's own holds the key first and then what it does.
    KeyBindingTable table = DefaultKeyBindings();
    std::string message;
    BindKeyTo(&table, FixedBindings(), kHandsetLeft, SDLK_a, false, &message);
    BindButtonTo(&table, FixedBindings(), kHandsetA, SDL_CONTROLLER_BUTTON_Y, false, &message);
    BindKeyTo(&table, FixedBindings(), kBindScreenshot, SDLK_F5, false, &message);
    BindKeyTo(&table, FixedBindings(), kBindKeys, SDLK_F2, false, &message);
    std::string shown;
    for (const KeyOverlayLine& line : KeyOverlayLines(table))
        shown += line.first + "|" + line.second + "|" + line.third + "\n";
    // The rows joined by bars are matched across their columns, so "A|X, Escape|Y" also shows that
    // a new pad button leaves the row's keys alone. The last text is the footer, which must name
    // the key now bound to open the overlay.
    for (const char* want : {"Left|A|d-lt\n", "A|X, Escape|Y\n", "F5|screenshot|\n", "F2, Esc or Enter: back"})
        EXPECT_NE(shown.find(want), std::string::npos) << want << " in\n" << shown;
    // F5 replaced F12, so F12 anywhere in the text would come from a fixed list and not from the
    // table passed in.
    EXPECT_EQ(shown.find("F12"), std::string::npos) << shown;
}

TEST(DesktopKeysPage, DefaultsLeaveWhatTheSettingsFileFixes)
{
    // Left and A are changed as the page would do it, Up as the settings file would; Defaults must
    // undo the first two and leave the third.
    KeyBindingTable table = DefaultKeyBindings();
    FixedBindings fixed;
    std::string message;
    BindKeyTo(&table, fixed, kHandsetLeft, SDLK_a, false, &message);
    BindButtonTo(&table, fixed, kHandsetA, SDL_CONTROLLER_BUTTON_Y, false, &message);
    // The slots are emptied first because AddKeyBinding adds to a row: without this the arrow
    // would stay beside W, and the row would not read as plain "W" below.
    for (SDL_Keycode& key : table.keys[kHandsetUp]) key = SDLK_UNKNOWN;
    AddKeyBinding(&table, kHandsetUp, SDLK_w);  // as pelkodog.conf's "up = W"
    // This mark is what RestoreDefaultBindings goes by; without it Up would get its arrow back.
    fixed.keys[kHandsetUp] = true;
    RestoreDefaultBindings(&table, fixed);
    const KeyBindingTable defaults = DefaultKeyBindings();
    EXPECT_EQ(ActionKeyNames(table, kHandsetLeft), ActionKeyNames(defaults, kHandsetLeft));
    EXPECT_EQ(ActionButtonNames(table, kHandsetA), "A");
    EXPECT_EQ(ActionKeyNames(table, kHandsetUp), "W");
    // Starting at kHandsetDown passes over Up, the first row, which rightly differs from the
    // defaults.
    for (int action = kHandsetDown; action < kBindActionCount; ++action)
        EXPECT_EQ(std::memcmp(table.keys[action], defaults.keys[action], sizeof table.keys[action]), 0) << action;
}

TEST(DesktopKeysPage, TheStepsOfThePage)
{
    // StepPauseMenu changes the state and returns what its caller has to do next, so the whole
    // page can be walked here without a window or a real key press.
    PauseMenuState state;
    state.selected = kMenuKeys;
    ASSERT_EQ(StepPauseMenu(&state, kInputChoose), kActionRedraw);
    ASSERT_TRUE(state.showingKeysPage);
    EXPECT_EQ(StepPauseMenu(&state, kInputUp), kActionRedraw);
    EXPECT_EQ(state.keysPage.selected, kKeysRowBack) << "Up wraps to the last row";
    // From Back, the last row, three steps down wrap to row 0 and then go to rows 1 and 2, and row
    // 2 is kHandsetLeft.
    EXPECT_EQ(StepPauseMenu(&state, kInputDown), kActionRedraw);
    EXPECT_EQ(StepPauseMenu(&state, kInputDown), kActionRedraw);
    EXPECT_EQ(StepPauseMenu(&state, kInputDown), kActionRedraw);
    EXPECT_EQ(state.keysPage.selected, kHandsetLeft);
    // Choosing a row binds nothing yet: it sets waiting and tells the caller to pass on the next
    // key or button.
    EXPECT_EQ(StepPauseMenu(&state, kInputChoose), kActionWaitForBinding);
    EXPECT_TRUE(state.keysPage.waiting);
    EXPECT_EQ(StepPauseMenu(&state, kInputBack), kActionNone) << "while it waits, keys are the binding's";
    EXPECT_TRUE(state.showingKeysPage);
    // Cleared by hand because no key arrives in this test; on the running page KeysPageTakeKey and
    // KeysPageTakeButton end the wait.
    state.keysPage.waiting = false;
    state.keysPage.selected = kKeysRowDefaults;
    EXPECT_EQ(StepPauseMenu(&state, kInputChoose), kActionRestoreBindings);
    state.keysPage.selected = kKeysRowBack;
    EXPECT_EQ(StepPauseMenu(&state, kInputChoose), kActionRedraw);
    EXPECT_FALSE(state.showingKeysPage);
    EXPECT_EQ(state.selected, kMenuKeys) << "back on the menu's Keys";
    // The second way out: the Back input closes the page without the Back row being chosen.
    state.showingKeysPage = true;
    EXPECT_EQ(StepPauseMenu(&state, kInputBack), kActionRedraw);
    EXPECT_FALSE(state.showingKeysPage);
    // The pointer finds every row, and only inside the picture.
    for (int row = 0; row < kKeysRowCount; ++row) {
        // Counts the heights in column 88 that fall on this row. At least 8 of them keeps the row
        // tall enough to hit with the pointer, and a row that could not be reached would count 0.
        int rows = 0;
        for (int y = 0; y < 220; ++y) rows += KeysPageRowAt(88, y) == row;
        EXPECT_GE(rows, 8) << row;
    }
    EXPECT_EQ(KeysPageRowAt(-1, 30), -1);
}

// A handset key that pelkodog.conf binds is the file's: the page leaves it.
TEST(DesktopKeysPage, TheSettingsFilesKeysAreFixed)
{
    // The file goes through LoadSettings, so this covers the setting of the mark as well as
    // BindKeyTo's respect for it.
    const std::string path = ::testing::TempDir() + "/pelkodog-keys-page.conf";
    std::ofstream(path) << "[keys]\nleft = J\n";
    DesktopOptions options;
    std::vector<std::string> warnings;
    LoadSettings(path, &options, &warnings);
    std::remove(path.c_str());
    // The text after the check is evaluated only when the check fails, so front() is not called on
    // an empty list.
    ASSERT_TRUE(warnings.empty()) << warnings.front();
    for (int action = 0; action < kBindActionCount; ++action)
        EXPECT_EQ(options.fixedKeys.keys[action], action == kHandsetLeft) << action;
    std::string message;
    // The mark works both ways, and confirming overrides neither: Left takes no new key, and
    // Left's J cannot be taken by Right.
    EXPECT_EQ(BindKeyTo(&options.keys, options.fixedKeys, kHandsetLeft, SDLK_a, true, &message), kBindRefused);
    EXPECT_EQ(message, "Left's keys are set in pelkodog.conf: change them there.");
    EXPECT_EQ(BindKeyTo(&options.keys, options.fixedKeys, kHandsetRight, SDLK_j, true, &message), kBindRefused);
    EXPECT_NE(message.find("J is Left's in pelkodog.conf"), std::string::npos) << message;
}

TEST(DesktopKeysPage, TheKeptBindingsComeBackAsTheyWere)
{
    // Takes a table through FormatChoices and ParseChoices, the text form of choices.ini, with a
    // letter, a comma and a pad button changed.
    KeyBindingTable table = DefaultKeyBindings();
    std::string message;
    BindKeyTo(&table, FixedBindings(), kHandsetLeft, SDLK_a, false, &message);
    BindKeyTo(&table, FixedBindings(), kHandsetRight, SDLK_COMMA, false, &message);  // a name with a comma
    BindButtonTo(&table, FixedBindings(), kHandsetA, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false, &message);
    StoredChoices stored;
    stored.muted = 1;
    stored.hasBindings = true;
    stored.bindings = table;
    const std::string text = FormatChoices(stored);
    EXPECT_NE(text.find("[keys]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nleft = A\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\na = leftshoulder\n"), std::string::npos) << text;
    const StoredChoices read = ParseChoices(text);
    EXPECT_EQ(read.muted, 1);
    ASSERT_TRUE(read.hasBindings);
    // Rows nobody changed must survive too. The comma is the hard case, since the same character
    // separates the names in a list of keys.
    EXPECT_EQ(std::memcmp(&read.bindings, &table, sizeof table), 0) << text;
    DesktopOptions options;
    ApplyChoices(read, &options);
    EXPECT_EQ(ActionOfKey(options.keys, SDLK_a), kHandsetLeft);
    // A file without bindings leaves the defaults; pelkodog.conf wins over
    // a kept binding of the same key.
    EXPECT_FALSE(ParseChoices("[choices]\nmute = yes\n").hasBindings);
    // Builds the state after pelkodog.conf was read on top of the kept choices: Left holds A from
    // choices.ini and B holds A from the settings file.
    options.fixedKeys.keys[kHandsetB] = true;
    for (SDL_Keycode& key : options.keys.keys[kHandsetB]) key = SDLK_UNKNOWN;
    AddKeyBinding(&options.keys, kHandsetB, SDLK_a);  // pelkodog.conf: b = A
    // Takes A away from Left, the row that is not fixed. Left ends with no key, shown as "-", a
    // state that BindKeyTo would have refused to make.
    SettleFixedBindings(&options);
    EXPECT_EQ(ActionOfKey(options.keys, SDLK_a), kHandsetB);
    EXPECT_EQ(ActionKeyNames(options.keys, kHandsetLeft), "-");
}

// The running page: a key and a controller button, as the driver hands
// them over while the page waits; each is kept in choices.ini at once.
TEST(DesktopKeysPage, TheRunningPageTakesAKeyAndAPadButtonAndKeepsThem)
{
    // This test works on state shared by the whole process: desktopOptions, the pause menu and
    // XDG_STATE_HOME. The variable points at a folder of the test's own, so the choices of whoever
    // runs it are not overwritten.
    const std::string state = ::testing::TempDir() + "/pelkodog-keys-page-state";
    fs::remove_all(state);
    const char* before = std::getenv("XDG_STATE_HOME");
    // Copied because setenv may make the pointer from getenv invalid; afterwards before is only
    // compared with null.
    const std::string saved = before != nullptr ? before : "";
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    const DesktopOptions savedOptions = desktopOptions;
    desktopOptions.keys = DefaultKeyBindings();
    // Has to follow setenv, so that the choices held in memory start from the empty folder and not
    // from the usual one.
    SdlLoadKeptChoices();

    // A reference to the menu state that KeysPageTakeKey and KeysPageTakeButton work on, so
    // setting waiting here is what lets them accept a press.
    PauseMenuState& menu = SdlPauseMenu();
    menu = PauseMenuState();
    menu.showingKeysPage = true;
    menu.keysPage.selected = kHandsetLeft;
    EXPECT_FALSE(KeysPageTakeKey(SDLK_a)) << "not waiting: no binding";
    menu.keysPage.waiting = true;
    EXPECT_TRUE(KeysPageTakeKey(SDLK_a));
    EXPECT_FALSE(menu.keysPage.waiting);
    menu.keysPage.selected = kHandsetA;
    menu.keysPage.waiting = true;
    EXPECT_TRUE(KeysPageTakeButton(SDL_CONTROLLER_BUTTON_Y));
    menu.keysPage.selected = kHandsetUp;
    menu.keysPage.waiting = true;
    // Escape is one of A's default keys, yet while the page waits it ends the wait instead of
    // asking whether to move.
    EXPECT_FALSE(KeysPageTakeKey(SDLK_ESCAPE)) << "Escape cancels";
    EXPECT_FALSE(menu.keysPage.waiting);
    EXPECT_EQ(menu.keysPage.message, "Nothing changed.");
    EXPECT_EQ(ActionOfKey(desktopOptions.keys, SDLK_a), kHandsetLeft);
    EXPECT_EQ(ActionOfButton(desktopOptions.keys, SDL_CONTROLLER_BUTTON_Y), kHandsetA);

    // As the next start reads them.
    const StoredChoices kept = LoadChoices(ChoicesPath());
    // Nothing in this test asks for a save, so bindings found in the file were written by the two
    // presses themselves.
    ASSERT_TRUE(kept.hasBindings);
    EXPECT_EQ(ActionOfKey(kept.bindings, SDLK_a), kHandsetLeft);
    EXPECT_EQ(ActionOfButton(kept.bindings, SDL_CONTROLLER_BUTTON_Y), kHandsetA);

    menu = PauseMenuState();
    desktopOptions = savedOptions;
    if (before != nullptr)
        setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
    // Runs after the variable is back, so the kept choices in memory again come from the usual
    // folder for the tests that follow.
    SdlLoadKeptChoices();
    fs::remove_all(state);
}

}  // namespace
