// The pause menu's rules, its picture, and what its choices do to the
// window. The picture is drawn into memory of our own, over a copy of the
// game's last frame, like the rest of the pause picture.
#include "platform/desktop/pause_menu.h"

#include <algorithm>
#include <cstring>

#include "platform/common/overlay_font.h"
#include "platform/desktop/choices.h"
#include "platform/desktop/key_overlay.h"
#include "platform/desktop/notice.h"
#include "platform/desktop/options.h"
#include "platform/desktop/pause.h"
#include "platform/desktop/record.h"
#include "platform/plat_display.h"
#include "platform/sdl/sdl_controllers.h"
#include "platform/sdl/sdl_desktop_fit.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_program.h"
#include "platform/sdl/sdl_sound.h"
#include "platform/sdl/sdl_window.h"

namespace {

// Runs the pause menu as a small state machine with its effects kept apart. Keys and the mouse
// become a PauseMenuInput, StepPauseMenu changes the state and names an action, and Perform
// carries that action out on the window, the sound and desktopOptions, keeps the choice and has
// the picture drawn again. The one state, menu, is shared by input and drawing and is replaced at
// every pause. While the Keys page waits for a binding, input goes to TakeForRow through handlers
// that must be taken out again when the wait ends.
constexpr int kPanelLeft = 10;
constexpr int kPanelTop = 24;
constexpr int kPanelWidth = 156;
constexpr int kPanelHeight = 172;
// Item n's text starts at 58 + 13 * n, so item 3's at 97. Drawing and the mouse both get this from
// ItemTop, which keeps the clickable rows on the drawn ones.
constexpr int kFirstItemTop = 58;
constexpr int kItemPitch = 13;
constexpr int kItemTextX = 22;

constexpr uint16_t kYellow = 0xFFE0;
constexpr uint16_t kWhite = 0xFFFF;
constexpr uint16_t kGrey = 0xB5B6;
constexpr uint16_t kBar = 0x2945;  // the highlighted item's bar

PauseMenuState menu;

const char* OnOff(bool on)
{
    return on ? "on" : "off";
}

// The largest whole scale at which the window fits the desktop's usable area.
int LargestScale()
{
    int width = 0;
    int height = 0;
    if (!SdlUsableArea(&width, &height)) return 1;
    // The tighter direction decides: an area of 1920 x 1050 gives min(10, 4) = 4. The next line
    // keeps the result from 1 to kMaxScale, even where a single picture doesn't fit.
    const int scale = std::min(width / kPictureWidth, height / kPictureHeight);
    return std::max(1, std::min(scale, kMaxScale));
}

// The window's scale now: as chosen, else as the window was made.
int CurrentScale()
{
    if (desktopOptions.scale > 0) return desktopOptions.scale;
    int w = 0;
    int h = 0;
    if (!SdlWindowSize(&w, &h)) return 1;
    if (!SdlFullScreen()) {
        // Whole division, so a window of 600 x 700 counts as min(3, 3) = 3. In full screen the
        // window's size says nothing of a scale, hence the largest one below.
        return std::max(1, std::min(w / kPictureWidth, h / kPictureHeight));
    }
    return LargestScale();
}

PauseMenuValues CurrentValues()
{
    PauseMenuValues values;
    values.soundOn = !SdlMuted();
    values.fullScreen = SdlFullScreen();
    values.scale = CurrentScale();
    values.pauseOnFocusLoss = desktopOptions.pauseOnFocusLoss;
    return values;
}

void SetScale(int scale)
{
    // Set in full screen too, because CurrentScale reads it first: the menu then shows the new
    // scale though the window hasn't changed.
    desktopOptions.scale = scale;
    // In full screen the window keeps its size: the scale is the next
    // start's (and the window's, once out of full screen, at that start).
    if (!SdlFullScreen()) SdlSetWindowSize(kPictureWidth * scale, kPictureHeight * scale);
    SdlKeepScale(scale);
}

// The driver reads the keys from its own copy of the choices.
void HandDriverTheKeys()
{
    // Starts from the choices in force and replaces the keys alone, so that the others go back as
    // they were.
    SdlChoices choices = SdlTakenChoices();
    choices.keys = desktopOptions.keys;
    SdlSetChoices(choices);
}

bool AnyFixed()
{
    for (bool fixed : desktopOptions.fixedKeys.keys)
        if (fixed) return true;
    return false;
}

// While the Keys page waits, every key-down and button press is its own;
// releases go on their way, so that no key the game holds stays held.
bool KeyWhileWaiting(bool down, SDL_Keycode key, bool repeat)
{
    if (!down) return false;
    // A repeat is swallowed but not bound; otherwise the Enter that chose the row, if still held,
    // would become its key.
    if (!repeat) KeysPageTakeKey(key);
    return true;
}

bool ButtonWhileWaiting(bool down, int button)
{
    if (!down) return false;
    KeysPageTakeButton(button);
    return true;
}

void StartWaiting()
{
    // Each way out of the wait has to reach StopWaiting, or these handlers would go on swallowing
    // every key and button pressed.
    SdlSetKeyHandlers(KeyWhileWaiting, nullptr);
    SdlSetButtonHandler(ButtonWhileWaiting);
}

void StopWaiting()
{
    SdlSetKeyHandlers(nullptr, nullptr);
    SdlSetButtonHandler(nullptr);
}

// A key (isKey) or a button pressed for the Keys page's row.
bool TakeForRow(bool isKey, SDL_Keycode key, int button)
{
    KeysPageState& page = menu.keysPage;
    if (!menu.showingKeysPage || !page.waiting) return false;
    // Tested before any binding, so Escape cancels the wait and can't itself be bound here.
    if (isKey && key == SDLK_ESCAPE) {
        page.waiting = false;
        page.message = "Nothing changed.";
        StopWaiting();
        SdlRedrawPause();
        return false;
    }
    // Pressing the same key again is the yes to a question: after F raised one, a second F
    // confirms it, while G is tried as a new key without confirmation.
    const bool confirmed = isKey ? key == page.askedKey : button == page.askedButton;
    const BindResult result =
        isKey ? BindKeyTo(&desktopOptions.keys, desktopOptions.fixedKeys, page.selected, key, confirmed, &page.message)
              : BindButtonTo(&desktopOptions.keys, desktopOptions.fixedKeys, page.selected, button, confirmed,
                             &page.message);
    if (result == kBindAsk) {
        // Only the latest press can be confirmed, so the other kind is reset: a key asked about
        // earlier no longer counts once a button raises the question. The page goes on waiting.
        page.askedKey = isKey ? key : SDLK_UNKNOWN;
        page.askedButton = isKey ? -1 : button;
    } else {
        page.waiting = false;
        StopWaiting();
    }
    if (result == kBindDone) {
        // The binding is already in desktopOptions.keys; the driver gets its copy, then the table
        // is kept. A refused or still open binding does neither.
        HandDriverTheKeys();
        SdlKeepBindings(desktopOptions.keys);
    }
    SdlRedrawPause();
    return result == kBindDone;
}

void Perform(PauseMenuAction action)
{
    switch (action) {
    case kActionNone: return;
    case kActionRedraw: break;
    case kActionResume: SdlSetPaused(false); return;
    case kActionToggleSound:
        SdlSetMuted(!SdlMuted());
        SdlUpdateTitle();
        SdlKeepMuted(SdlMuted());
        break;
    case kActionToggleFullScreen:
        SdlSetFullScreen(!SdlFullScreen());
        // The state is read back after the change, so what is kept is how the window really
        // stands, not what was asked for. The sound above is handled likewise.
        SdlKeepFullScreen(SdlFullScreen());
        break;
    case kActionScaleDown: {
        const int scale = CurrentScale();
        if (scale > 1) SetScale(scale - 1);
        break;
    }
    case kActionScaleUp: {
        const int scale = CurrentScale();
        // Goes round: with a largest scale of 4, 2 becomes 3 and 4 becomes 1. Scale down stops at
        // 1 instead.
        SetScale(scale >= LargestScale() ? 1 : scale + 1);
        break;
    }
    case kActionTogglePauseOnFocusLoss:
        desktopOptions.pauseOnFocusLoss = !desktopOptions.pauseOnFocusLoss;
        SdlKeepPauseOnFocusLoss(desktopOptions.pauseOnFocusLoss);
        break;
    case kActionQuit:
        // As the window's close button: the game ends at its next frame.
        SdlPostToWindow(kMsgClose, 0, 0);
        return;
    // StepPauseMenu has already marked the page as waiting; the handlers follow here, before the
    // redraw.
    case kActionWaitForBinding: StartWaiting(); break;
    case kActionRestoreBindings:
        RestoreDefaultBindings(&desktopOptions.keys, desktopOptions.fixedKeys);
        HandDriverTheKeys();
        SdlKeepBindings(desktopOptions.keys);
        menu.keysPage.message =
            AnyFixed() ? "Every key as it came, but those pelkodog.conf sets." : "Every key and button as it came.";
        break;
    }
    SdlRedrawPause();
}

int ItemTop(int item)
{
    return kFirstItemTop + item * kItemPitch;
}

}  // namespace

// Changes nothing but *state and leaves every outside effect to the returned action. The screens
// are tried from the top down: the Keys page, then the key overlay, then the menu, so an input
// reaches only the one that is showing.
PauseMenuAction StepPauseMenu(PauseMenuState* state, PauseMenuInput input)
{
    if (state->showingKeysPage) {
        KeysPageState& page = state->keysPage;
        if (page.waiting) return kActionNone;  // the next key is the binding's, not the menu's
        page.message.clear();
        switch (input) {
        // Adding the count before taking one off keeps the sum from going negative, so Up on row 0
        // leads to the last row.
        case kInputUp: page.selected = (page.selected + kKeysRowCount - 1) % kKeysRowCount; return kActionRedraw;
        case kInputDown: page.selected = (page.selected + 1) % kKeysRowCount; return kActionRedraw;
        case kInputBack:
        case kInputKeys: state->showingKeysPage = false; return kActionRedraw;
        case kInputChoose:
            if (page.selected == kKeysRowBack) {
                state->showingKeysPage = false;
                return kActionRedraw;
            }
            if (page.selected == kKeysRowDefaults) return kActionRestoreBindings;
            page.waiting = true;
            // No key or button has been asked about yet, so the first press can't pass for a
            // confirmation.
            page.askedKey = SDLK_UNKNOWN;
            page.askedButton = -1;
            return kActionWaitForBinding;
        default: return kActionNone;
        }
    }
    if (state->showingKeys) {
        if (input != kInputChoose && input != kInputBack && input != kInputKeys) return kActionNone;
        state->showingKeys = false;
        // An overlay opened from the menu closes to the menu; one opened straight from play closes
        // to the game.
        return state->keysFromMenu ? kActionRedraw : kActionResume;
    }
    switch (input) {
    case kInputUp: state->selected = (state->selected + kMenuItemCount - 1) % kMenuItemCount; return kActionRedraw;
    case kInputDown: state->selected = (state->selected + 1) % kMenuItemCount; return kActionRedraw;
    case kInputBack: return kActionResume;
    case kInputKeys:
        state->showingKeys = true;
        state->keysFromMenu = true;
        return kActionRedraw;
    case kInputLeft:
    case kInputRight:
        switch (state->selected) {
        case kMenuSound: return kActionToggleSound;
        case kMenuFullScreen: return kActionToggleFullScreen;
        case kMenuScale: return input == kInputLeft ? kActionScaleDown : kActionScaleUp;
        case kMenuPauseOnFocusLoss: return kActionTogglePauseOnFocusLoss;
        default: return kActionNone;
        }
    case kInputChoose:
        switch (state->selected) {
        case kMenuResume: return kActionResume;
        case kMenuSound: return kActionToggleSound;
        case kMenuFullScreen: return kActionToggleFullScreen;
        // Enter and a click can only go up; since Perform wraps past the largest scale, they still
        // reach the smaller ones.
        case kMenuScale: return kActionScaleUp;
        case kMenuPauseOnFocusLoss: return kActionTogglePauseOnFocusLoss;
        case kMenuKeys:
            state->showingKeysPage = true;
            state->keysPage = KeysPageState();
            return kActionRedraw;
        case kMenuQuit: return kActionQuit;
        default: return kActionNone;
        }
    }
    return kActionNone;
}

bool PauseMenuInputRepeats(PauseMenuInput input)
{
    // A held Right (the dog's turn held on into the pause) would flip a
    // value on and off, a held Enter choose again and again.
    return input == kInputUp || input == kInputDown;
}

// Returns an int so that -1 can stand for a code the menu has no use for; SdlPauseMenuKey drops
// those before casting to PauseMenuInput.
int PauseMenuInputOfCode(int16_t code)
{
    switch (code) {
    case kKeyCodeUp: return kInputUp;
    case kKeyCodeDown: return kInputDown;
    case kKeyCodeLeft: return kInputLeft;
    case kKeyCodeRight: return kInputRight;
    case kKeyCodeStart: return kInputChoose;
    case kKeyCodeA:
    case kKeyCodeB: return kInputBack;
    default: return -1;
    }
}

std::string PauseMenuItemText(int item, const PauseMenuValues& values)
{
    switch (item) {
    case kMenuResume: return "Resume";
    case kMenuSound: return std::string("Sound: ") + OnOff(values.soundOn);
    case kMenuFullScreen: return std::string("Full screen: ") + OnOff(values.fullScreen);
    case kMenuScale: return "Scale: " + std::to_string(values.scale) + "x";
    case kMenuPauseOnFocusLoss: return std::string("Pause on focus loss: ") + OnOff(values.pauseOnFocusLoss);
    case kMenuKeys: return "Keys";
    case kMenuQuit: return "Quit";
    default: return "";
    }
}

int PauseMenuItemAt(int x, int y)
{
    if (x < kPanelLeft || x >= kPanelLeft + kPanelWidth) return -1;
    // A row begins 3 pixels above its text and is 13 high, so item 0 covers y 55 to 67 and item 1
    // begins at 68: no gap and no overlap between them.
    for (int item = 0; item < kMenuItemCount; ++item)
        if (y >= ItemTop(item) - 3 && y < ItemTop(item) - 3 + kItemPitch) return item;
    return -1;
}

void DrawPauseMenu(const uint16_t* frame, uint16_t* picture, const PauseMenuState& state, const PauseMenuValues& values)
{
    std::memcpy(picture, frame, sizeof(uint16_t) * kPictureWidth * kPictureHeight);
    OverlayPicture target{picture, kPictureWidth, kPictureHeight};
    // Half the brightness everywhere, a sixteenth behind the menu: the
    // menu's text reads even over the game's brightest buttons.
    DimOverlayRect(target, 0, 0, kPictureWidth, kPictureHeight, 1);
    // Works on pixels already halved by the line before: another three halvings make the
    // sixteenth.
    DimOverlayRect(target, kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight, 3);
    DrawOverlayTextCentred(target, kPanelTop + 8, "PAUSED", kYellow, 2);
    for (int item = 0; item < kMenuItemCount; ++item) {
        const int top = ItemTop(item);
        const bool selected = item == state.selected;
        if (selected) {
            // The bar is one pixel lower than its row, 12 of 13, so item 0's runs from y 55 to 66
            // and leaves a dark line before the next item.
            for (int y = top - 3; y < top - 3 + kItemPitch - 1; ++y)
                for (int x = kPanelLeft + 2; x < kPanelLeft + kPanelWidth - 2; ++x)
                    picture[y * kPictureWidth + x] = kBar;
            DrawOverlayText(target, kPanelLeft + 4, top, ">", kYellow);
        }
        std::string text = PauseMenuItemText(item, values);
        if (selected && item == kMenuScale) text += "  < >";
        DrawOverlayText(target, kItemTextX, top, text, selected ? kYellow : kWhite);
    }
    DrawOverlayTextCentred(target, kPanelTop + kPanelHeight - 22, "Arrows, Enter or the mouse", kGrey);
    DrawOverlayTextCentred(target, kPanelTop + kPanelHeight - 12, "P or Esc: resume", kGrey);
}

PauseMenuState& SdlPauseMenu()
{
    return menu;
}

bool KeysPageTakeKey(SDL_Keycode key)
{
    return TakeForRow(true, key, -1);
}

bool KeysPageTakeButton(int button)
{
    return TakeForRow(false, SDLK_UNKNOWN, button);
}

// SdlSetPaused calls this on every resume. Without it, a resume in mid-wait would leave the
// handlers in place and the game's keys would go to the Keys page. With no wait on, it changes
// nothing.
void SdlEndKeysPageWait()
{
    if (menu.keysPage.waiting) StopWaiting();
    menu.keysPage.waiting = false;
}

// Tests the screens in the same order as StepPauseMenu, so the one drawn is the one that takes the
// input. The menu's values are read afresh for each picture.
void DrawPausePicture(const uint16_t* frame, uint16_t* picture)
{
    if (menu.showingKeysPage) {
        DrawKeysPage(frame, picture, menu.keysPage, desktopOptions.keys, desktopOptions.fixedKeys);
    } else if (menu.showingKeys) {
        SdlEndNotice(kFirstStartHint);  // found: the keys are on the screen now
        DrawKeyOverlay(frame, picture, desktopOptions.keys);
    } else {
        DrawPauseMenu(frame, picture, menu, CurrentValues());
    }
}

void SdlPauseMenuKey(int16_t code, bool repeat)
{
    const int input = PauseMenuInputOfCode(code);
    if (input < 0 || (repeat && !PauseMenuInputRepeats(static_cast<PauseMenuInput>(input)))) return;
    Perform(StepPauseMenu(&menu, static_cast<PauseMenuInput>(input)));
}

void SdlShowKeyOverlay()
{
    if (!SdlPaused()) {
        // Has to come first: it replaces the menu's state, which would wipe the two flags set
        // below. It also shows the plain menu, so the picture is drawn again once they are set.
        SdlSetPaused(true);
        menu.showingKeys = true;
        menu.keysFromMenu = false;
        SdlRedrawPause();
        return;
    }
    Perform(StepPauseMenu(&menu, kInputKeys));
}

void SdlPauseMenuMouse(int x, int y, bool clicked)
{
    int pictureX = 0;
    int pictureY = 0;
    if (!SdlWindowPointToPicture(x, y, &pictureX, &pictureY)) {
        // Outside the picture only a click on the key overlay goes on, as it closes the overlay
        // wherever it lands; the coordinates aren't used on that path.
        if (!clicked || !menu.showingKeys) return;
    }
    if (menu.showingKeys) {
        if (clicked) Perform(StepPauseMenu(&menu, kInputBack));
        return;
    }
    if (menu.showingKeysPage) {
        KeysPageState& page = menu.keysPage;
        if (page.waiting) {
            if (clicked) {  // a click is the pointer's way to cancel
                SdlEndKeysPageWait();
                page.message = "Nothing changed.";
                SdlRedrawPause();
            }
            return;
        }
        const int row = KeysPageRowAt(pictureX, pictureY);
        if (row < 0) return;
        // Pointing at a row selects it, and the picture is drawn again only when the row changes,
        // not at every movement. A click then chooses the row just selected.
        if (row != page.selected) {
            page.selected = row;
            page.message.clear();
            SdlRedrawPause();
        }
        if (clicked) Perform(StepPauseMenu(&menu, kInputChoose));
        return;
    }
    const int item = PauseMenuItemAt(pictureX, pictureY);
    if (item < 0) return;
    if (item != menu.selected) {
        menu.selected = item;
        SdlRedrawPause();
    }
    if (clicked) Perform(StepPauseMenu(&menu, kInputChoose));
}
