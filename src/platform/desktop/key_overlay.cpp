// The key overlay: the keys as the settings file and the defaults bind them
// now, so that a player who rebinds a key sees it here.
#include "platform/desktop/key_overlay.h"
#include "platform/plat_display.h"

#include <cstring>

#include "platform/common/key_help.h"
#include "platform/common/overlay_font.h"
#include "platform/desktop/keys_page.h"

namespace {

constexpr int kLineHeight = 9;
constexpr int kKeyboardColumns = 15;  // letters the keyboard column holds
constexpr int kKeyboardX = 40;
constexpr int kPadX = 136;
constexpr int kCommandX = 94;

constexpr uint16_t kYellow = 0xFFE0;
constexpr uint16_t kWhite = 0xFFFF;
constexpr uint16_t kGrey = 0xB5B6;
constexpr uint16_t kCyan = 0x87FF;

// The handset keys in the order a player reads them; C does nothing.
constexpr int kShownKeys[] = {kHandsetUp, kHandsetDown, kHandsetLeft,  kHandsetRight,
                              kHandsetA,  kHandsetB,    kHandsetStart, kHandsetC};

// The desktop's own keys in the order the overlay lists them.
struct CommandRow {
    int action;
    const char* what;
    const char* shortName;  // in the pad's note
};
constexpr CommandRow kCommandRows[] = {
    {kBindPause, "pause menu", "P"},        {kBindMute, "sound on, off", "M"}, {kBindFullScreen, "full screen", "F11"},
    {kBindScreenshot, "screenshot", "F12"}, {kBindKeys, "these keys", "F1"},
};

}  // namespace

std::string BoundKeyNames(const KeyBindingTable& table, int handsetKey)
{
    std::string names;
    if (handsetKey < 0 || handsetKey >= kBindActionCount) return "none";
    for (SDL_Keycode key : table.keys[handsetKey]) {
        if (key == SDLK_UNKNOWN) continue;
        const char* name = KeyName(key);
        if (name == nullptr || name[0] == '\0') continue;
        if (!names.empty()) names += ", ";
        names += name;
    }
    return names.empty() ? "none" : names;
}

std::vector<KeyOverlayLine> KeyOverlayLines(const KeyBindingTable& table)
{
    std::vector<KeyOverlayLine> lines;
    lines.push_back({KeyOverlayLine::kTitle, "KEYS", "", ""});
    lines.push_back({KeyOverlayLine::kHeading, "Key", "Keyboard", "Pad"});
    for (int handsetKey : kShownKeys) {
        // At most two lines of keyboard keys a handset key.
        std::vector<std::string> names = WrapOverlayText(BoundKeyNames(table, handsetKey), kKeyboardColumns);
        if (names.size() > 2) {
            names.resize(2);
            names[1] = names[1].substr(0, kKeyboardColumns - 3) + "...";
        }
        const std::string pad = ActionButtonNames(table, handsetKey);
        lines.push_back({KeyOverlayLine::kKey, BindActionName(handsetKey), names[0], pad == "-" ? "" : pad});
        for (size_t i = 1; i < names.size(); ++i) lines.push_back({KeyOverlayLine::kKey, "", names[i], ""});
    }
    // The pad's buttons of the desktop's own keys, after the stick.
    std::string padNote = "Pad: stick = d-pad";
    for (const CommandRow& row : kCommandRows) {
        const std::string pad = ActionButtonNames(table, row.action);
        if (pad != "-") padNote += ", " + pad + " = " + row.shortName;
    }
    if (padNote.size() > 29) padNote = padNote.substr(0, 27) + "..";
    lines.push_back({KeyOverlayLine::kNote, padNote, "", ""});
    lines.push_back({KeyOverlayLine::kGap, "", "", ""});
    for (const KeyHelpLine& help : kKeyHelp) lines.push_back({KeyOverlayLine::kNote, help.text, "", ""});
    lines.push_back({KeyOverlayLine::kGap, "", "", ""});
    for (const CommandRow& row : kCommandRows) {
        if (row.action == kBindKeys) continue;  // F1 (or its key) is in the footer
        std::string keys = BoundKeyNames(table, row.action);
        if (row.action == kBindFullScreen) keys = keys == "none" ? "Alt+Enter" : keys + ", Alt+Enter";
        if (keys.size() > 15) keys = keys.substr(0, 13) + "..";
        lines.push_back({KeyOverlayLine::kCommand, keys, row.what, ""});
    }
    // The overlay's own key is in the footer, which closes this list with it.
    std::string own = BoundKeyNames(table, kBindKeys);
    own = own == "none" ? "" : own.substr(0, own.find(',')) + ", ";
    lines.push_back({KeyOverlayLine::kFooter, own + "Esc or Enter: back", "", ""});
    return lines;
}

void DrawKeyOverlay(const uint16_t* frame, uint16_t* picture, const KeyBindingTable& table)
{
    std::memcpy(picture, frame, sizeof(uint16_t) * kPictureWidth * kPictureHeight);
    OverlayPicture target{picture, kPictureWidth, kPictureHeight};
    DimOverlayRect(target, 0, 0, kPictureWidth, kPictureHeight, 3);  // an eighth: the text reads over any picture
    int top = 3;
    for (const KeyOverlayLine& line : KeyOverlayLines(table)) {
        switch (line.kind) {
        case KeyOverlayLine::kTitle:
            DrawOverlayTextCentred(target, top, line.first, kYellow);
            top += kLineHeight + 2;
            continue;
        case KeyOverlayLine::kHeading:
            DrawOverlayText(target, 4, top, line.first, kGrey);
            DrawOverlayText(target, kKeyboardX, top, line.second, kGrey);
            DrawOverlayText(target, kPadX, top, line.third, kGrey);
            break;
        case KeyOverlayLine::kKey:
            DrawOverlayText(target, 4, top, line.first, kYellow);
            DrawOverlayText(target, kKeyboardX, top, line.second, kWhite);
            DrawOverlayText(target, kPadX, top, line.third, kCyan);
            break;
        case KeyOverlayLine::kNote: DrawOverlayText(target, 4, top, line.first, kGrey); break;
        case KeyOverlayLine::kCommand:
            DrawOverlayText(target, 4, top, line.first, kYellow);
            DrawOverlayText(target, kCommandX, top, line.second, kWhite);
            break;
        case KeyOverlayLine::kFooter:
            top += 2;
            DrawOverlayTextCentred(target, top, line.first, kGrey);
            break;
        case KeyOverlayLine::kGap: top += 3; continue;
        }
        top += kLineHeight;
    }
}
