// The kept choices: read with inih, written whole through the platform's
// file service (a temporary renamed over the old file, so that a crash
// leaves the old file or the new one, never a torn one).
#include "platform/desktop/choices.h"

#include <ini.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/common/folders.h"
#include "platform/common/instance_link.h"
#include "platform/desktop/kept_bindings.h"
#include "platform/desktop/notice.h"
#include "platform/plat_files.h"
#include "platform/plat_folders.h"

namespace {

// The kept choices, each read as its option's setting is and put into the
// options by that setting's setter; the hint's note is the file's own.
struct KeptRow {
    const char* name;
    int StoredChoices::*field;
    int id;  // the OptionId of the setting it stands for; 0: none
};
constexpr KeptRow kKeptRows[] = {
    {"mute", &StoredChoices::muted, kOptMute},
    {"fullscreen", &StoredChoices::fullScreen, kOptFullScreen},
    {"scale", &StoredChoices::scale, kOptScale},
    {"pause_on_focus_loss", &StoredChoices::pauseOnFocusLoss, kOptNoPause},
    {"keys_hint_shown", &StoredChoices::keysHintShown, 0},
};

// A kept number (the scale) says nothing at 0; a kept flag at -1.
bool IsNumber(const KeptRow& row)
{
    return row.id != 0 && OptionEntryOf(row.id).kind == kValueNumber;
}

bool SaysSomething(const KeptRow& row, int kept)
{
    return IsNumber(row) ? kept > 0 : kept >= 0;
}

int HandleChoice(void* user, const char* section, const char* name, const char* value)
{
    StoredChoices* choices = static_cast<StoredChoices*>(user);
    if (ParseBindingLine(section, name, value, &choices->bindings)) {
        choices->hasBindings = true;
        return 1;
    }
    if (std::strcmp(section, "choices") != 0) return 1;
    for (const KeptRow& row : kKeptRows) {
        if (std::strcmp(name, row.name) != 0) continue;
        ChoiceValue parsed;
        const bool good = row.id != 0 ? ParseChoiceValue(OptionEntryOf(row.id), value, &parsed).empty()
                                      : ParseChoiceValue(kValueFlag, 0, 0, value, &parsed).empty();
        if (good) choices->*row.field = IsNumber(row) ? parsed.number : parsed.flag ? 1 : 0;
    }
    return 1;
}

const char* YesNo(int flag)
{
    return flag != 0 ? "yes" : "no";
}

// The running game's kept choices, and what else sets each of them.
StoredChoices kept;
bool keptLoaded = false;
struct Overrides {
    bool muted = false;
    bool fullScreen = false;
    bool scale = false;
    bool pauseOnFocusLoss = false;
} overridden;

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

void Keep(bool isOverridden, const char* what)
{
    const std::string path = ChoicesPath();
    if (path.empty()) {
        SdlShowNotice(std::string(what) + " not kept: no HOME");
        return;
    }
    const std::string why = SaveChoices(path, kept);
    if (!why.empty()) {
        SdlShowNotice(std::string(what) + " not kept: " + why);
    } else if (isOverridden) {
        SdlShowNotice(std::string(what) + " kept, but pelkodog.conf or the command line sets it");
    }
}

}  // namespace

std::string ChoicesPath()
{
    const std::string state = XdgFolder("XDG_STATE_HOME", ".local/state");
    return state.empty() ? std::string() : state + "/pelkodog/choices.ini";
}

StoredChoices ParseChoices(const std::string& text)
{
    StoredChoices choices;
    ini_parse_string(text.c_str(), HandleChoice, &choices);
    return choices;
}

std::string FormatChoices(const StoredChoices& choices)
{
    std::string text =
        "; Pelko-Dog keeps the choices made in its pause menu here and rewrites\n"
        "; this file whole. Settings of your own go in pelkodog.conf (see\n"
        "; pelkodog --help), which wins over this file.\n"
        "[choices]\n";
    for (const KeptRow& row : kKeptRows) {
        const int kept = choices.*row.field;
        if (SaysSomething(row, kept))
            text += std::string(row.name) + " = " + (IsNumber(row) ? std::to_string(kept) : YesNo(kept)) + "\n";
    }
    if (choices.hasBindings) text += FormatBindings(choices.bindings);
    return text;
}

void ApplyChoices(const StoredChoices& choices, DesktopOptions* options)
{
    for (const KeptRow& row : kKeptRows) {
        const int kept = choices.*row.field;
        if (row.id == 0 || !SaysSomething(row, kept)) continue;
        ChoiceValue value;
        value.flag = kept != 0;
        value.number = kept;
        OptionEntryOf(row.id).set(options, value);
    }
    if (choices.hasBindings) options->keys = choices.bindings;
}

StoredChoices LoadChoices(const std::string& path)
{
    if (path.empty()) return StoredChoices();
    // Only a regular file of a sensible size is read: a missing one is the
    // first start, anything else is not ours.
    const int64_t size = PlatRegularFileSize(path);
    if (size <= 0 || size > static_cast<int64_t>(kMaxChoicesFileBytes)) return StoredChoices();
    const PlatFile file = PlatOpenForRead(path);
    if (file == kInvalidFile) return StoredChoices();
    std::vector<char> bytes(kMaxChoicesFileBytes + 1);
    const size_t got = PlatReadFile(file, bytes.data(), kMaxChoicesFileBytes);
    PlatCloseFile(file);
    // inih reads up to the first zero byte, as a C string.
    return ParseChoices(std::string(bytes.data(), got).c_str());
}

std::string SaveChoices(const std::string& path, const StoredChoices& choices)
{
    const std::string folder = FolderOf(path);
    std::vector<std::string> made;
    PlatMakePrivateFolders(folder, &made);
    if (!IsSafeFolder(folder)) return folder + " is not a private folder of this user";
    const PlatFile file = PlatOpenForWrite(path);
    if (file == kInvalidFile) {
        PlatRemoveEmptyFolders(made);
        return "cannot write " + path;
    }
    const std::string text = FormatChoices(choices);
    const bool written = PlatWriteFile(file, text.data(), text.size()) == text.size();
    const bool committed = PlatCloseFile(file);
    if (written && committed) return "";
    PlatRemoveEmptyFolders(made);
    return "cannot write " + path;
}

StoredChoices SdlLoadKeptChoices()
{
    kept = LoadChoices(ChoicesPath());
    keptLoaded = true;
    return kept;
}

void SdlFindOverriddenChoices(const std::vector<int>& settingsGiven, const CommandLine& commandLine)
{
    const auto inFile = [&settingsGiven](int id) {
        return std::find(settingsGiven.begin(), settingsGiven.end(), id) != settingsGiven.end();
    };
    overridden.muted = inFile(kOptMute) || commandLine.mute;
    overridden.fullScreen = inFile(kOptFullScreen) || commandLine.fullScreen >= 0;
    overridden.scale = inFile(kOptScale) || commandLine.scale > 0;
    overridden.pauseOnFocusLoss = inFile(kOptNoPause) || commandLine.noPauseOnFocusLoss;
}

void SdlKeepMuted(bool muted)
{
    kept.muted = muted ? 1 : 0;
    Keep(overridden.muted, "Sound");
}

void SdlKeepFullScreen(bool fullScreen)
{
    kept.fullScreen = fullScreen ? 1 : 0;
    Keep(overridden.fullScreen, "Full screen");
}

void SdlKeepScale(int scale)
{
    kept.scale = scale;
    Keep(overridden.scale, "Scale");
}

void SdlKeepPauseOnFocusLoss(bool pause)
{
    kept.pauseOnFocusLoss = pause ? 1 : 0;
    Keep(overridden.pauseOnFocusLoss, "Focus loss");
}

void SdlKeepBindings(const KeyBindingTable& keys)
{
    kept.bindings = keys;
    kept.hasBindings = true;
    Keep(false, "Keys");
}

bool SdlTakeFirstStart()
{
    if (!keptLoaded) SdlLoadKeptChoices();
    if (kept.keysHintShown == 1) return false;
    kept.keysHintShown = 1;
    const std::string path = ChoicesPath();
    if (!path.empty()) SaveChoices(path, kept);  // quietly: a hint shown twice does no harm
    return true;
}
