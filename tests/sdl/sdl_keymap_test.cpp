// The desktop's keyboard and gamepad mapping, key by key, with no window.
#include "platform/sdl/sdl_keymap.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/plat_display.h"

namespace {

// Checks the functions that turn desktop input into handset keys and desktop commands, by calling
// them directly with made-up events. A key event goes through MapKeyEvent with a binding table and
// a flag owned by the caller, and comes back as a command, a list of key codes, or neither;
// KeyCase holds one such event with its expected outcome. Gamepad buttons are looked up in the
// same kind of table, while the stick works on a bit mask of held directions that is passed in and
// returned. The only state carried between calls is what the caller hands back in.
struct KeyCase {
    const char* what;
    SDL_Keycode key;
    uint16_t modifiers;
    bool down;
    bool repeat;
    DesktopCommand command;
    std::vector<int16_t> codes;
};

// Only the first codeCount entries of the array count; as a vector, one comparison covers number,
// values and order.
std::vector<int16_t> CodesOf(const KeyMapOutcome& outcome)
{
    return std::vector<int16_t>(outcome.codes, outcome.codes + outcome.codeCount);
}

TEST(DesktopKeymap, EveryDefaultKeyAndCommand)
{
    // A handset key passes on presses, repeats and releases alike, with the same code each time. A
    // command fires on the first press only, so holding F11 cannot flip the screen back and forth.
    // Alt is what makes Enter a command; with Shift it is still Start.
    const std::vector<KeyCase> cases = {
        {"Up down", SDLK_UP, 0, true, false, kCommandNone, {kKeyCodeUp}},
        {"Up up", SDLK_UP, 0, false, false, kCommandNone, {kKeyCodeUp}},
        {"Down", SDLK_DOWN, 0, true, false, kCommandNone, {kKeyCodeDown}},
        {"Left", SDLK_LEFT, 0, true, false, kCommandNone, {kKeyCodeLeft}},
        {"Right", SDLK_RIGHT, 0, false, false, kCommandNone, {kKeyCodeRight}},
        {"X is A", SDLK_x, 0, true, false, kCommandNone, {kKeyCodeA}},
        {"Escape is A", SDLK_ESCAPE, 0, true, false, kCommandNone, {kKeyCodeA}},
        {"Z is B", SDLK_z, 0, true, false, kCommandNone, {kKeyCodeB}},
        {"C is C", SDLK_c, 0, true, false, kCommandNone, {kKeyCodeC}},
        {"Enter is Start", SDLK_RETURN, 0, true, false, kCommandNone, {kKeyCodeStart}},
        {"keypad Enter is Start", SDLK_KP_ENTER, 0, false, false, kCommandNone, {kKeyCodeStart}},
        {"Space is Start", SDLK_SPACE, 0, true, false, kCommandNone, {kKeyCodeStart}},
        {"Enter with Shift is Start", SDLK_RETURN, KMOD_LSHIFT, true, false, kCommandNone, {kKeyCodeStart}},
        {"a repeat is one more key-down", SDLK_x, 0, true, true, kCommandNone, {kKeyCodeA}},
        {"an unbound key", SDLK_q, 0, true, false, kCommandNone, {}},
        {"P pauses", SDLK_p, 0, true, false, kCommandPause, {}},
        {"Pause pauses", SDLK_PAUSE, 0, true, false, kCommandPause, {}},
        {"P's repeat does nothing", SDLK_p, 0, true, true, kCommandNone, {}},
        {"P's release does nothing", SDLK_p, 0, false, false, kCommandNone, {}},
        {"F12 saves a screenshot", SDLK_F12, 0, true, false, kCommandScreenshot, {}},
        {"M mutes", SDLK_m, 0, true, false, kCommandMute, {}},
        {"F11 toggles full screen", SDLK_F11, 0, true, false, kCommandFullScreen, {}},
        {"F11's repeat does nothing", SDLK_F11, 0, true, true, kCommandNone, {}},
        {"F11's release does nothing", SDLK_F11, 0, false, false, kCommandNone, {}},
        {"Alt+Enter toggles full screen", SDLK_RETURN, KMOD_LALT, true, false, kCommandFullScreen, {}},
        {"Alt+keypad Enter too", SDLK_KP_ENTER, KMOD_RALT, true, false, kCommandFullScreen, {}},
    };
    const KeyBindingTable table = DefaultKeyBindings();
    for (const KeyCase& c : cases) {
        // A fresh flag for each case: the Alt+Enter case sets it, and a shared flag would carry
        // over into the case after it.
        bool altEnterHeld = false;
        const KeyMapOutcome outcome =
            MapKeyEvent(table, KeyEventIn{c.down, c.repeat, c.key, c.modifiers}, &altEnterHeld);
        EXPECT_EQ(outcome.command, c.command) << c.what;
        EXPECT_EQ(CodesOf(outcome), c.codes) << c.what;
        // With no codes there is no key event to describe, so down and repeat are left unchecked.
        if (!c.codes.empty()) {
            EXPECT_EQ(outcome.down, c.down) << c.what;
            EXPECT_EQ(outcome.repeat, c.repeat) << c.what;
        }
    }
}

// Alt+Enter's Enter stays the desktop's until it is released, even when Alt
// goes up first; the next Enter is Start again.
TEST(DesktopKeymap, AltEnterKeepsItsEnterUntilReleased)
{
    const KeyBindingTable table = DefaultKeyBindings();
    // Shared by all the calls below, since the flag is what links the press to its later repeat
    // and release.
    bool held = false;
    EXPECT_EQ(MapKeyEvent(table, {true, false, SDLK_RETURN, KMOD_LALT}, &held).command, kCommandFullScreen);
    EXPECT_TRUE(held);
    // Alt is already up here (modifiers 0), so only the flag keeps this repeat from reaching the
    // handset as Start.
    const KeyMapOutcome repeat = MapKeyEvent(table, {true, true, SDLK_RETURN, 0}, &held);
    EXPECT_EQ(repeat.command, kCommandNone);
    EXPECT_EQ(repeat.codeCount, 0);
    // The release is swallowed too, so the handset never sees a Start release without its press;
    // it also clears the flag.
    const KeyMapOutcome release = MapKeyEvent(table, {false, false, SDLK_RETURN, 0}, &held);
    EXPECT_EQ(release.codeCount, 0);
    EXPECT_FALSE(held);
    EXPECT_EQ(CodesOf(MapKeyEvent(table, {true, false, SDLK_RETURN, 0}, &held)), std::vector<int16_t>{kKeyCodeStart});
}

TEST(DesktopKeymap, RebindingReachesEveryHandsetKeyBoundToAKey)
{
    // Starts with no bindings at all, not the defaults, which is why the Up arrow maps to nothing
    // further down.
    KeyBindingTable table{};
    ASSERT_TRUE(AddKeyBinding(&table, kHandsetUp, SDLK_w));
    ASSERT_TRUE(AddKeyBinding(&table, kHandsetStart, SDLK_w));
    // Adding the same key again reports success but stores nothing: Start appears once in the
    // codes below.
    ASSERT_TRUE(AddKeyBinding(&table, kHandsetStart, SDLK_w));  // once is enough
    bool held = false;
    // One key may drive several handset keys, and a single event then carries a code for each.
    EXPECT_EQ(CodesOf(MapKeyEvent(table, {true, false, SDLK_w, 0}, &held)),
              (std::vector<int16_t>{kKeyCodeUp, kKeyCodeStart}));
    EXPECT_EQ(MapKeyEvent(table, {true, false, SDLK_UP, 0}, &held).codeCount, 0) << "Up is no longer bound";
    // Binds seven keys, "b" to "h", as letter key codes are consecutive. "a" then takes the eighth
    // place and the ninth key is refused.
    for (int i = 1; i < kMaxKeysPerHandsetKey; ++i) EXPECT_TRUE(AddKeyBinding(&table, kHandsetB, SDLK_a + i));
    EXPECT_TRUE(AddKeyBinding(&table, kHandsetB, SDLK_a));
    EXPECT_FALSE(AddKeyBinding(&table, kHandsetB, SDLK_0)) << "a handset key holds at most eight keys";
}

TEST(DesktopKeymap, GamepadButtons)
{
    // Expected handset key for each button, with -1 for a button that drives none.
    const struct {
        SDL_GameControllerButton button;
        int handsetKey;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, kHandsetUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kHandsetDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kHandsetLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kHandsetRight},
        {SDL_CONTROLLER_BUTTON_A, kHandsetA},
        {SDL_CONTROLLER_BUTTON_B, kHandsetB},
        {SDL_CONTROLLER_BUTTON_X, kHandsetC},
        {SDL_CONTROLLER_BUTTON_BACK, -1},  // the pause menu's
        {SDL_CONTROLLER_BUTTON_START, kHandsetStart},
        {SDL_CONTROLLER_BUTTON_Y, -1},
        {SDL_CONTROLLER_BUTTON_GUIDE, -1},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, -1},
    };
    const KeyBindingTable table = DefaultKeyBindings();
    // The lookup takes the button as uint8_t, the type SDL uses for it in its button events.
    for (const auto& c : cases)
        EXPECT_EQ(HandsetKeyOfButton(table, static_cast<uint8_t>(c.button)), c.handsetKey) << c.button;
    // Back opens the pause menu; no other button is a command.
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button)
        EXPECT_EQ(CommandOfButton(table, static_cast<uint8_t>(button)),
                  button == SDL_CONTROLLER_BUTTON_BACK ? kCommandPause : kCommandNone)
            << button;
    // Handset keys are small numbers used for lookup and as bit positions; this turns them into
    // the codes that key events carry.
    EXPECT_EQ(HandsetKeyCode(kHandsetA), kKeyCodeA);
    EXPECT_EQ(HandsetKeyCode(kHandsetStart), kKeyCodeStart);
}

TEST(DesktopKeymap, StickDeadZone)
{
    // Each direction is one bit at its handset key's position, so a mask can hold one horizontal
    // and one vertical key together.
    constexpr uint8_t kLeft = 1u << kHandsetLeft;
    constexpr uint8_t kRight = 1u << kHandsetRight;
    constexpr uint8_t kUp = 1u << kHandsetUp;
    constexpr uint8_t kDown = 1u << kHandsetDown;
    // A value must go past the dead zone, not just reach it: 12000 rests, 12001 holds Right. An
    // axis replaces only its own two bits, so Left and Down with X back at 100 leaves Down. A
    // swing from one side to the other swaps the bits in one call. On the Y axis negative is up. A
    // dead zone of 32767 can never be passed by a positive value.
    const struct {
        uint8_t axis;
        int value;
        int deadZone;
        uint8_t before;
        uint8_t after;
    } cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 0, 12000, 0, 0},
        {SDL_CONTROLLER_AXIS_LEFTX, -12000, 12000, 0, 0},  // on the edge: still resting
        {SDL_CONTROLLER_AXIS_LEFTX, -12001, 12000, 0, kLeft},
        {SDL_CONTROLLER_AXIS_LEFTX, 12000, 12000, 0, 0},
        {SDL_CONTROLLER_AXIS_LEFTX, 12001, 12000, 0, kRight},
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, 12000, kLeft, kRight},
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, 12000, kUp, kUp | kLeft},   // the other axis keeps its key
        {SDL_CONTROLLER_AXIS_LEFTX, 100, 12000, kLeft | kDown, kDown},  // back to rest lets go
        {SDL_CONTROLLER_AXIS_LEFTY, -20000, 12000, 0, kUp},
        {SDL_CONTROLLER_AXIS_LEFTY, 20000, 12000, kUp | kRight, kDown | kRight},
        {SDL_CONTROLLER_AXIS_LEFTY, 1, 0, 0, kDown},            // no dead zone
        {SDL_CONTROLLER_AXIS_LEFTY, 32767, 32767, 0, 0},        // the widest never holds
        {SDL_CONTROLLER_AXIS_RIGHTX, -32768, 12000, kUp, kUp},  // other axes change nothing
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, 12000, 0, 0},
    };
    // The axis is printed as an int because a uint8_t would be streamed as a character.
    for (const auto& c : cases)
        EXPECT_EQ(StickKeys(c.axis, static_cast<int16_t>(c.value), c.deadZone, c.before), c.after)
            << "axis " << int(c.axis) << " value " << c.value << " dead zone " << c.deadZone;
}

}  // namespace
