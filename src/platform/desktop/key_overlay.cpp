// The key overlay: the keys as the settings file and the defaults bind them
// now, so that a player who rebinds a key sees it here.
#include "platform/desktop/key_overlay.h"

#include <cstring>

#include "platform/common/key_help.h"
#include "platform/common/overlay_font.h"

namespace {

constexpr int kWidth = 176;
constexpr int kHeight = 220;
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

const char* PadButtonsOf(int handsetKey)
{
    switch (handsetKey) {
    case kHandsetUp:
    case kHandsetDown:
    case kHandsetLeft:
    case kHandsetRight: return "d-pad";
    case kHandsetA: return "A";
    case kHandsetB: return "B";
    case kHandsetStart: return "Start";
    case kHandsetC: return "X";
    default: return "";
    }
}

const char* DisplayName(int handsetKey)
{
    switch (handsetKey) {
    case kHandsetUp: return "Up";
    case kHandsetDown: return "Down";
    case kHandsetLeft: return "Left";
    case kHandsetRight: return "Right";
    case kHandsetA: return "A";
    case kHandsetB: return "B";
    case kHandsetStart: return "Start";
    default: return "C";
    }
}

}  // namespace

std::string BoundKeyNames(const KeyBindingTable& table, int handsetKey)
{
    std::string names;
    if (handsetKey < 0 || handsetKey >= kHandsetKeyCount) return "none";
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
        lines.push_back({KeyOverlayLine::kKey, DisplayName(handsetKey), names[0], PadButtonsOf(handsetKey)});
        for (size_t i = 1; i < names.size(); ++i) lines.push_back({KeyOverlayLine::kKey, "", names[i], ""});
    }
    lines.push_back({KeyOverlayLine::kNote, "Pad: stick = d-pad, Back = P", "", ""});
    lines.push_back({KeyOverlayLine::kGap, "", "", ""});
    for (const KeyHelpLine& help : kKeyHelp) lines.push_back({KeyOverlayLine::kNote, help.text, "", ""});
    lines.push_back({KeyOverlayLine::kGap, "", "", ""});
    lines.push_back({KeyOverlayLine::kCommand, "P, Pause", "pause menu", ""});
    lines.push_back({KeyOverlayLine::kCommand, "M", "sound on, off", ""});
    lines.push_back({KeyOverlayLine::kCommand, "F11, Alt+Enter", "full screen", ""});
    lines.push_back({KeyOverlayLine::kCommand, "F12", "screenshot", ""});
    // F1 itself is in the footer, which closes this list with it.
    lines.push_back({KeyOverlayLine::kFooter, "F1, Esc or Enter: back", "", ""});
    return lines;
}

void DrawKeyOverlay(const uint16_t* frame, uint16_t* picture, const KeyBindingTable& table)
{
    std::memcpy(picture, frame, sizeof(uint16_t) * kWidth * kHeight);
    OverlayPicture target{picture, kWidth, kHeight};
    DimOverlayRect(target, 0, 0, kWidth, kHeight, 3);  // an eighth: the text reads over any picture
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
