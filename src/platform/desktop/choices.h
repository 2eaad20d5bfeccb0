// The choices a player makes in the pause menu (sound, full screen, scale,
// pausing on focus loss), kept across runs in a file the game owns and
// rewrites whole: $XDG_STATE_HOME/pelkodog/choices.ini (default
// ~/.local/state/pelkodog/). It is read before the settings file and the
// command line, which both win over it; the settings file is never written.
// The file also notes that the first start's hint has been shown.
#pragma once

#include <string>
#include <vector>

#include "platform/desktop/options.h"

// What the file holds; -1 (0 for scale) where it says nothing.
struct StoredChoices {
    int muted = -1;
    int fullScreen = -1;
    int scale = 0;
    int pauseOnFocusLoss = -1;
    int keysHintShown = -1;
    bool hasBindings = false;  // the Keys page's bindings, once the player has made any
    KeyBindingTable bindings = DefaultKeyBindings();
};

constexpr size_t kMaxChoicesFileBytes = 4096;  // a larger file is no file of ours

// The file's path; "" when neither XDG_STATE_HOME nor HOME is an absolute path.
std::string ChoicesPath();

// Reads the text of the file; lines it does not know are passed over.
StoredChoices ParseChoices(const std::string& text);

// The text of the file for choices.
std::string FormatChoices(const StoredChoices& choices);

// Puts what choices holds into options.
void ApplyChoices(const StoredChoices& choices, DesktopOptions* options);

// Reads the file at path ("" or missing: nothing, and no message).
StoredChoices LoadChoices(const std::string& path);

// Writes choices to path in one step (a new file renamed over the old),
// making its folder (mode 0700) when missing; "" on success, else why not.
std::string SaveChoices(const std::string& path, const StoredChoices& choices);

// --- the running game --------------------------------------------------

// Reads the player's file once at start: what main puts under the settings.
StoredChoices SdlLoadKeptChoices();

// The player changed a choice in the pause menu: kept in the file at once
// (a notice says so when it cannot be written, or when the settings file or
// the command line will set it otherwise at the next start).
void SdlKeepMuted(bool muted);
void SdlKeepFullScreen(bool fullScreen);
void SdlKeepScale(int scale);
void SdlKeepPauseOnFocusLoss(bool pause);
void SdlKeepBindings(const KeyBindingTable& keys);

// True at the first start (the hint has never been shown); notes it shown.
bool SdlTakeFirstStart();

// Notes what the settings file (the ids LoadSettings gave) and the command
// line set, which the kept choices cannot change at the next start (main
// calls it once at start).
void SdlFindOverriddenChoices(const std::vector<int>& settingsGiven, const CommandLine& commandLine);
