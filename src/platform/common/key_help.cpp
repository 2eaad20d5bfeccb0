// Labels for the handset's keys on each of the game's screens.
#include "platform/common/key_help.h"

namespace {

constexpr int kScreenCount = 5;

// By screen, then by key: Up, Down, Left, Right, A, B, C, Start.
constexpr const char* kLabels[kScreenCount][kHelpKeyCount] = {
    {"", "", "Left", "Right", "Menu", "", "", ""},                // play
    {"", "", "", "", "Back", "Back", "", "Back"},                 // high scores
    {"Up", "Down", "", "", "", "", "", "Choose"},                 // main menu
    {"Up", "Down", "Left", "Right", "OK", "OK", "", "Type"},      // new high score
    {"", "", "", "", "Back", "Back", "", "Back"},                 // help
};

}  // namespace

const char* KeyLabel(int screen, int key)
{
    if (screen < 0 || screen >= kScreenCount || key < 0 || key >= kHelpKeyCount) return "";
    return kLabels[screen][key];
}
