// The kept choices: read with inih, written whole through the platform's
// file service (a temporary renamed over the old file, so that a crash
// leaves the old file or the new one, never a torn one).
#include "platform/desktop/choices.h"

#include <ini.h>
#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/common/folders.h"
#include "platform/common/instance_link.h"
#include "platform/plat_files.h"
#include "platform/plat_folders.h"
#include "platform/desktop/kept_bindings.h"
#include "platform/desktop/notice.h"

namespace {

bool ParseFlag(const char* text, int* value)
{
    for (const char* yes : {"yes", "true", "on", "1"})
        if (strcasecmp(text, yes) == 0) return (*value = 1) == 1;
    for (const char* no : {"no", "false", "off", "0"})
        if (strcasecmp(text, no) == 0) return (*value = 0) == 0;
    return false;
}

int HandleChoice(void* user, const char* section, const char* name, const char* value)
{
    StoredChoices* choices = static_cast<StoredChoices*>(user);
    if (ParseBindingLine(section, name, value, &choices->bindings)) {
        choices->hasBindings = true;
        return 1;
    }
    if (std::strcmp(section, "choices") != 0) return 1;
    int flag = -1;
    if (std::strcmp(name, "scale") == 0) {
        char* end = nullptr;
        errno = 0;
        const long scale = std::strtol(value, &end, 10);
        if (errno == 0 && end != value && *end == '\0' && scale >= 1 && scale <= kMaxScale)
            choices->scale = static_cast<int>(scale);
        return 1;
    }
    if (!ParseFlag(value, &flag)) return 1;
    if (std::strcmp(name, "mute") == 0) choices->muted = flag;
    if (std::strcmp(name, "fullscreen") == 0) choices->fullScreen = flag;
    if (std::strcmp(name, "pause_on_focus_loss") == 0) choices->pauseOnFocusLoss = flag;
    if (std::strcmp(name, "keys_hint_shown") == 0) choices->keysHintShown = flag;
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
    if (choices.muted >= 0) text += std::string("mute = ") + YesNo(choices.muted) + "\n";
    if (choices.fullScreen >= 0) text += std::string("fullscreen = ") + YesNo(choices.fullScreen) + "\n";
    if (choices.scale > 0) text += "scale = " + std::to_string(choices.scale) + "\n";
    if (choices.pauseOnFocusLoss >= 0)
        text += std::string("pause_on_focus_loss = ") + YesNo(choices.pauseOnFocusLoss) + "\n";
    if (choices.keysHintShown >= 0) text += std::string("keys_hint_shown = ") + YesNo(choices.keysHintShown) + "\n";
    if (choices.hasBindings) text += FormatBindings(choices.bindings);
    return text;
}

void ApplyChoices(const StoredChoices& choices, DesktopOptions* options)
{
    if (choices.muted >= 0) options->muted = choices.muted != 0;
    if (choices.fullScreen >= 0) options->fullScreen = choices.fullScreen != 0;
    if (choices.scale > 0) options->scale = choices.scale;
    if (choices.pauseOnFocusLoss >= 0) options->pauseOnFocusLoss = choices.pauseOnFocusLoss != 0;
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

void SdlFindOverriddenChoices(const std::string& settingsPath, const CommandLine& commandLine)
{
    // The settings file and the command line over two opposite records:
    // whatever comes out the same in both, they set.
    DesktopOptions low;
    DesktopOptions high;
    low.muted = low.fullScreen = low.pauseOnFocusLoss = false;
    high.muted = high.fullScreen = high.pauseOnFocusLoss = true;
    low.scale = 0;
    high.scale = kMaxScale + 1;
    std::vector<std::string> ignored;  // main reports them once
    for (DesktopOptions* options : {&low, &high}) {
        LoadSettings(settingsPath, options, &ignored);
        ApplyCommandLine(commandLine, options);
    }
    overridden.muted = low.muted == high.muted;
    overridden.fullScreen = low.fullScreen == high.fullScreen;
    overridden.scale = low.scale == high.scale;
    overridden.pauseOnFocusLoss = low.pauseOnFocusLoss == high.pauseOnFocusLoss;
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
